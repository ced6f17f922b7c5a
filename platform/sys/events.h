#pragma once
// The window's messages, taken one at a time from SDL's queue and turned into the game's own records, so
// that the window procedure never sees SDL. Keys are not messages here: they are polled once per frame, and
// a key's press message only makes sure the next poll sees it and tells what it types (with Shift or not).

enum class WindowEventKind {
  None,         // nothing the window procedure handles (taken from the queue all the same)
  Quit,         // the quit message: window closed, SIGTERM or SIGINT; ends the frame loop
  Close,        // the window's close button
  Move,         // x, y: the client area's position on the desktop
  Size,         // x, y: the new client size
  Activate,     // minimised: true while the window is minimised
  MouseMove,    // x, y: the cursor in client pixels
  ButtonDown,   // button
  ButtonUp,     // button
  DoubleClick,  // button: the second press of a double click, which comes in place of its ButtonDown
};

enum class MouseButton { Left, Middle, Right };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::None;
  int x = 0;
  int y = 0;
  bool minimised = false;
  MouseButton button = MouseButton::Left;
  int exitCode = 0;  // for Quit
};

// Takes one message from the queue without waiting; false when the queue is empty.
bool PollWindowEvent(WindowEvent& event);

// Puts a quit message carrying the exit code at the end of the queue.
void PostQuitEvent(int exitCode);

// Drops every waiting message; used by tests that drive the loop themselves.
void FlushWindowEvents();

// Whether the game has been asked to quit and has not yet taken the request: a SIGTERM or SIGINT came, or
// the window's close or a quit message waits in the queue. Work that holds the frame loop up (a level's
// read, a dialog's frames of its own) asks it, gives up and lets the loop take the quit as it does in play.
// It looks at the window's newest messages without taking any (at most every few milliseconds: a read may
// ask for every item), and only from the thread that takes them; other threads see the signals alone.
bool QuitAsked();

// Drops the key and button presses that reached the game's window while a box on the display waited for
// its answer. They were struck at the box (the box of another process that a desktop without a window
// manager gives no keyboard focus), not at the game, which would otherwise take them the moment the box
// went: a Y typed at the quit question turned up in the name field of the screen after it. Releases stay,
// so a key held before the box and let go during it reads up.
void DropPressesMadeWhileABoxWaited();

namespace events_test {
// The message queue without a window, for tests that feed the pump their own messages; true when it
// opened. Each OpenQueue that succeeded is ended by a CloseQueue, which drops what is left in the queue.
bool OpenQueue();
void CloseQueue();
// Queues a mouse button message as SDL reports it (clicks counts the presses of a multiple click).
void PushMouseButton(MouseButton button, bool down, int clicks);
// Queues a pointer move to (x, y) in client pixels.
void PushMouseMove(int x, int y);
// Queues the window's close request, as a window manager's close button sends it.
void PushWindowClose();
}  // namespace events_test
