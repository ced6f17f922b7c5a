#pragma once
// The one way the game shows a message box. On a display it is a modal SDL box; headless (no display,
// or MORVANE_HEADLESS=1) it answers the box's default. Either way "caption: text" goes to stderr, so a
// terminal user sees why, and the box is recorded so tests can see exactly which boxes appeared.
//
// The terminal shows each cause once: a box raised again by the same cause (the same caption and text,
// or the same once-key) is counted instead of written again, and the counts are printed at shut-down.
#include <string>
#include <vector>

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Yes, No };

struct MsgBoxRequest {
  std::string caption;
  std::string text;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  // What a headless run answers; Ok for an OK box, Yes unless the caller says otherwise for Yes/No.
  MsgAnswer defaultAnswer = MsgAnswer::Ok;
};

struct RecordedMsgBox {
  std::string caption;
  std::string text;
  MsgButtons buttons;
  MsgIcon icon;
  MsgAnswer answer;
  // True for a report that was only written to the log (LogMessageBox), never shown.
  bool logged = false;
};

// Shows the box and returns the answer (Ok for an OK box).
MsgAnswer ShowMessageBox(const MsgBoxRequest& request);
MsgAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                         MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// For a box that the same cause would raise every frame: the first call with a given key shows it,
// later calls with that key are only counted (neither shown nor recorded).
MsgAnswer ShowMessageBoxOnce(const std::string& key, const MsgBoxRequest& request);

// The box of a cause that could come again at will (a script that fails in every frame, a file read for
// every object of its kind), a warning unless `icon` says otherwise: shown the first time `key` comes,
// later times only counted. With `place` (a line that tells where the cause stands in its file, or which
// file it is and what is wrong with it), the terminal gets that line first, once for the place, and it
// alone counts the place's repeats: the box's own are not counted again. True when the box was shown this
// time.
bool ShowBoxOnce(const std::string& key, const std::string& caption, const std::string& text,
                 const std::string& place = {}, MsgIcon icon = MsgIcon::Warning);

// For a report whose cause comes from outside and could repeat at will (a malformed network message):
// never shown, never waits on a person. Logged like a box (each cause once, repeats counted) and,
// headless, recorded marked as logged.
void LogMessageBox(const std::string& caption, const std::string& text, MsgIcon icon = MsgIcon::Warning);

// For a line that only the terminal gets (where a script's mistake stands): written to stderr the first
// time, later times only counted, and the counts printed at shut-down with those of the boxes. The line
// is written as given: a caller escapes what came from a file.
void LogLineOnce(const std::string& line);

namespace msgbox {
// True when boxes are written to stderr and recorded instead of shown.
bool IsHeadless();
// The display went away: every later box is written to stderr and recorded, as in a headless run.
void NoteDisplayGone();
// The boxes shown so far (headless or not), oldest first.
std::vector<RecordedMsgBox> Recorded();
void ClearRecorded();
// Answers for the next Yes/No boxes in a headless run, used before the default; tests only.
void PresetAnswers(std::vector<MsgAnswer> answers);
// The text as a box on a screen of width x height pixels shows it whole: a line wider than the screen is
// broken at its last space that fits (where it reaches the edge when none does), and a text taller than
// the screen keeps the lines that fit and ends with one saying how many more the terminal has.
std::string FitToScreen(const std::string& text, int width, int height);
// Whether a box was shown under this once-key (ShowMessageBoxOnce), so that what goes with its first
// showing is said once too.
bool OnceKeyShown(const std::string& key);
// Forgets which once-keys were shown and which causes were logged, with their counts.
void ResetOnceKeys();
// One line per cause that came again after it was logged: its log line and how many more times it came,
// oldest cause first.
std::vector<std::string> RepeatReport();
// Writes RepeatReport to stderr once: the counts then start again from nothing. The program calls it as
// it ends.
void PrintRepeatReport();
}  // namespace msgbox
