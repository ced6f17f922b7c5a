#pragma once
// The life of the program: the locks, the window, the start-up, the frame loop and the shut-down. main()
// only calls RunGame; tests drive the same steps one by one.

// The frame-loop done flag: the loop stops after the frame in which it is set.
void SetFrameLoopDone();
bool IsFrameLoopDone();
// Whenever the program ends, it ends with the failure status (a mode that could not start says so).
void SetExitFailure();

// The clock the frame time is taken from, in milliseconds; null restores the high-resolution timer.
using FrameClock = double (*)();
void SetFrameClock(FrameClock clock);

enum class FramePass {
  Continue,  // the loop goes on (it ends when the done flag is set)
  Abort,     // the window could not be rebuilt after F11: the program ends at once
};

// One pass of the loop: one window message when there is one, otherwise one frame. A mouse button's press
// or release is the only message between two frames: the messages before it are drawn first, and those
// after it wait for the frame that sees it.
FramePass RunFramePass();

// The frames run so far (passes that took a message do not count).
long FramesRun();

// The start: the game's root folder (the one holding Data/), the out-of-memory handler, the camera, the
// pending-variables lock, the window and MainDoOnce. False when the program must end (the failing step
// has shown its box).
bool GameStartUp();

// The shut-down after the loop: the modes still on the stack, the window, the display lists, the main
// module, the locks.
void GameShutDown();

// The exit status of a program that could not start, could not rebuild its window or had a frame fail.
inline constexpr int kExitFailure = 1;

// The whole run; the exit status of the program: kExitFailure after a failure, else the code of the
// quit message. The counts of repeated problems are printed as it ends.
int RunGame();
