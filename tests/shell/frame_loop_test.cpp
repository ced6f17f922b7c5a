// The frame loop on the real window: frame timing, the caps, F11, minimising, the overlay, the done flag.
#include "frame_test_support.h"

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "collision/overlap_penalty.h"
#include "frontend/main_menu_mode.h"
#include "frontend/playing_game_mode.h"
#include "frontend/new_game_mode.h"
#include "gui/root.h"
#include "jas/globals.h"
#include "objects/item.h"
#include "objects/region.h"
#include "platform/camera.h"
#include "platform/confinement.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/sys/gl_window.h"
#include "tests/support/box_texts.h"
#include "platform/sys/input.h"
#include "runtime/action_scripts.h"
#include "runtime/context.h"
#include "frontend/game_mode_manager.h"
#include "shell/game_window.h"
#include "shell/main_module.h"
#include "terrain/physics_gravity.h"
#include "world/class_guids.h"
#include "world/action_world.h"
#include "world/camera_controller.h"
#include "world/factions.h"

#include <GL/gl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace frametest {
namespace {

using FrameLoopTest = GameFixture;

StepRecordingMode* PushRecorder() {
  auto* mode = new StepRecordingMode();
  GameModeManager().RequestPush(mode);
  return mode;
}

TEST_F(FrameLoopTest, FirstFrameIsTwentyMillisecondsAndAStallIsCappedTwice) {
  StepRecordingMode* mode = PushRecorder();
  RunFrames(1);  // installs the mode
  EXPECT_FLOAT_EQ(GameWindow().frameTime, 0.02f);
  ASSERT_EQ(mode->begins, 1);

  g_nowMs += 20.0;
  RunFrames(1);
  g_nowMs += 3000.0;
  RunFrames(1);
  EXPECT_FLOAT_EQ(GameWindow().frameTime, 0.5f);
  g_nowMs += 30.0;
  RunFrames(1);
  EXPECT_NEAR(GameWindow().frameTime, 0.03f, 1e-6);

  ASSERT_EQ(mode->modeSteps.size(), 3u);
  EXPECT_NEAR(mode->modeSteps[0], 0.02f, 1e-6);
  EXPECT_FLOAT_EQ(mode->modeSteps[1], 0.1f);
  EXPECT_NEAR(mode->modeSteps[2], 0.03f, 1e-6);
  // The GUI pass runs before the update, so the screen first sees the frame after the one that installed it.
  ASSERT_EQ(mode->screenSteps.size(), 3u);
  EXPECT_FLOAT_EQ(mode->screenSteps[1], 0.1f);
}

TEST_F(FrameLoopTest, StartUpReadsTheDemoDataWithoutABox) {
  EnterNewGame();
  RunFrames(3);
  EXPECT_TRUE(msgbox::Recorded().empty());
  const std::string* dir = JasGlobalStore.GetString("curr_directory");
  ASSERT_NE(dir, nullptr);
  // Paths built from it and shown in messages use the system's separator throughout.
  EXPECT_EQ(*dir, std::filesystem::current_path().string() + "/");
  // The folder the game runs in is the one its file calls may write inside.
  EXPECT_EQ(DeclaredFileRoot(), *dir);
  for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"})
    EXPECT_EQ(JasGlobalStore.GetType(name), 10) << name;
  EXPECT_EQ(JasGlobalStore.GetType("mouse_x"), 6);
  EXPECT_FLOAT_EQ(OverlapPenalty, 1.0f);
  EXPECT_FLOAT_EQ(MaxOverlapPenalty, 800.0f);
  EXPECT_FLOAT_EQ(PhysicsGravity, -9.81f);  // z points up
  EXPECT_EQ(GetFactionMask("neutral"), 1);
  EXPECT_EQ(GetFactionMask("villagers"), 8 | 1);
  EXPECT_EQ(GetFactionMask("guards"), 16 | 8 | 1);
  EXPECT_TRUE(GameModeManager().IsInitialised());
  // The main menu and the new-game screen, covered by the start-level mode and the playing mode above them.
  EXPECT_EQ(GameModeManager().Size(), 4u);
}

TEST_F(FrameLoopTest, GravityFollowsTheSettingEveryFrame) {
  EnterNewGame();
  float* gravity = JasGlobalStore.Get<float>("env_gravity");
  ASSERT_NE(gravity, nullptr);
  *gravity = 0.0f;
  RunFrames(1);
  EXPECT_EQ(PhysicsGravity, 0.0f);
  *gravity = 3.5f;
  RunFrames(1);
  EXPECT_EQ(PhysicsGravity, 3.5f);
}

TEST_F(FrameLoopTest, F11HeldForSeveralFramesSwitchesOnceAndTheWorldDrawsAsBefore) {
  EnterNewGame();
  // The start level's script lights its fire after a short wait.
  for (int i = 0; i < 60; ++i) {
    g_nowMs += 20.0;
    RunFrames(1);
  }
  // From here the clock stands still: every frame is a step of 0 and the world does not move. The glow
  // of the player's hand turns by fresh angles at every draw: the hand is held off the screen.
  CCharacter* player = CActionWorld::Current != nullptr ? CActionWorld::Current->FindCharacter("player") : nullptr;
  ASSERT_NE(player, nullptr);
  player->controlsActive = 0;
  player->aimPoint[0] = player->aimPoint[1] = 0.0f;
  // The level's people walk their controls' ways: they stop, and their bodies' animations settle into
  // standing before the clock stops.
  for (int i = 0; i < CActionWorld::Current->GetCharacterCount(); ++i) {
    CCharacter* c = CActionWorld::Current->GetCharacter(i);
    c->controlsActive = 0;
    if (CRigidBody* body = c->GetBody()) body->Velocity() = CPlaneVector();
  }
  // The notice board by the tents and the sign by the camp sparkle at random while the player stands near
  // them: they are left with nothing to read.
  if (CClassObjectList* regions = CActionWorld::Current->GetClassObjectList(kRegionClassGuid))
    for (int i = 0; i < regions->GetObjectCount(); ++i)
      if (auto* region = dynamic_cast<CRegion*>(regions->GetObjectAt(i))) region->examineActions.clear();
  if (CCharacter* sign = CActionWorld::Current->FindCharacter("sign")) {
    sign->interactAction.clear();
    sign->interactEvent.clear();
  }
  // Items near the player sparkle at random in every frame, also in a frame of no time: they go.
  for (int i = CActionWorld::Current->GetLevelObjectCount(); i-- > 0;)
    if (auto* item = dynamic_cast<CItem*>(CActionWorld::Current->GetLevelObject(i)))
      CActionWorld::Current->DeleteLevelObject(item);
  for (int i = 0; i < 50; ++i) {
    g_nowMs += 20.0;
    RunFrames(1);
  }
  RunFrames(1);
  const std::vector<unsigned char> before = DrawAndRead();
  ASSERT_GT(CountBright(before), 100) << "the start level's fire should be on the screen";

  const int windows = GameWindow().windowsCreated;
  const bool wasFullscreen = GameWindow().fullscreen;
  input::test::InjectKeys({KEY_F11});
  RunFrames(6);
  input::test::InjectKeys({});
  RunFrames(2);
  EXPECT_EQ(GameWindow().windowsCreated, windows + 1);
  EXPECT_NE(GameWindow().fullscreen, wasFullscreen);
  EXPECT_TRUE(glwin::GlContextExists());

  // Textures come back with the new window: the particles and the text draw the same.
  const std::vector<unsigned char> after = DrawAndRead();
  EXPECT_EQ(CountDifferences(before, after), 0);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

// As SDL behaves when the window goes: it forgets the keys held, and the X server's auto-repeat of a key
// still held reaches the new window as a fresh press. Only letting go and pressing again switches back.
TEST_F(FrameLoopTest, F11HeldThroughTheRebuildSwitchesOnceUntilItIsLetGo) {
  EnterNewGame();
  RunFrames(2);
  const int windows = GameWindow().windowsCreated;
  input::test::InjectKeys({KEY_F11});
  RunFrames(2);  // the first frame polls the press, the second switches
  ASSERT_EQ(GameWindow().windowsCreated, windows + 1);

  input::test::InjectKeys({});  // what SDL holds for the new window
  for (int i = 0; i < 3; ++i) {
    RunFrames(1);
    EXPECT_TRUE(Keyboard().IsDown(KEY_F11) && Keyboard().WasDown(KEY_F11)) << i;
  }
  input::test::InjectKeys({KEY_F11});
  input::test::PushKeyEvent(KEY_F11, true);
  RunFrames(3);
  EXPECT_EQ(GameWindow().windowsCreated, windows + 1);
  EXPECT_TRUE(Keyboard().IsDown(KEY_F11));

  input::test::InjectKeys({});
  input::test::PushKeyEvent(KEY_F11, false);
  RunFrames(2);
  EXPECT_FALSE(Keyboard().IsDown(KEY_F11));
  EXPECT_EQ(GameWindow().windowsCreated, windows + 1);

  input::test::InjectKeys({KEY_F11});
  RunFrames(2);
  EXPECT_EQ(GameWindow().windowsCreated, windows + 2);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FrameLoopTest, PoppingTheLastModeEndsTheLoopAfterThatFrame) {
  StepRecordingMode* mode = PushRecorder();
  RunFrames(2);
  ASSERT_FALSE(IsFrameLoopDone());
  mode->popOnUpdate = true;
  const long frames = FramesRun();
  for (int guard = 0; !IsFrameLoopDone() && guard < 1000; ++guard) RunFramePass();
  EXPECT_TRUE(IsFrameLoopDone());
  EXPECT_EQ(FramesRun(), frames + 1);  // the frame that popped still finished
  EXPECT_TRUE(GameModeManager().Empty());
}

TEST_F(FrameLoopTest, AMinimisedWindowNeitherDrawsNorUpdatesButKeepsTime) {
  StepRecordingMode* mode = PushRecorder();
  RunFrames(2);
  const std::size_t steps = mode->modeSteps.size();
  WindowEvent minimise;
  minimise.kind = WindowEventKind::Activate;
  minimise.minimised = true;
  GameWindowProc(minimise);
  for (int i = 0; i < 5; ++i) {
    g_nowMs += 1000.0;
    RunFrames(1);
  }
  EXPECT_EQ(mode->modeSteps.size(), steps);
  WindowEvent restore = minimise;
  restore.minimised = false;
  GameWindowProc(restore);
  g_nowMs += 16.0;
  RunFrames(1);
  ASSERT_EQ(mode->modeSteps.size(), steps + 1);
  EXPECT_NEAR(mode->modeSteps.back(), 0.016f, 1e-6);
}

TEST_F(FrameLoopTest, CtrlIFlipsTheOverlayOncePerPressAndIAloneDoesNothing) {
  EnterNewGame();
  RunFrames(1);
  input::test::InjectKeys({'I'});
  RunFrames(3);
  EXPECT_FALSE(mainmodule::OverlayOn());
  input::test::InjectKeys({});
  RunFrames(1);
  input::test::InjectKeys({KEY_CONTROL, 'I'});
  RunFrames(4);
  EXPECT_TRUE(mainmodule::OverlayOn());
  input::test::InjectKeys({KEY_CONTROL});
  RunFrames(1);
  input::test::InjectKeys({KEY_CONTROL, 'I'});
  RunFrames(2);
  EXPECT_FALSE(mainmodule::OverlayOn());
  EXPECT_TRUE(msgbox::Recorded().empty());
  input::test::InjectKeys({});
  RunFrames(1);
  // Ctrl+I struck twice, then three times, with no delay: all within one frame, each strike flips it.
  for (const int strikes : {2, 3}) {
    SCOPED_TRACE(strikes);
    const bool before = mainmodule::OverlayOn();
    input::test::StrikeKey(KEY_LCONTROL, true);
    for (int s = 0; s < strikes; ++s) {
      input::test::StrikeKey('I', true);
      input::test::StrikeKey('I', false);
    }
    input::test::StrikeKey(KEY_LCONTROL, false);
    RunFrames(2);
    EXPECT_EQ(mainmodule::OverlayOn(), strikes % 2 == 0 ? before : !before);
  }
}

// On the New Game screen the name field holds the focus and takes the letters: I alone types into the
// name, and Ctrl+I, which types nothing, flips the overlay as anywhere else.
TEST_F(FrameLoopTest, CtrlIFlipsTheOverlayOverTheFocusedNewGameName) {
  OpenNewGameScreen();
  auto* screen = dynamic_cast<CNewGameMode*>(GameModeManager().Top());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->nameField.IsFocused());
  input::test::InjectKeys({});
  RunFrames(1);
  const struct {
    const char* what;
    bool ctrl;
    int strikes;
    bool flips;
    const char* name;
  } cases[] = {
      {"I alone types into the name", false, 1, false, "Tobblei"},
      {"Ctrl+I flips the overlay and types nothing", true, 1, true, "Tobblei"},
      {"Ctrl+I again flips it back", true, 1, true, "Tobblei"},
      {"Ctrl+I struck three times within a frame flips it three times", true, 3, true, "Tobblei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool before = mainmodule::OverlayOn();
    if (c.ctrl) input::test::StrikeKey(KEY_LCONTROL, true);
    for (int s = 0; s < c.strikes; ++s) {
      input::test::StrikeKey('I', true);
      input::test::StrikeKey('I', false);
    }
    if (c.ctrl) input::test::StrikeKey(KEY_LCONTROL, false);
    RunFrames(2);
    EXPECT_EQ(mainmodule::OverlayOn(), c.flips ? !before : before);
    EXPECT_EQ(std::string(screen->nameField.GetText()), c.name);
  }
  EXPECT_TRUE(screen->nameField.IsFocused());
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FrameLoopTest, TheOverlayDrawsTextAtTheBottomLeft) {
  EnterNewGame();
  RunFrames(2);
  const std::vector<unsigned char> plain = DrawAndRead();
  mainmodule::SetOverlayOn(true);
  const std::vector<unsigned char> overlay = DrawAndRead();
  // Rows 0..110 from the bottom, columns 30..340 hold most of the overlay's five lines (the game's clock
  // stands at the bottom centre, from column 347 on).
  auto brightIn = [](const std::vector<unsigned char>& px) {
    int n = 0;
    for (int row = 0; row < 110; ++row)
      for (int col = 30; col < 340; ++col) {
        const unsigned char* p = &px[(static_cast<std::size_t>(row) * 800 + col) * 4];
        if (p[0] > 128 && p[1] > 128 && p[2] > 128) ++n;
      }
    return n;
  };
  EXPECT_EQ(brightIn(plain), 0);
  EXPECT_GT(brightIn(overlay), 500);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FrameLoopTest, F12ShowsTheActionDump) {
  EnterNewGame();
  RunFrames(1);
  CJasContext context;
  std::istringstream script("avar(\"door\", 1); timer_make(\"bell\", 2, \"nop();\");");
  context.Run(script);
  input::test::InjectKeys({KEY_F12});
  RunFrames(3);
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Action Dump");
  EXPECT_EQ(boxes[0].text, "Avars:\n\ndoor: 1,    \n\nTimers:\n\nName: bell\nTime: 2\nCode: \nnop();\n\n");
  // Shut-down empties the script runtime.
  GameShutDown();
  started_ = false;
  EXPECT_EQ(ActionScripts::GetDumpText(), "Avars:\n\n\n\nTimers:\n\n");
}

// A mode whose Draw or Update fails when asked to.
class FailingMode : public CGameMode {
 public:
  bool Draw() override { return !failDraw; }
  bool Update(float) override {
    ++updates;
    return !failUpdate;
  }
  bool failDraw = false;
  bool failUpdate = false;
  int updates = 0;
};

TEST_F(FrameLoopTest, AFailedDrawOrUpdateShowsItsBoxAndEndsTheLoopAfterTheFrame) {
  auto* mode = new FailingMode();
  GameModeManager().RequestPush(mode);
  RunFrames(1);
  struct Case {
    bool failDraw, failUpdate;
    const char* text;
  };
  for (Case c : {Case{true, false, "MainDrawFrame Failed."}, Case{false, true, "MainUpdate Failed."}}) {
    SCOPED_TRACE(c.text);
    msgbox::ClearRecorded();
    GameWindow().done = false;
    mode->failDraw = c.failDraw;
    mode->failUpdate = c.failUpdate;
    const int updates = mode->updates;
    RunFrames(1);
    EXPECT_TRUE(IsFrameLoopDone());
    EXPECT_EQ(mode->updates, updates + 1);  // a failed draw does not skip the frame's update
    const auto boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "MAIN LOOP ERROR");
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
  }
  mode->failDraw = mode->failUpdate = false;
}

TEST_F(FrameLoopTest, AWindowSwitchThatFailsEndsAtOnceWithItsBox) {
  RunFrames(1);
  if (GameWindow().fullscreen) {
    input::test::InjectKeys({KEY_F11});
    RunFrames(2);
    input::test::InjectKeys({});
    input::test::PushKeyEvent(KEY_F11, false);
    RunFrames(1);
  }
  ASSERT_FALSE(GameWindow().fullscreen);
  msgbox::ClearRecorded();
  gamewindow_test::RefuseFullscreen(true);
  msgbox::PresetAnswers({MsgAnswer::No});
  input::test::InjectKeys({KEY_F11});
  FramePass pass = FramePass::Continue;
  for (int guard = 0; pass == FramePass::Continue && guard < 100; ++guard) pass = RunFramePass();
  gamewindow_test::RefuseFullscreen(false);
  EXPECT_EQ(pass, FramePass::Abort);
  EXPECT_FALSE(glwin::GlContextExists());
  const auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Lumo GL");
  EXPECT_EQ(boxes[1].text, "Corvalin Will Now Close.");
  EXPECT_EQ(boxes[2].caption, "ERROR");
  EXPECT_EQ(boxes[2].text, "Failed Full Screen Switch.");
  EXPECT_EQ(boxes[2].icon, MsgIcon::Warning);
}

// Modes left on the stack end while the window and the audio system still exist, top first.
class ShutdownWitness : public CGameMode {
 public:
  ShutdownWitness(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  bool End() override {
    const bool live = glwin::GlContextExists() && GameModeManager().Audio().IsInitialized();
    log_.push_back(name_ + (live ? " ended live" : " ended late"));
    return true;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST_F(FrameLoopTest, ModesLeftAtShutDownEndBeforeTheWindowAndTheAudioGo) {
  std::vector<std::string> log;
  GameModeManager().RequestPush(new ShutdownWitness(log, "lower"));
  RunFrames(1);
  GameModeManager().RequestPush(new ShutdownWitness(log, "upper"));
  RunFrames(1);
  ASSERT_EQ(GameModeManager().Size(), 2u);
  started_ = false;
  GameShutDown();
  EXPECT_EQ(log, (std::vector<std::string>{"upper ended live", "lower ended live"}));
  EXPECT_TRUE(GameModeManager().Empty());
  EXPECT_EQ(GuiRoot().GetChildCount(), 0);
  EXPECT_FALSE(GameModeManager().Audio().IsInitialized());
  EXPECT_FALSE(GameModeManager().IsInitialised());
  EXPECT_FALSE(GameModeManager().Shutdown());  // nothing left to shut down
  EXPECT_FALSE(glwin::GlContextExists());
}

// Escape asks, and Yes (a headless run's answer) ends the game: it is saved in its folder and the
// new-game screen is back; "Back" and "Quit" then end the program.
TEST_F(FrameLoopTest, EscapeYesEndsTheGameAndTheMenusEndTheProgram) {
  EnterNewGame("Escaper");
  RunFrames(2);
  ASSERT_EQ(GameModeManager().Size(), 4u);
  input::test::InjectKeys({KEY_ESCAPE});
  RunFrames(1);
  input::test::InjectKeys({});
  for (int guard = 0; GameModeManager().Size() > 2 && guard < 100; ++guard) RunFrames(1);
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Are you sure you want to quit?"});
  EXPECT_FALSE(IsFrameLoopDone());
  auto* newGame = dynamic_cast<CNewGameMode*>(GameModeManager().Top());
  ASSERT_NE(newGame, nullptr);
  EXPECT_EQ(newGame->TypedName(), "Escaper");
  EXPECT_TRUE(std::filesystem::is_regular_file("Data/saves/Escaper/lump.sav"));
  newGame->backButton.OnClick();
  RunFrames(1);
  auto* menu = dynamic_cast<CMainMenuMode*>(GameModeManager().Top());
  ASSERT_NE(menu, nullptr);
  menu->quitButton.OnClick();
  for (int guard = 0; !IsFrameLoopDone() && guard < 1000; ++guard) RunFramePass();
  EXPECT_TRUE(IsFrameLoopDone());
  EXPECT_TRUE(GameModeManager().Empty());
}

// A game started with the frame report of every frame asked for, as a test of the program asks for it.
class FrameReportTest : public GameFixture {
 protected:
  void SetUp() override {
    setenv("MORVANE_FRAME_REPORT", "1", 1);
    GameFixture::SetUp();
  }
  void TearDown() override {
    GameFixture::TearDown();
    unsetenv("MORVANE_FRAME_REPORT");
  }
};

// The frame report shows each character as the frame's draw showed it, not where the update after the
// draw took it: a player walking right is reported where the frame's camera was put on it.
TEST_F(FrameReportTest, TheFrameReportShowsThePlayerWhereTheFramesDrawShowedIt) {
  EnterNewGame("Reporter");
  RunFrames(2);
  ASSERT_FALSE(CPlayingGameMode::Active.empty());
  CActionWorld& world = CPlayingGameMode::Active.back()->World();
  CCharacter* player = world.FindCharacter("player");
  ASSERT_NE(player, nullptr);
  // The middle of the meadow, where the camera is put on the player itself.
  player->SetPosition(30.0f, 30.0f);
  g_nowMs += 20.0;
  RunFrames(1);
  constexpr int kFrames = 20;
  std::vector<CVector3D> drawnAt;
  ::testing::internal::CaptureStderr();
  input::test::InjectKeys({'D'});
  for (int i = 0; i < kFrames; ++i) {
    g_nowMs += 20.0;
    RunFrames(1);
    drawnAt.push_back(world.GetCamera().basePoint);
  }
  input::test::InjectKeys({});
  std::istringstream report(::testing::internal::GetCapturedStderr());
  std::vector<std::array<float, 2>> reported;
  for (std::string line; std::getline(report, line);) {
    long frame = 0;
    char name[64] = {};
    float x = 0, y = 0;
    if (std::sscanf(line.c_str(), "morvane: frame %ld character %63s %f %f", &frame, name, &x, &y) == 4 &&
        std::string(name) == "player")
      reported.push_back({x, y});
  }
  ASSERT_EQ(reported.size(), drawnAt.size()) << "a report a frame";
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_NEAR(reported[i][0], drawnAt[i].x, 1e-3) << "frame " << i;
    EXPECT_NEAR(reported[i][1], drawnAt[i].y, 1e-3) << "frame " << i;
  }
  // The player walked: a report of the place after each update would have been ahead of the camera.
  EXPECT_GT(player->GetX(), 30.5f);
}

TEST_F(FrameLoopTest, AQuitMessageEndsTheLoop) {
  RunFrames(1);
  PostQuitEvent(0);
  for (int guard = 0; !IsFrameLoopDone() && guard < 1000; ++guard) RunFramePass();
  EXPECT_TRUE(IsFrameLoopDone());
  EXPECT_EQ(GameWindow().exitCode, 0);
}

TEST_F(FrameLoopTest, AZeroHeightResizeGivesAOnePixelViewport) {
  ResizeViewport(640, 0);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 1);
  EXPECT_EQ(CCamera3D::GetScreenHeight(), 1);
  ResizeViewport(800, 600);
}

}  // namespace
}  // namespace frametest
