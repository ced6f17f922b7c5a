#include "platform/sys/events.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/sys/input.h"
#include "platform/sys/process_signals.h"
#include "platform/sys/x11_keyboard.h"

namespace {

// SDL's quit event carries no exit code; the code of the last posted quit waits here.
int g_postedExitCode = 0;

// What QuitAsked found at its last look at the queue, and when it looks again.
bool g_quitWaits = false;
std::chrono::steady_clock::time_point g_nextQuitLook{};
// The thread that takes the window's messages: only it may have SDL read them from the display.
std::atomic<std::thread::id> g_messageThread{};

bool ButtonOf(Uint8 sdlButton, MouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = MouseButton::Left; return true;
    case SDL_BUTTON_MIDDLE: button = MouseButton::Middle; return true;
    case SDL_BUTTON_RIGHT: button = MouseButton::Right; return true;
    default: return false;
  }
}

// A message addressed to a window that no longer exists (0 addresses none).
bool FromAGoneWindow(Uint32 windowId) { return windowId != 0 && SDL_GetWindowFromID(windowId) == nullptr; }

// The window messages carried positions as signed 16-bit words.
int Word(Sint32 v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

void Translate(const SDL_Event& e, WindowEvent& out) {
  out = WindowEvent{};
  switch (e.type) {
    case SDL_QUIT:
      out.kind = WindowEventKind::Quit;
      out.exitCode = g_postedExitCode;
      g_postedExitCode = 0;
      // Taken: the loop that took it is on its way out.
      g_quitWaits = false;
      g_nextQuitLook = {};
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.kind = WindowEventKind::Close; return;
        case SDL_WINDOWEVENT_MOVED:
          out.kind = WindowEventKind::Move;
          out.x = Word(e.window.data1);
          out.y = Word(e.window.data2);
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.kind = WindowEventKind::Size;
          out.x = Word(e.window.data1);
          out.y = Word(e.window.data2);
          return;
        case SDL_WINDOWEVENT_MINIMIZED:
          out.kind = WindowEventKind::Activate;
          out.minimised = true;
          return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          out.kind = WindowEventKind::Activate;
          out.minimised = false;
          return;
        default: return;
      }
    case SDL_MOUSEMOTION:
      out.kind = WindowEventKind::MouseMove;
      out.x = Word(e.motion.x);
      out.y = Word(e.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
      if (!ButtonOf(e.button.button, out.button)) return;
      // The second press of a double click is reported as the double click only, not as a press.
      out.kind = (e.button.clicks >= 2 && e.button.clicks % 2 == 0) ? WindowEventKind::DoubleClick
                                                                      : WindowEventKind::ButtonDown;
      return;
    case SDL_MOUSEBUTTONUP:
      if (!ButtonOf(e.button.button, out.button)) return;
      out.kind = WindowEventKind::ButtonUp;
      return;
    case SDL_KEYDOWN: {
      // Keys are polled once a frame; the press is kept so that a tap shorter than a frame is not lost,
      // and with it the Shift and Ctrl of that moment, which the poll may see already let go, or not yet.
      // A press SDL marked a repeat is the keyboard's own repeat of a held key, unless the X server's
      // messages show the key was let go just before: SDL dropped that release.
      // SDL's modifiers stay held after such a dropped release of Shift or Ctrl: the X server's message
      // tells what was held.
      x11kb::NotedPress press{false, (e.key.keysym.mod & KMOD_SHIFT) != 0, (e.key.keysym.mod & KMOD_CTRL) != 0};
      x11kb::TakePress(press);
      if (e.key.repeat != 0 && !press.struckAgain) return;
      if (e.key.repeat != 0) input::NoteKeyReleased(e.key.keysym.scancode);
      input::NoteKeyPressed(e.key.keysym.scancode, press.shift, press.ctrl);
      return;
    }
    case SDL_TEXTINPUT:
      input::NoteTextTyped(e.text.text);
      return;
    case SDL_KEYUP:
      // When the window with the focus goes, SDL lets go of every key it held and addresses the releases
      // to that window: they say nothing about the keyboard.
      if (!FromAGoneWindow(e.key.windowID)) input::NoteKeyReleased(e.key.keysym.scancode);
      return;
    default: return;
  }
}

}  // namespace

bool PollWindowEvent(WindowEvent& event) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  g_messageThread.store(std::this_thread::get_id());
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    // The X server's own messages only tell what the key messages after them are; they are no window
    // messages of their own.
    if (e.type == SDL_SYSWMEVENT) {
      x11kb::NoteSystemMessage(e.syswm.msg);
      continue;
    }
    Translate(e, event);
    return true;
  }
  return false;
}

void PostQuitEvent(int exitCode) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  g_postedExitCode = exitCode;
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

bool QuitAsked() {
  if (procsignals::TerminationAsked()) return true;
  if (!SDL_WasInit(SDL_INIT_EVENTS) || std::this_thread::get_id() != g_messageThread.load()) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < g_nextQuitLook) return g_quitWaits;
  g_nextQuitLook = now + std::chrono::milliseconds(10);
  SDL_PumpEvents();
  g_quitWaits = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
  if (!g_quitWaits) {
    std::vector<SDL_Event> window(
        static_cast<std::size_t>(std::max(0, SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT))));
    const int got = window.empty() ? 0
                                   : SDL_PeepEvents(window.data(), static_cast<int>(window.size()), SDL_PEEKEVENT,
                                                    SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < got && !g_quitWaits; ++i) g_quitWaits = window[i].window.event == SDL_WINDOWEVENT_CLOSE;
  }
  return g_quitWaits;
}

void FlushWindowEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  g_messageThread.store(std::this_thread::get_id());
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  g_quitWaits = false;
  g_nextQuitLook = {};
}

void DropPressesMadeWhileABoxWaited() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_PumpEvents();
  for (const Uint32 type : {SDL_KEYDOWN, SDL_TEXTEDITING, SDL_TEXTINPUT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL})
    SDL_FlushEvent(type);
}

namespace events_test {

bool OpenQueue() { return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }

void CloseQueue() {
  FlushWindowEvents();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void PushMouseButton(MouseButton button, bool down, int clicks) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button == MouseButton::Left ? SDL_BUTTON_LEFT
                    : button == MouseButton::Middle ? SDL_BUTTON_MIDDLE
                                                    : SDL_BUTTON_RIGHT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = static_cast<Uint8>(clicks);
  SDL_PushEvent(&e);
}

void PushMouseMove(int x, int y) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void PushWindowClose() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
}

}  // namespace events_test
