// The event pump's translation of SDL's messages, the keyboard as the X server sees it, and the
// out-of-memory path.
#include "platform/message_box.h"
#include "platform/sys/events.h"
#include "platform/sys/gl_window.h"
#include "platform/sys/keymap.h"
#include "platform/sys/oom.h"
#include "platform/sys/x11_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/patience.h"

namespace {

TEST(WindowMessages, TheSecondPressOfADoubleClickIsOnlyTheDoubleClick) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  ASSERT_TRUE(glwin::Create(glwin::CreateRequest{}));
  FlushWindowEvents();
  struct Case {
    int clicks;
    bool down;
    WindowEventKind expected;
  };
  for (const Case& c : {Case{1, true, WindowEventKind::ButtonDown}, Case{2, true, WindowEventKind::DoubleClick},
                        Case{2, false, WindowEventKind::ButtonUp}, Case{3, true, WindowEventKind::ButtonDown},
                        Case{4, true, WindowEventKind::DoubleClick}}) {
    events_test::PushMouseButton(MouseButton::Middle, c.down, c.clicks);
    WindowEvent e;
    bool found = false;
    // An empty poll may only mark the end of SDL's poll cycle, so a few are allowed.
    for (int polls = 0; polls < 8 && !found; ++polls) {
      if (!PollWindowEvent(e)) continue;
      if (e.kind == WindowEventKind::ButtonDown || e.kind == WindowEventKind::ButtonUp ||
          e.kind == WindowEventKind::DoubleClick) {
        found = true;
      }
    }
    ASSERT_TRUE(found) << c.clicks;
    EXPECT_EQ(e.kind, c.expected) << c.clicks;
    EXPECT_EQ(e.button, MouseButton::Middle);
  }
  PostQuitEvent(0);
  WindowEvent e;
  bool quit = false;
  for (int polls = 0; polls < 8 && !quit; ++polls) quit = PollWindowEvent(e) && e.kind == WindowEventKind::Quit;
  EXPECT_TRUE(quit);
  glwin::Destroy();
}

// Work that holds the frame loop up (a level's read, a dialog's own frames) asks whether a quit waits: the
// window's close or a quit message in the queue is seen there and left for the loop, which takes it as in
// play; once the loop has taken the quit message, none is asked for any more.
TEST(WindowMessages, AQuitWaitingInTheQueueIsSeenAndLeftForTheLoop) {
  ASSERT_TRUE(events_test::OpenQueue());
  FlushWindowEvents();
  EXPECT_FALSE(QuitAsked()) << "nothing waits";
  // QuitAsked looks at the queue a few milliseconds apart: asked until it has looked.
  const auto seen = [] {
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    while (!QuitAsked()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  const auto taken = [](WindowEventKind kind) {
    WindowEvent e;
    for (int polls = 0; polls < 8; ++polls)
      if (PollWindowEvent(e) && e.kind == kind) return true;
    return false;
  };
  events_test::PushWindowClose();
  EXPECT_TRUE(seen()) << "the window's close";
  EXPECT_TRUE(taken(WindowEventKind::Close)) << "the close was not left in the queue";
  FlushWindowEvents();
  PostQuitEvent(0);
  EXPECT_TRUE(seen()) << "the quit message";
  EXPECT_TRUE(taken(WindowEventKind::Quit)) << "the quit was not left in the queue";
  EXPECT_FALSE(QuitAsked()) << "the quit was taken";
  events_test::CloseQueue();
}

TEST(KeyboardQuery, TheXServerKnowsEveryKeyAndNoneIsHeld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  std::vector<unsigned long> keysyms;
  for (int key = 0; key < 256; ++key) {
    unsigned long syms[2];
    const int n = keymap::KeysymsOfKey(key, syms);
    keysyms.insert(keysyms.end(), syms, syms + n);
  }
  std::vector<signed char> down(keysyms.size(), 7);
  const int count = static_cast<int>(keysyms.size());
  EXPECT_FALSE(x11kb::KeysymsDown(keysyms.data(), count, down.data()));  // no window to ask through
  ASSERT_TRUE(glwin::Create(glwin::CreateRequest{}));
  ASSERT_TRUE(x11kb::KeysymsDown(keysyms.data(), count, down.data()));
  for (std::size_t i = 0; i < keysyms.size(); ++i) EXPECT_EQ(down[i], 0) << std::hex << keysyms[i];
  EXPECT_FALSE(x11kb::KeysymsDown(nullptr, 1, down.data()));
  glwin::Destroy();
}

void AllocateAndFree(std::size_t size) {
  void* volatile p = ::operator new(size);
  ::operator delete(p);
}

TEST(OutOfMemory, AFailedAllocationIsReportedOnceAndThrows) {
  if (!OutOfMemoryHandlerReachable()) GTEST_SKIP() << "the sanitizer runtime owns the allocator";
  msgbox::ClearRecorded();
  InstallOutOfMemoryHandler();
  volatile std::size_t huge = std::size_t{1} << 62;
  EXPECT_THROW(AllocateAndFree(huge), std::bad_alloc);
  RemoveOutOfMemoryHandler();
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "NEW ERROR");
  EXPECT_EQ(boxes[0].text, "New Failed: " + std::to_string(std::size_t{1} << 62));
  // Without the handler a failed allocation still throws, silently.
  EXPECT_THROW(AllocateAndFree(huge), std::bad_alloc);
  EXPECT_EQ(msgbox::Recorded().size(), 1u);
}

}  // namespace
