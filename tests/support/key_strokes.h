#pragma once
// Keys struck on a keyboard of the test's own and reaching the game through the window's messages, as a
// person's keys do: each key goes down or up on the injected keyboard and its message is queued with the
// modifiers held at that moment. Deliver hands the queue to the message pump, as the frame loop does
// before the frame's keyboard poll; how the strokes fall between two polls is the test's to choose.
#include <initializer_list>

#include "platform/keys.h"
#include "platform/sys/events.h"
#include "platform/sys/input.h"

// A key going down or up; key 0 marks where a frame polls the keyboard.
struct KeyStroke {
  int key;
  bool down;
};
constexpr KeyStroke StrokeDown(int key) { return {key, true}; }
constexpr KeyStroke StrokeUp(int key) { return {key, false}; }
constexpr KeyStroke kFramePoll{0, false};

// The words of the tests' tables of strokes: `using namespace strokes;` where a table is written.
namespace strokes {
constexpr auto Down = StrokeDown;
constexpr auto Up = StrokeUp;
constexpr int kShift = KEY_LSHIFT;
constexpr KeyStroke kPoll = kFramePoll;
// A run of strokes, what it stands for in a failure's message, and the text it types.
struct Case {
  const char* what;
  std::initializer_list<KeyStroke> strokes;
  const char* typed = "";
};
}  // namespace strokes

class KeyStrokes {
 public:
  // Opens the message queue; the injected keyboard has the focus and no key down.
  KeyStrokes() : open_(events_test::OpenQueue()) {
    input::test::Reset();
    input::test::InjectKeys({});
    target_ = input::KeyPressesNoted();
  }
  ~KeyStrokes() {
    input::test::Reset();
    if (open_) events_test::CloseQueue();
  }
  KeyStrokes(const KeyStrokes&) = delete;
  KeyStrokes& operator=(const KeyStrokes&) = delete;

  bool IsOpen() const { return open_; }

  KeyStrokes& Down(int key) {
    input::test::StrikeKey(key, true);
    ++target_;
    return *this;
  }
  KeyStrokes& Up(int key) {
    input::test::StrikeKey(key, false);
    return *this;
  }
  KeyStrokes& Tap(int key) { return Down(key).Up(key); }
  // Letters, digits and spaces as typed one after the other, a capital with the left Shift held around
  // its letter only: "Lo" is Shift, L, L up, Shift up, O, O up.
  KeyStrokes& Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      if (*c >= 'A' && *c <= 'Z') {
        Down(KEY_LSHIFT).Tap(*c).Up(KEY_LSHIFT);
      } else if (*c >= 'a' && *c <= 'z') {
        Tap(*c - 'a' + 'A');
      } else if (*c == ' ') {
        Tap(KEY_SPACE);
      } else {
        Tap(*c);
      }
    }
    return *this;
  }

  // Strikes the keys in order. At each frame mark, and after the last stroke, the messages queued so far
  // go to the pump and frame() runs: it polls the keyboard and does what the frame does with the keys.
  // True when every press reached the keyboard before the poll of its frame.
  template <class Frame>
  bool Play(std::initializer_list<KeyStroke> strokes, Frame&& frame) {
    bool delivered = true;
    for (const KeyStroke& s : strokes) {
      if (s.key == 0) {
        delivered = Deliver() && delivered;
        frame();
      } else if (s.down) {
        Down(s.key);
      } else {
        Up(s.key);
      }
    }
    delivered = Deliver() && delivered;
    frame();
    return delivered;
  }

  // Hands the queued messages to the pump; true when every press struck so far has reached the keyboard.
  bool Deliver() {
    // An empty poll may only end a poll cycle of SDL's begun before the messages were queued.
    constexpr int kEmptyPolls = 8;
    WindowEvent event;
    for (int empty = 0; empty < kEmptyPolls;) {
      if (PollWindowEvent(event)) continue;
      if (input::KeyPressesNoted() >= target_) return true;
      ++empty;
    }
    return input::KeyPressesNoted() >= target_;
  }

 private:
  bool open_ = false;
  long target_ = 0;  // the presses noted once every struck press has been taken
};
