#include "shell/frame_loop.h"

#include "characters/character.h"
#include "frontend/game_mode_manager.h"
#include "frontend/playing_game_mode.h"
#include "gui/game_mode.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/display_list.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "platform/readable_text.h"
#include "platform/sanitized_build.h"
#include "platform/sys/events.h"
#include "platform/sys/input.h"
#include "platform/sys/oom.h"
#include "platform/sys/process_signals.h"
#include "platform/timer.h"
#include "shell/game_root.h"
#include "shell/game_window.h"
#include "shell/main_module.h"
#include "world/action_world.h"
#include "world/indicator_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kMaxFrameTime = 0.5f;
// How long the game has to end by itself after a SIGTERM or SIGINT. Its way out takes under a second, as its
// frames are bounded (what scripts and debris make has a most); whatever holds it longer (a write to a stderr
// that nobody reads) is cut off, so that the game is gone within five seconds of the request. A sanitizer
// build's leak check at the end takes some seconds more on a busy machine, and is given them.
constexpr double kQuitGraceSeconds = kSanitizedBuild ? 30.0 : 4.0;

FrameClock g_clock = nullptr;
long g_framesRun = 0;

double ClockNow() { return g_clock ? g_clock() : HiResTimer().GetMilliseconds(); }

// The float globals named in MORVANE_FRAME_MARK_GLOBALS (separated by commas), one line each.
void PrintMarkGlobals() {
  const char* names = std::getenv("MORVANE_FRAME_MARK_GLOBALS");
  if (names == nullptr) return;
  std::string list = names;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string name = list.substr(start, end - start);
    if (!name.empty()) {
      const std::uint16_t type = JasGlobalStore.GetType(name);
      if (type == 0)
        std::fprintf(stderr, "morvane: %s is missing\n", name.c_str());
      else
        std::fprintf(stderr, "morvane: %s = %.9g\n", name.c_str(), JasGlobalStore.GetNumber(name));
    }
    start = end + 1;
  }
}

// A number from the environment; `fallback` when the variable is not set.
double EnvNumber(const char* name, double fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtod(value, nullptr) : fallback;
}

// Where a point of the world shows in the last view, in pixels from the screen's top-left corner; false
// when it lies behind the eye.
bool WorldToScreen(const CCameraController& camera, float x, float y, float z, float out[2]) {
  const float* m = camera.combined;  // column-major, as GL keeps it
  const float clip[4] = {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                         m[2] * x + m[6] * y + m[10] * z + m[14], m[3] * x + m[7] * y + m[11] * z + m[15]};
  if (!(clip[3] > 0.0f)) return false;
  out[0] = (clip[0] / clip[3] + 1.0f) * 0.5f * static_cast<float>(CCamera3D::GetScreenWidth());
  out[1] = (1.0f - clip[1] / clip[3]) * 0.5f * static_cast<float>(CCamera3D::GetScreenHeight());
  return true;
}

// The screen box (left, top, right, bottom, in pixels) around the eight corners of a world box, in the
// last view; corners behind the eye are left out.
void ScreenBoxOf(const CCameraController& camera, const CVector3D& min, const CVector3D& max, float box[4]) {
  box[0] = box[1] = std::numeric_limits<float>::max();
  box[2] = box[3] = -std::numeric_limits<float>::max();
  for (int corner = 0; corner < 8; ++corner) {
    float p[2];
    if (!WorldToScreen(camera, (corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                       (corner & 4) ? max.z : min.z, p))
      continue;
    box[0] = std::min(box[0], p[0]);
    box[1] = std::min(box[1], p[1]);
    box[2] = std::max(box[2], p[0]);
    box[3] = std::max(box[3], p[1]);
  }
  if (box[0] > box[2]) box[0] = box[1] = box[2] = box[3] = -1.0f;
}

// With MORVANE_FRAME_REPORT=N every N-th frame of a game played says, for each character of the world,
// where it stands, the health it has left, where its feet show on the screen and the screen box of its
// drawn body, all as that frame's draw showed them; then, for each screen marker over a character that the
// frame drew, the character's name and the marker's box as drawn; and then the screen's size and the
// seconds of game time played so far: a test can follow a long game by it, and wait for the game's time
// rather than its own.
// Read at each start-up; 0: no report.
long g_reportEvery = 0;
// Frames of a game played so far, and their game time.
long g_played = 0;
double g_playedSeconds = 0.0;

// A character as a frame's draw showed it.
struct DrawnCharacter {
  std::string name;
  float x = 0, y = 0;
  double health = 0;  // left
  float feet[2] = {-1.0f, -1.0f};
  float body[4] = {0, 0, 0, 0};
};

// The characters of the last frame's draw, and whether they are this frame's: the world's update, which
// comes after the draw, moves them, and the camera follows only at the next draw.
std::vector<DrawnCharacter> g_drawnCharacters;
bool g_charactersDrawn = false;

void TakeCharacters(std::vector<DrawnCharacter>& out) {
  out.clear();
  CActionWorld& world = CPlayingGameMode::Active.back()->World();
  for (int i = 0; i < world.GetCharacterCount(); ++i) {
    CCharacter* c = world.GetCharacter(i);
    if (c == nullptr) continue;
    DrawnCharacter& d = out.emplace_back();
    d.name = c->name;
    d.x = c->GetX(), d.y = c->GetY();
    WorldToScreen(world.GetCamera(), c->GetX(), c->GetY(), c->GetZ(), d.feet);
    ScreenBoxOf(world.GetCamera(), c->GetWorldMin(), c->GetWorldMax(), d.body);
    // Looked up, not made: the report changes nothing of the character.
    TStat* health = c->stats.Find("health");
    d.health = (health != nullptr ? health->GetValue() : 0.0) - c->damage;
  }
}

// Right after the draw of a frame the report will describe.
void NoteDrawnCharacters() {
  g_charactersDrawn = false;
  if (g_reportEvery <= 0 || CPlayingGameMode::Active.empty() || (g_played + 1) % g_reportEvery != 0) return;
  TakeCharacters(g_drawnCharacters);
  g_charactersDrawn = true;
}

void ReportFrame(long played, double playedSeconds) {
  if (g_reportEvery <= 0 || played % g_reportEvery != 0) return;
  CActionWorld& world = CPlayingGameMode::Active.back()->World();
  // A frame whose draw showed no game (the first of one) reports the characters as they stand.
  if (!g_charactersDrawn) TakeCharacters(g_drawnCharacters);
  for (const DrawnCharacter& c : g_drawnCharacters) {
    std::fprintf(stderr, "morvane: frame %ld character %s %.3f %.3f %.1f %.0f %.0f %.0f %.0f %.0f %.0f\n", played,
                 ReadableText(c.name).c_str(), c.x, c.y, c.health, c.feet[0], c.feet[1], c.body[0], c.body[1],
                 c.body[2], c.body[3]);
  }
  // The markers as that frame's draw showed them: the world's update, which comes after the draw, may have
  // moved or deleted them and their characters since.
  for (const CDrawnMarker& marker : world.GetIndicators().Drawn()) {
    if (marker.over.empty()) continue;
    const float* box = marker.box;
    std::fprintf(stderr, "morvane: frame %ld marker %s %.0f %.0f %.0f %.0f\n", played,
                 ReadableText(marker.over).c_str(), box[0], box[1], box[2], box[3]);
  }
  std::fprintf(stderr, "morvane: frame %ld screen %d %d time %.3f\n", played, CCamera3D::GetScreenWidth(),
               CCamera3D::GetScreenHeight(), playedSeconds);
  std::fflush(stderr);
}

// Every N-th frame of any screen (menus and the editor too) the frames drawn so far and the key presses taken:
// a test that moves the pointer can wait until the program has drawn a frame with it there, and one that
// types until each key has reached it, however slowly it draws.
void ReportDrawn(long drawn) {
  if (g_reportEvery <= 0 || drawn % g_reportEvery != 0) return;
  std::fprintf(stderr, "morvane: drawn %ld keys %ld\n", drawn, input::KeyPressesNoted());
  std::fflush(stderr);
}

// With MORVANE_FRAME_MARK=N the program says on stderr when the N-th frame of a game played (a frame that
// ends with a playing mode running) is done, followed by the globals that MORVANE_FRAME_MARK_GLOBALS
// names; the end-to-end tests, once they have gone through the menus, wait for that line before they ask
// the program to quit.
void MarkFrame() {
  static const long mark = [] {
    const char* value = std::getenv("MORVANE_FRAME_MARK");
    return value ? std::strtol(value, nullptr, 10) : 0L;
  }();
  ++g_framesRun;
  ReportDrawn(g_framesRun);
  if (CPlayingGameMode::Active.empty()) return;
  ++g_played;
  g_playedSeconds += GameWindow().frameTime;
  ReportFrame(g_played, g_playedSeconds);
  g_charactersDrawn = false;
  if (mark > 0 && g_played == mark) {
    std::fprintf(stderr, "morvane: frame %ld done\n", g_played);
    PrintMarkGlobals();
    std::fflush(stderr);
  }
}

void LoopError(const char* text) {
  GameWindow().done = true;
  GameWindow().failed = true;
  ShowMessageBox("MAIN LOOP ERROR", text, MsgButtons::Ok, MsgIcon::Warning);
}

// MORVANE_FRAME_TIME=seconds gives every frame that time, whatever the clock says: a test then plays the
// same game however busy the machine is.
void TakeFrameTime() {
  GameWindowState& w = GameWindow();
  static const float fixed = static_cast<float>(EnvNumber("MORVANE_FRAME_TIME", 0.0));
  if (fixed > 0.0f) {
    w.frameTime = std::min(fixed, kMaxFrameTime);
    return;
  }
  if (w.lastFrameMs > 0.0) {
    const float elapsed = static_cast<float>((ClockNow() - w.lastFrameMs) / 1000.0);
    w.frameTime = std::min(elapsed, kMaxFrameTime);
  }
  w.lastFrameMs = ClockNow();
}

}  // namespace

void SetFrameLoopDone() { GameWindow().done = true; }

namespace {
// The last game mode popped ends the loop; the stack, standing below the loop, is told so at start-up.
[[maybe_unused]] const bool g_lastModeEndsLoop = (SetGameModeStackEmptied(&SetFrameLoopDone), true);
}  // namespace

bool IsFrameLoopDone() { return GameWindow().done; }

void SetExitFailure() { GameWindow().failed = true; }

void SetFrameClock(FrameClock clock) { g_clock = clock; }

long FramesRun() { return g_framesRun; }

namespace {

bool IsButtonMessage(const WindowEvent& event) {
  return event.kind == WindowEventKind::ButtonDown || event.kind == WindowEventKind::ButtonUp ||
         event.kind == WindowEventKind::DoubleClick;
}

// A mouse button's press or release is seen by a frame of its own. The frame state keeps one pointer place
// and one set of keys, so on a slow frame a press and the moves after it would reach the modes together,
// and a drag would start where the pointer ended and lose the first move; keys and moves just before a
// press (Shift for a copy) would likewise reach it a frame late. So a button message waits while the
// frame's earlier messages are drawn, and the messages after it wait for the frame that sees it.
struct ButtonPacing {
  WindowEvent held;
  bool holding = false;
  bool messagesSinceFrame = false;
  bool frameDue = false;

  // The next message this pass handles; false when the pass draws a frame.
  bool Next(WindowEvent& event) {
    if (frameDue) return false;
    if (holding) {
      event = held;
      holding = false;
    } else if (!PollWindowEvent(event)) {
      return false;
    }
    if (IsButtonMessage(event) && messagesSinceFrame) {
      held = event;
      holding = true;
      return false;
    }
    messagesSinceFrame = true;
    frameDue = IsButtonMessage(event);
    return true;
  }

  void FrameDrawn() { messagesSinceFrame = frameDue = false; }
};

ButtonPacing g_pacing;

}  // namespace

FramePass RunFramePass() {
  GameWindowState& w = GameWindow();
  // SIGTERM and SIGINT ask for the quit that closing the window asks for.
  if (procsignals::TerminationAsked()) {
    w.done = true;
    return FramePass::Continue;
  }
  WindowEvent event;
  if (g_pacing.Next(event)) {
    if (event.kind == WindowEventKind::Quit) {
      w.done = true;
      w.exitCode = event.exitCode;
    } else {
      GameWindowProc(event);
    }
    return FramePass::Continue;
  }
  g_pacing.FrameDrawn();

  TakeFrameTime();
  if (w.active) {
    // A failure ends the loop at its next pass; the other calls of this frame still run.
    if (!DrawGLScene()) LoopError("DrawGLScene Failed.");
    if (!MainDrawFrame(w.frameTime)) LoopError("MainDrawFrame Failed.");
    NoteDrawnCharacters();
    if (!MainUpdate(w.frameTime)) LoopError("MainUpdate Failed.");
  }
  SwapGameWindowBuffers();

  if (Keyboard().IsPressed(KEY_F11)) {
    DestroyGameWindow();
    w.fullscreen = !w.fullscreen;
    if (!CreateGameWindow("Morvane", 800, 600, 32, w.fullscreen)) {
      ShowMessageBox("ERROR", "Failed Full Screen Switch.", MsgButtons::Ok, MsgIcon::Warning);
      return FramePass::Abort;
    }
  }

  Mouse().RollOver(w.frameTime);
  Keyboard().Poll(w.frameTime);
  MarkFrame();
  return FramePass::Continue;
}

bool GameStartUp() {
  g_pacing = ButtonPacing{};
  g_reportEvery = static_cast<long>(EnvNumber("MORVANE_FRAME_REPORT", 0));
  // The font and the settings are read from Data/ as the window opens, so the root comes first.
  if (!EnterGameRoot()) return false;
  InstallOutOfMemoryHandler();
  CCamera3D::Init();
  PendingGlobalVarsReady = true;
  GameWindowState& w = GameWindow();
  if (!CreateGameWindow("Morvane", 800, 600, 32, w.fullscreen)) return false;
  if (!MainDoOnce()) {
    ShowMessageBox("ERROR", "MainDoOnce Failed.", MsgButtons::Ok, MsgIcon::Warning);
    return false;
  }
  return true;
}

void GameShutDown() {
  // Modes may still use the window and the audio system while they end, so they go first.
  GameModeManager().EndAllModes();
  DestroyGameWindow();
  DeleteFontLists();
  CDisplayListRegistry::DeleteAll();
  if (!MainShutDown()) {
    ShowMessageBox("SHUTDOWN ERROR", "MainShutDown Returned False.", MsgButtons::Ok, MsgIcon::Information);
  }
  PendingGlobalVarsReady = false;
  CCamera3D::Shutdown();
  RemoveOutOfMemoryHandler();
}

namespace {

int LoopStatus() { return GameWindow().failed ? kExitFailure : GameWindow().exitCode; }

// Every way out shuts the whole game down: what is left open here (the audio device with its thread and
// OpenAL's, the script runtime's sounds and music) would otherwise be closed by static destructors, in an
// order nobody chose, after the libraries' own objects may have gone. The status each way is to end with
// is known before the shut-down starts, so that a quit whose grace runs out meanwhile ends with it.
int RunToEnd() {
  if (!GameStartUp()) {
    procsignals::SetEndStatus(kExitFailure);
    GameShutDown();
    return kExitFailure;
  }
  while (!IsFrameLoopDone()) {
    if (RunFramePass() == FramePass::Abort) {
      procsignals::SetEndStatus(kExitFailure);
      GameShutDown();
      return kExitFailure;
    }
  }
  procsignals::SetEndStatus(LoopStatus());
  GameShutDown();
  return LoopStatus();
}

}  // namespace

int RunGame() {
  // A closed stderr (a pager quit, a log reader gone) costs the game its messages, never its run; from
  // the very start, since the first box (no Data/ found) comes before the window.
  procsignals::SurviveClosedPipes();
  // MORVANE_QUIT_GRACE=s: how long a SIGTERM or SIGINT gives the game to end by itself (a tool that wants a
  // sanitizer build's leak check to finish on a busy machine gives it longer).
  procsignals::TakeTerminationSignals(static_cast<int>(EnvNumber("MORVANE_QUIT_GRACE", kQuitGraceSeconds)));
  const int status = RunToEnd();
  // Static destructors and exit handlers (a sanitizer build's leak check) still come after this.
  procsignals::SetEndStatus(status);
  msgbox::PrintRepeatReport();
  return status;
}
