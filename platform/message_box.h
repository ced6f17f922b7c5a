#pragma once
// The one way the game shows a message box. On a display it is a modal SDL box; headless (no display,
// or MORVANE_HEADLESS=1) it writes "caption: text" to stderr, answers the box's default and records the
// box so tests can see exactly which boxes appeared.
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
};

// Shows the box and returns the answer (Ok for an OK box).
MsgAnswer ShowMessageBox(const MsgBoxRequest& request);
MsgAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                         MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// For a box that the same cause would raise every frame: the first call with a given key shows it,
// later calls with that key only write it to stderr (and are not recorded).
MsgAnswer ShowMessageBoxOnce(const std::string& key, const MsgBoxRequest& request);

namespace msgbox {
// True when boxes are written to stderr and recorded instead of shown.
bool IsHeadless();
// The boxes shown so far (headless or not), oldest first.
std::vector<RecordedMsgBox> Recorded();
void ClearRecorded();
// Answers for the next Yes/No boxes in a headless run, used before the default; tests only.
void PresetAnswers(std::vector<MsgAnswer> answers);
// Forgets which once-keys were shown.
void ResetOnceKeys();
}  // namespace msgbox
