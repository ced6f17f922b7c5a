#pragma once
// How the game process answers the signals that reach it from outside: a write to a pipe whose reader has
// gone, and the requests to terminate (SIGTERM, and SIGINT from a terminal's Ctrl+C).

namespace procsignals {

// From now on a write to a pipe or socket whose other end has closed (a terminal pager quit before the
// game ended, a log reader or a display server gone) fails with EPIPE, as any failed write does, instead
// of ending the program then and there: the write was of a message the game could lose, never of
// something it must stop for. A do-nothing handler rather than an ignored signal: an ignored SIGPIPE is
// inherited by every program the process starts (the sanitizer runtime's symbolizer, D-Bus's launcher),
// and those count on ending quietly when their reader goes; a handler is reset to the default at their
// start. A disposition that is not the default (the program's own, or an ignore inherited from whoever
// started the game) is left alone. Harmless to call again.
void SurviveClosedPipes();

// Takes SIGTERM and SIGINT over from SDL; called before SDL starts. Either one asks the game to quit, as
// closing its window does: TerminationAsked() turns true and the frame loop ends at its next pass. A game
// that has not ended `graceSeconds` after the first request ends then, at once, with the status given to
// SetEndStatus (0 until then), saying so on stderr first: whatever holds it up (a write to a stderr that
// nobody reads, a leak check, a library's thread) cannot keep it. The requests are not counted: one sender
// may deliver one request twice (GNU timeout signals the program and then its whole process group).
void TakeTerminationSignals(int graceSeconds);
bool TerminationAsked();

// The status the process ends with when the grace runs out: the one the run was going to end with.
void SetEndStatus(int status);

// While a box shown on a display waits for a person's answer nothing can take a quit, so a SIGTERM or
// SIGINT then ends the process at once, as the signal's default action would (and its box, which SDL shows
// from a child process of its own, goes with it). Held for the wait of one box; boxes do not nest.
class PersonWait {
 public:
  PersonWait();
  ~PersonWait();
  PersonWait(const PersonWait&) = delete;
  PersonWait& operator=(const PersonWait&) = delete;
};

// Ends the process that shows the box now waiting, so that the wait returns as for a closed box; false
// while there is none (no box waits, or SDL has not started its process yet). Callable from any thread.
bool EndWaitingBox();

}  // namespace procsignals
