#include "platform/message_box.h"

#include "platform/readable_text.h"
#include "platform/sys/box_close_watch.h"
#include "platform/sys/events.h"
#include "platform/sys/gl_window_sdl.h"
#include "platform/sys/process_signals.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

struct LoggedCause {
  std::string line;
  long repeats = 0;
};

struct BoxState {
  std::recursive_mutex lock;
  std::vector<RecordedMsgBox> recorded;
  std::deque<MsgAnswer> preset;
  std::set<std::string> onceKeys;
  // Every cause written to stderr so far, in the order it was first written, with the times it came again;
  // `loggedByKey` finds a cause's place in `logged`.
  std::vector<LoggedCause> logged;
  std::map<std::string, std::size_t> loggedByKey;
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

std::string LogLine(const MsgBoxRequest& r) { return r.caption + ": " + r.text; }

void WriteLine(const std::string& line) {
  // The line is data, never a format.
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// A terminal user sees each cause once: the first time it is written, later times only counted.
void LogOnce(const std::string& key, const MsgBoxRequest& r) {
  BoxState& s = State();
  auto [it, first] = s.loggedByKey.try_emplace(key, s.logged.size());
  if (!first) {
    ++s.logged[it->second].repeats;
    return;
  }
  s.logged.push_back({LogLine(r), 0});
  WriteLine(s.logged.back().line);
}

// The key under which a plain box is logged: the same caption and text are the same cause.
std::string PlainKey(const MsgBoxRequest& r) { return "box\n" + r.caption + '\0' + r.text; }

// The screen a box is shown on: the display, or the game's window where that is smaller; 800 x 600 before
// there is either.
void BoxScreen(int& width, int& height) {
  width = 800;
  height = 600;
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    width = mode.w;
    height = mode.h;
  }
  if (SDL_Window* window = glwin::SdlWindow()) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) {
      width = std::min(width, w);
      height = std::min(height, h);
    }
  }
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
  int width = 0, height = 0;
  BoxScreen(width, height);
  const std::string text = msgbox::FitToScreen(r.text, width, height);
  data.message = text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int hit = -1;
  {
    procsignals::PersonWait wait;
    boxclose::Watch closeWatch;
    SDL_ClearError();
    const bool shown = SDL_ShowMessageBox(&data, &hit) == 0;
    if (shown) DropPressesMadeWhileABoxWaited();
    // The game's window closed while the box waited: the box went, answered as closed, and the close is
    // the frame loop's to take next.
    if (closeWatch.CloseAsked()) {
      answer = r.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
      return true;
    }
    if (!shown) {
      // A person at the display sees no box and the game goes on as if answered: the terminal says why.
      // SDL's box process does not pass its reason back, so the reason may be empty.
      const std::string reason = SDL_GetError();
      WriteLine("morvane: the box \"" + r.caption + "\" could not be shown on the display (" +
                (reason.empty() ? std::string("no reason given") : reason) + "); it is answered as without one");
      return false;
    }
  }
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

namespace {
std::atomic<bool> g_displayGone{false};
}  // namespace

void NoteDisplayGone() { g_displayGone = true; }

bool IsHeadless() {
  if (g_displayGone) return true;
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

bool OnceKeyShown(const std::string& key) {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  return s.onceKeys.count(key) != 0;
}

void ResetOnceKeys() {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  s.onceKeys.clear();
  s.logged.clear();
  s.loggedByKey.clear();
}

std::vector<std::string> RepeatReport() {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  std::vector<std::string> lines;
  for (const LoggedCause& cause : s.logged) {
    if (cause.repeats == 0) continue;
    lines.push_back(cause.line + " (repeated " + std::to_string(cause.repeats) +
                    (cause.repeats == 1 ? " more time)" : " more times)"));
  }
  return lines;
}

std::string FitToScreen(const std::string& text, int width, int height) {
  // What the box's own font and frame take, with room to spare: its widest letters, its line height, and
  // the margins, the button row and the title around the text.
  constexpr int kLetterWidth = 8, kLineHeight = 16, kSideMargins = 80, kFrameHeight = 140;
  const std::size_t columns = static_cast<std::size_t>(std::max(20, (width - kSideMargins) / kLetterWidth));
  const std::size_t rows = static_cast<std::size_t>(std::max(4, (height - kFrameHeight) / kLineHeight));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (line.size() > columns) {
      std::size_t cut = line.rfind(' ', columns);
      if (cut == std::string::npos || cut == 0) cut = columns;
      lines.push_back(line.substr(0, cut));
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.size() > rows) {
    const std::size_t more = lines.size() - (rows - 1);
    lines.resize(rows - 1);
    lines.push_back("(" + std::to_string(more) + " more lines on the terminal)");
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i > 0 ? "\n" : "") + lines[i];
  return out;
}

void PrintRepeatReport() {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  for (const std::string& line : RepeatReport()) WriteLine(line);
  // Printed once: the counts start again from nothing.
  for (LoggedCause& cause : s.logged) cause.repeats = 0;
}

}  // namespace msgbox

namespace {

// Logs under `logKey`, then shows the box (or answers it headless) and records it.
MsgAnswer LogAndShow(const std::string& logKey, const MsgBoxRequest& request) {
  BoxState& s = State();
  // Written before a box on a display blocks, so a terminal user sees why the game waits.
  LogOnce(logKey, request);
  MsgAnswer answer = MsgAnswer::Ok;
  bool shown = false;
  if (!msgbox::IsHeadless()) shown = ShowSdlBox(request, answer);
  if (!shown) answer = HeadlessAnswer(request);
  s.recorded.push_back({request.caption, request.text, request.buttons, request.icon, answer, false});
  return answer;
}

// The request as a person sees it, in the box, on the terminal and in the record: names read from a
// damaged file may hold bytes that are no text, which the box would drop or garble and the terminal would
// take as control codes; they are shown as escapes. The text keeps its line breaks and tabs.
MsgBoxRequest Readable(const MsgBoxRequest& request) {
  MsgBoxRequest shown = request;
  shown.caption = ReadableText(request.caption);
  shown.text = ReadableText(request.text, "\n\t");
  return shown;
}

}  // namespace

MsgAnswer ShowMessageBox(const MsgBoxRequest& request) {
  std::lock_guard<std::recursive_mutex> g(State().lock);
  const MsgBoxRequest shown = Readable(request);
  return LogAndShow(PlainKey(shown), shown);
}

void LogMessageBox(const std::string& caption, const std::string& text, MsgIcon icon) {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  MsgBoxRequest asked;
  asked.caption = caption;
  asked.text = text;
  asked.icon = icon;
  const MsgBoxRequest r = Readable(asked);
  LogOnce(PlainKey(r), r);
  if (msgbox::IsHeadless()) s.recorded.push_back({r.caption, r.text, MsgButtons::Ok, icon, MsgAnswer::Ok, true});
}

void LogLineOnce(const std::string& line) {
  BoxState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  auto [it, first] = s.loggedByKey.try_emplace("line\n" + line, s.logged.size());
  if (!first) {
    ++s.logged[it->second].repeats;
    return;
  }
  s.logged.push_back({line, 0});
  WriteLine(line);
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
  const std::string logKey = "once\n" + key;
  const MsgBoxRequest shown = Readable(request);
  if (!s.onceKeys.insert(key).second) {
    LogOnce(logKey, shown);
    return shown.buttons == MsgButtons::YesNo ? HeadlessAnswer(shown) : MsgAnswer::Ok;
  }
  return LogAndShow(logKey, shown);
}

bool ShowBoxOnce(const std::string& key, const std::string& caption, const std::string& text,
                 const std::string& place, MsgIcon icon) {
  std::lock_guard<std::recursive_mutex> g(State().lock);
  if (!place.empty()) {
    LogLineOnce(place);
    if (msgbox::OnceKeyShown(key)) return false;
  }
  const bool first = !msgbox::OnceKeyShown(key);
  MsgBoxRequest box;
  box.caption = caption;
  box.text = text;
  box.icon = icon;
  ShowMessageBoxOnce(key, box);
  return first;
}
