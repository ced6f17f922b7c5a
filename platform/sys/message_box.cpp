#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>

namespace {

struct BoxState {
  std::recursive_mutex lock;
  std::vector<RecordedMsgBox> recorded;
  std::deque<MsgAnswer> preset;
  std::set<std::string> onceKeys;
};

BoxState& State() {
  static BoxState state;
  return state;
}

Uint32 SdlIconFlags(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MsgIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case MsgIcon::Information:
    case MsgIcon::Question: return SDL_MESSAGEBOX_INFORMATION;
    case MsgIcon::None: break;
  }
  return 0;
}

void WriteToStderr(const MsgBoxRequest& r, const char* suffix) {
  // Caption and text are data, never a format.
  std::fputs(r.caption.c_str(), stderr);
  std::fputs(": ", stderr);
  std::fputs(r.text.c_str(), stderr);
  std::fputs(suffix, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Shows an SDL box; false when SDL could not show one (then the caller falls back to headless).
bool ShowSdlBox(const MsgBoxRequest& r, MsgAnswer& answer) {
  SDL_MessageBoxButtonData buttons[2];
  int count = 0;
  if (r.buttons == MsgButtons::YesNo) {
    const Uint32 yesFlags = r.defaultAnswer == MsgAnswer::No ? 0u : Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT};
    buttons[0] = {yesFlags, 1, "Yes"};
    buttons[1] = {yesFlags ? 0u : Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT}, 2, "No"};
    count = 2;
  } else {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    count = 1;
  }
  SDL_MessageBoxData data{};
  data.flags = SdlIconFlags(r.icon);
  data.window = nullptr;
  data.title = r.caption.c_str();
  data.message = r.text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int hit = -1;
  if (SDL_ShowMessageBox(&data, &hit) != 0) return false;
  if (r.buttons == MsgButtons::YesNo)
    answer = hit == 1 ? MsgAnswer::Yes : MsgAnswer::No;  // closing the box counts as No
  else
    answer = MsgAnswer::Ok;
  return true;
}

MsgAnswer HeadlessAnswer(const MsgBoxRequest& r) {
  BoxState& s = State();
  if (r.buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  if (!s.preset.empty()) {
    MsgAnswer a = s.preset.front();
    s.preset.pop_front();
    return a;
  }
  return r.defaultAnswer == MsgAnswer::Ok ? MsgAnswer::Yes : r.defaultAnswer;
}

}  // namespace

namespace msgbox {

bool IsHeadless() {
  const char* headless = std::getenv("MORVANE_HEADLESS");
  if (headless && *headless && std::string(headless) != "0") return true;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(display && *display) && !(wayland && *wayland);
}

std::vector<RecordedMsgBox> Recorded() {
  std::lock_guard<std::recursive_mutex> g(State().lock);
  return State().recorded;
}

void ClearRecorded() {
  std::lock_guard<std::recursive_mutex> g(State().lock);
  State().recorded.clear();
}

void PresetAnswers(std::vector<MsgAnswer> answers) {
  std::lock_guard<std::recursive_mutex> g(State().lock);
  State().preset.assign(answers.begin(), answers.end());
}

void ResetOnceKeys() {
  std::lock_guard<std::recursive_mutex> g(State().lock);
  State().onceKeys.clear();
}

}  // namespace msgbox

MsgAnswer ShowMessageBox(const MsgBoxRequest& request) {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  MsgAnswer answer = MsgAnswer::Ok;
  bool shown = false;
  if (!msgbox::IsHeadless()) shown = ShowSdlBox(request, answer);
  if (!shown) {
    answer = HeadlessAnswer(request);
    WriteToStderr(request, "");
  }
  s.recorded.push_back({request.caption, request.text, request.buttons, request.icon, answer});
  return answer;
}

MsgAnswer ShowMessageBox(const std::string& caption, const std::string& text, MsgButtons buttons, MsgIcon icon) {
  MsgBoxRequest r;
  r.caption = caption;
  r.text = text;
  r.buttons = buttons;
  r.icon = icon;
  r.defaultAnswer = buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
  return ShowMessageBox(r);
}

MsgAnswer ShowMessageBoxOnce(const std::string& key, const MsgBoxRequest& request) {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (!s.onceKeys.insert(key).second) {
    WriteToStderr(request, " (repeated; shown once)");
    return request.buttons == MsgButtons::YesNo ? HeadlessAnswer(request) : MsgAnswer::Ok;
  }
  return ShowMessageBox(request);
}
