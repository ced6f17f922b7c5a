#pragma once
// The end of the run when the connection to the X server breaks (the server ended or was killed).
//
// Xlib's own answer to a broken connection calls exit() from inside whatever X or GLX call noticed it, in
// the middle of a frame: static destructors then end the game modes, and a mode that saves as it ends
// writes from a half-run frame and crashes. Ours says what happened through the message-box function
// (written to stderr, since no box can be shown any more) and ends the process at once with status 1,
// running no destructor, so no file is written from a torn state.

namespace displaylost {

// Puts the handler in place when the video system runs on X; harmless to call again.
void Watch();

}  // namespace displaylost
