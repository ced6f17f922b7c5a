#include "frame_test_support.h"

#include "frontend/main_menu_mode.h"
#include "frontend/new_game_mode.h"
#include "frontend/playing_game_mode.h"
#include "gui/element.h"
#include "platform/keys.h"
#include "render/random.h"
#include "platform/message_box.h"
#include "platform/sys/input.h"
#include "frontend/game_mode_manager.h"
#include "shell/game_window.h"
#include "shell/main_module.h"
#include "tests/support/demo_data.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace frametest {

double g_nowMs = 1000.0;

namespace {
double TestClock() { return g_nowMs; }
}  // namespace

void EnterGameRootCopy() {
  // The game saves its game into Data/saves when it ends: it runs on a copy of the demo data, one per
  // test process, so that the source tree stays as it is and every run starts a new game.
  static const std::filesystem::path root = [] {
    const std::filesystem::path copy =
        std::filesystem::path(MORVANE_BINARY_DIR) / "tests-shell" / std::to_string(::getpid());
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy);
    CopyDemoData(copy / "Data");
    return copy;
  }();
  RemoveSavedGames(root / "Data");
  std::filesystem::current_path(root);
}

void GameFixture::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  EnterGameRootCopy();
  GameWindow() = GameWindowState{};
  g_nowMs = 1000.0;
  SetFrameClock(TestClock);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  input::test::InjectKeys({});
  mainmodule::SetOverlayOn(false);
  ASSERT_TRUE(GameStartUp());
  started_ = true;
}

void GameFixture::TearDown() {
  if (started_) GameShutDown();
  SetFrameClock(nullptr);
  input::test::Reset();
}

void GameFixture::RunFrames(int n) {
  const long target = FramesRun() + n;
  for (int guard = 0; FramesRun() < target && guard < 10000; ++guard) {
    ASSERT_EQ(RunFramePass(), FramePass::Continue);
  }
  ASSERT_EQ(FramesRun(), target);
}

void GameFixture::OpenMainMenu() {
  RunFrames(1);  // installs the intro
  // A tap of Enter on the intro, then on the splash: pressed at the end of one frame, seen by the next.
  for (int screen = 0; screen < 2; ++screen) {
    input::test::InjectKeys({KEY_RETURN});
    RunFrames(1);
    input::test::InjectKeys({});
    RunFrames(1);
  }
  ASSERT_NE(dynamic_cast<CMainMenuMode*>(GameModeManager().Top()), nullptr) << "the main menu is not up";
}

void GameFixture::OpenNewGameScreen() {
  ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
  dynamic_cast<CMainMenuMode*>(GameModeManager().Top())->newGameButton.OnClick();
  RunFrames(1);
  ASSERT_NE(dynamic_cast<CNewGameMode*>(GameModeManager().Top()), nullptr) << "the new-game screen is not up";
}

void GameFixture::EnterNewGame(const char* name) {
  ASSERT_NO_FATAL_FAILURE(OpenNewGameScreen());
  auto* newGame = dynamic_cast<CNewGameMode*>(GameModeManager().Top());
  newGame->nameField.SetText(name);
  newGame->nameField.CopyOut();
  // The game's random numbers go on from where the menus left them; the level starts them afresh, so that
  // what it does at random is the same whatever the menus drew.
  GameRandom::ResetForTests();
  newGame->playButton.OnClick();
  RunFrames(1);
  ASSERT_FALSE(CPlayingGameMode::Active.empty()) << "no game is played";
}

std::vector<unsigned char> GameFixture::DrawAndRead() {
  DrawGLScene();
  MainDrawFrame(0.02f);
  glFinish();
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(viewport[2]) * viewport[3] * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

namespace {
int SDLCALL KeepQueuedMoves(void*, SDL_Event* e) { return e->type != SDL_MOUSEMOTION || e->motion.windowID == 0; }
}  // namespace

OnlyQueuedMoves::OnlyQueuedMoves() {
  SDL_PumpEvents();
  SDL_FilterEvents(&KeepQueuedMoves, nullptr);
  SDL_SetEventFilter(&KeepQueuedMoves, nullptr);
}

OnlyQueuedMoves::~OnlyQueuedMoves() { SDL_SetEventFilter(nullptr, nullptr); }

class StepRecordingMode::Probe : public CGuiElement {
 public:
  explicit Probe(std::vector<float>& steps) : steps_(steps) {}
  void Draw() override {}
  void Update(float dt) override { steps_.push_back(dt); }

 private:
  std::vector<float>& steps_;
};

StepRecordingMode::StepRecordingMode() : probe_(new Probe(screenSteps)) {}

StepRecordingMode::~StepRecordingMode() {
  if (screen_.Contains(probe_)) screen_.RemoveChild(probe_);
  delete probe_;
}

bool StepRecordingMode::Begin() {
  ++begins;
  if (!screen_.Contains(probe_)) screen_.AddChild(probe_);
  return true;
}

bool StepRecordingMode::Update(float dt) {
  modeSteps.push_back(dt);
  if (popOnUpdate && Manager()) Manager()->RequestPop();
  return true;
}

int CountDifferences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    for (int c = 0; c < 4; ++c) {
      if (std::abs(int(a[i + c]) - int(b[i + c])) > 1) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}

int CountBright(const std::vector<unsigned char>& rgba) {
  int bright = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i] > 128 && rgba[i + 1] > 128 && rgba[i + 2] > 128) ++bright;
  }
  return bright;
}

}  // namespace frametest
