// The start-level and playing modes on a mode stack of their own, and the game built-ins: new and loaded
// games, Escape, the save at the end, the refused save folders and loads, and what scripts can do to the
// running game.
#include <filesystem>

#include "collision/rigid_body.h"
#include "platform/mouse.h"
#include "tests/frontend/play_fixture.h"
#include "world/indicator_manager.h"

namespace {

using playtest::EvalNumber;
using playtest::PlayTest;
using playtest::RunScript;

double ActionVar(const std::string& name) { return EvalNumber("avar(\"" + name + "\")", -1); }

TEST_F(PlayTest, ANewGameStartsInTheStartLevelWithMainThePlayerAndTheLevelScript) {
  ASSERT_TRUE(Start("T", true));
  CPlayingGameMode* playing = Playing();
  ASSERT_NE(playing, nullptr);
  CActionWorld& world = PlayWorld();
  EXPECT_EQ(CActionWorld::Current.Get(), &world);
  EXPECT_EQ(world.levelName, "start");
  EXPECT_TRUE(world.playing);
  EXPECT_FALSE(world.spawnsShown);
  EXPECT_FALSE(world.lightIconsShown);
  EXPECT_FALSE(world.GetTerrain().GetSplatBaking());
  ASSERT_EQ(CPlayingGameMode::Active.size(), 1u);
  EXPECT_EQ(CPlayingGameMode::Active.back(), playing);
  CCharacter* player = world.FindCharacter("player");
  ASSERT_EQ(player, playing->player);
  EXPECT_EQ(player->customName, "T");
  EXPECT_FLOAT_EQ(player->GetX(), 20.0f);
  EXPECT_FLOAT_EQ(player->GetY(), 14.0f);
  // The settings give the root with "\\" (as the old game did); the path the game builds uses "/" throughout.
  EXPECT_EQ(playing->savePath, root_.Path().string() + "/Data/saves/T/");
  EXPECT_TRUE(std::filesystem::is_directory(Path("Data/saves/T")));
  // Begin ran the scripts once: "main" has ticked; the start level names no script of its own.
  EXPECT_EQ(ActionVar("main_ran"), 1);
  EXPECT_EQ(ActionVar("level_ran"), 0);
  EXPECT_TRUE(playing->Screen().Contains(&playing->hud));
  EXPECT_TRUE(playing->Screen().Contains(&world.GetClock()));
  EXPECT_TRUE(msgbox::Recorded().empty());
}

// A start level whose file holds its first spawn point off the ground of the 64 x 48 level (which runs from
// 0 to 63 by 0 to 47: the last cells fall away), beyond a side or over a last cell: the player, of radius
// 1 (its .npc file names none), starts at the nearest place where its whole body stands on the ground.
TEST_F(PlayTest, APlayerWhoseSpawnPointLiesOffTheGroundStartsWithItsWholeBodyOnIt) {
  const struct {
    const char* side;
    float x, y;
    float startX, startY;
  } cases[] = {
      {"west", -1.2f, 20.0f, 1.0f, 20.0f},
      {"east", 65.2f, 20.0f, 62.0f, 20.0f},
      {"north", 30.0f, -0.5f, 30.0f, 1.0f},
      {"south", 30.0f, 49.9f, 30.0f, 46.0f},
      {"north-east", 70.0f, -3.0f, 62.0f, 1.0f},
      {"last cell east", 63.5f, 20.0f, 62.0f, 20.0f},
      {"last cell south-west", 0.4f, 47.5f, 1.0f, 46.0f},
      {"body over the south edge", 30.0f, 46.5f, 30.0f, 46.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    world_->NewLevel("start", 64, 48);
    world_->AddSpawn(c.x, c.y);
    ASSERT_TRUE(world_->SaveLevel(""));
    CActionWorld::Current = nullptr;
    ASSERT_TRUE(Start("T", true));
    ASSERT_NE(Playing(), nullptr);
    const CCharacter* player = Playing()->player;
    ASSERT_NE(player, nullptr);
    ASSERT_FLOAT_EQ(player->GetShapeSize(), 2.0f);
    EXPECT_NEAR(player->GetX(), c.startX, 1e-4f);
    EXPECT_NEAR(player->GetY(), c.startY, 1e-4f);
    EXPECT_NEAR(player->GetZ(), PlayWorld().GetTerrain().GetGroundHeight(player->GetX(), player->GetY()), 1e-5f);
    manager_->EndAllModes();
    manager_.reset();
  }
}

TEST_F(PlayTest, ANewGameWhoseLevelNamesAScriptQueuesItAfterMain) {
  world_->NewLevel("start", 64, 48);
  world_->levelScriptName = "levelscript";
  ASSERT_TRUE(world_->SaveLevel(""));
  ASSERT_TRUE(Start("T", true));
  EXPECT_EQ(ActionVar("main_ran"), 1);
  EXPECT_EQ(ActionVar("level_ran"), 1);
}

TEST_F(PlayTest, EscapeAnsweredNoKeepsTheGameRunningAndYesSavesItThenTheStartModePopsTheFrameAfter) {
  ASSERT_TRUE(Start("T", true));
  msgbox::PresetAnswers({MsgAnswer::No});
  ASSERT_TRUE(Step(true));
  ASSERT_NE(Playing(), nullptr);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  const RecordedMsgBox box = msgbox::Recorded()[0];
  EXPECT_EQ(box.caption, "Vell");
  EXPECT_EQ(box.text, "Are you sure you want to quit?");
  EXPECT_EQ(box.buttons, MsgButtons::YesNo);
  EXPECT_EQ(box.icon, MsgIcon::Question);
  EXPECT_FALSE(std::filesystem::exists(Path("Data/saves/T/lump.sav")));
  // Held down, Escape asks once.
  ASSERT_TRUE(Step(true));
  EXPECT_EQ(msgbox::Recorded().size(), 1u);
  ASSERT_TRUE(Step());

  msgbox::PresetAnswers({MsgAnswer::Yes});
  ASSERT_TRUE(Step(true));
  // The playing mode is gone and has saved; the start-level mode is the top for one more frame.
  EXPECT_EQ(Playing(), nullptr);
  EXPECT_NE(dynamic_cast<CStartLevelMode*>(manager_->Top()), nullptr);
  EXPECT_TRUE(CPlayingGameMode::Active.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("Data/saves/T/lump.sav")));
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("Data/saves/T/start.lvl")));
  ASSERT_TRUE(Step());
  EXPECT_TRUE(manager_->Empty());
  EXPECT_EQ(CActionWorld::Current.Get(), nullptr);
}

TEST_F(PlayTest, ALoadedGameRestoresThePlayerTheTimeAndTheIndicators) {
  ASSERT_TRUE(Start("T", true));
  CCharacter* player = PlayWorld().FindCharacter("player");
  player->SetPosition(30.0f, 20.0f);
  ASSERT_TRUE(RunScript("time_set(777);"));
  ASSERT_TRUE(RunScript("indicator_pos_make(\"spot\", 2, 8, 10, 11, 12, 65280, 0.5, 1, 24);"));
  ASSERT_TRUE(RunScript("indicator_char_make(\"who\", 1, 0, \"player\", 1, 255, 1, 0, 40);"));
  ASSERT_TRUE(Step());
  ASSERT_TRUE(Step());
  const CIndicatorManager& before = PlayWorld().GetIndicators();
  const float spotFade = const_cast<CIndicatorManager&>(before).Group(0).fade;
  Quit();
  ASSERT_TRUE(manager_->Empty());

  ASSERT_TRUE(Start("T", false));
  ASSERT_NE(Playing(), nullptr);
  CActionWorld& world = PlayWorld();
  player = world.FindCharacter("player");
  ASSERT_NE(player, nullptr);
  EXPECT_FLOAT_EQ(player->GetX(), 30.0f);
  EXPECT_FLOAT_EQ(player->GetY(), 20.0f);
  EXPECT_EQ(player->customName, "T");
  EXPECT_NEAR(EvalNumber("time_get()"), 777, 0.01);
  CIndicatorManager& indicators = world.GetIndicators();
  ASSERT_EQ(indicators.GroupCount(), 2);
  EXPECT_EQ(indicators.Group(0).name, "spot");
  EXPECT_EQ(indicators.Group(1).name, "who");
  // Saved one frame after it was read.
  EXPECT_NEAR(indicators.Group(0).fade, spotFade, 0.011f);
  EXPECT_FLOAT_EQ(indicators.Group(0).pulse, 8.0f);
  EXPECT_FLOAT_EQ(indicators.Group(0).colour.g, 1.0f);
  EXPECT_FLOAT_EQ(indicators.Group(0).colour.a, 0.5f);
  EXPECT_FALSE(indicators.Group(1).atPosition);
  EXPECT_EQ(indicators.Group(1).characterName, "player");
  EXPECT_TRUE(indicators.Group(1).healthTint);
  EXPECT_FALSE(indicators.Group(1).keepOnScreen);
}

// A conversation comes up while the player walks, and the game is left and saved with it waiting: loaded,
// the game shows the conversation as it stood and the marker over the player from its first frame, and the
// world stands still from there, the player where it stood, until the answer.
TEST_F(PlayTest, AGameSavedWhileAConversationWaitsLoadsWithItWaitingAndTheWorldHeldFromTheStart) {
  ASSERT_TRUE(Start("T", true));
  ASSERT_TRUE(RunScript("indicator_char_make(\"hero\", 0.2, 4, \"player\", 1, 255, 0.9, 1, 12);"));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(Step());  // the marker is in
  CPlaneVector at;
  ASSERT_NO_FATAL_FAILURE(LeaveWithAConversationWaiting(at));
  const float x = at.x, y = at.y;
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Are you sure you want to quit?"});

  ASSERT_TRUE(Start("T", false));
  CActionWorld& world = PlayWorld();
  const auto markerShown = [&] {
    CIndicatorManager& indicators = world.GetIndicators();
    return indicators.GroupCount() == 1 && indicators.Group(0).markers.size() == 1u &&
           indicators.Group(0).markers[0]->Alpha() > 0.8f;
  };
  EXPECT_TRUE(markerShown()) << "before the first frame";
  ASSERT_TRUE(world.IsEventOpen());
  EXPECT_EQ(world.GetConversationWindow().Event().CurrentText(), "Welcome.");
  ASSERT_EQ(world.GetConversationWindow().Entries().size(), 1u);
  CCharacter* player = world.FindCharacter("player");
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Step());
  EXPECT_TRUE(world.IsEventOpen());
  EXPECT_TRUE(markerShown()) << "while the conversation waits";
  EXPECT_EQ(player->GetX(), x);
  EXPECT_EQ(player->GetY(), y);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

// A conversation comes up while the player walks, and the game is left and saved with it waiting. Loaded
// and answered with no key held, it lets the world go on with the player standing where it was saved: the
// walk it was saved in ended with its key, let go while the conversation waited.
TEST_F(PlayTest, ALoadedConversationAnsweredWithNoKeyHeldLeavesThePlayerStandingWhereItWasSaved) {
  // Steered by the keys, as the game's own player is.
  Write("Data/characters/player.npc", "#attribute\n\"speed\";\n#base\n6;\n#attribute\n\"rot_speed\";\n#base\n1;\n" +
                                          std::string(playtest::kPlayerNpc) + "#control\n\"human\";\n");
  ASSERT_TRUE(Start("T", true));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Step());
  CPlaneVector at;
  ASSERT_NO_FATAL_FAILURE(LeaveWithAConversationWaiting(at));
  const float x = at.x, y = at.y;

  ASSERT_TRUE(Start("T", false));
  CActionWorld& world = PlayWorld();
  CCharacter* player = world.FindCharacter("player");
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(world.IsEventOpen());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Step());
  // "Thanks.", as a left button let go in the conversation takes it.
  CMouse click;
  click.OnButton(CMouse::kLeft, true);
  click.RollOver(0.0f);
  click.OnButton(CMouse::kLeft, false);
  world.GetConversationWindow().HandleMouse(click, 0.0f, 0.0f);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Step());
  EXPECT_FALSE(world.IsEventOpen());
  EXPECT_NEAR(player->GetX(), x, 0.01f);
  EXPECT_NEAR(player->GetY(), y, 0.01f);
}

// The save at the end fails (a file stands where its folder was); its box names the folder the game built
// with "/" throughout, though the settings give the root with "\\".
TEST_F(PlayTest, AFailedSaveNamesItsFileWithTheSystemsSeparator) {
  ASSERT_TRUE(Start("T", true));
  std::filesystem::remove_all(Path("Data/saves/T"));
  Write("Data/saves/T", "a file, not a folder");
  msgbox::ClearRecorded();
  Quit();
  const std::vector<std::string> boxes = {"Are you sure you want to quit?",
                                          "Could Not Create: " + root_.Path().string() + "/Data/saves/T/lump.sav"};
  EXPECT_EQ(TakeBoxTexts(), boxes);
  EXPECT_EQ(Read("Data/saves/T"), "a file, not a folder");
}

TEST_F(PlayTest, ASaveWithoutIndicatorsHoldsFourZeroBytesForThem) {
  ASSERT_TRUE(Start("T", true));
  ASSERT_TRUE(PlayWorld().SaveGame(Playing()->savePath, ""));
  std::ostringstream block;
  ASSERT_TRUE(PlayWorld().GetIndicators().Save(block));
  EXPECT_EQ(block.str(), std::string(4, '\0'));
}

// A new game empties only one of the game's own save folders; anything else fails Begin untouched.
TEST_F(PlayTest, ANewGameRefusesToEmptyAFolderThatIsNoSaveFolder) {
  Write("Data/keep.txt", "data");
  Write("Data/saves/keep.txt", "other save");
  std::filesystem::create_directories(Path("outside"));
  Write("outside/file.txt", "x");
  const auto before = worldtest::Snapshot(root_.Path());
  for (const std::string name : {"", ".", "..", "../..", "../../outside", "a/b"}) {
    msgbox::ClearRecorded();
    EXPECT_FALSE(Start(name, true)) << name;
    EXPECT_EQ(worldtest::Snapshot(root_.Path()), before) << name;
    EXPECT_TRUE(CPlayingGameMode::Active.empty() || !CPlayingGameMode::Active.back()->World().playing) << name;
  }
  // A real one goes with its old contents.
  Write("Data/saves/T/old.txt", "old");
  ASSERT_TRUE(Start("T", true));
  EXPECT_FALSE(std::filesystem::exists(Path("Data/saves/T/old.txt")));
}

TEST_F(PlayTest, ALoadedGameWithoutAPlayerOrWithoutASaveFailsBegin) {
  EXPECT_FALSE(Start("nothing", false));
  ASSERT_FALSE(msgbox::Recorded().empty());
  EXPECT_EQ(msgbox::Recorded().back().caption, "Game Loading Error!");

  // A save whose player comes back under another name: the loaded world has no "player" to name.
  ASSERT_TRUE(Start("T", true));
  Quit();
  Write("Data/characters/player.npc", std::string(playtest::kPlayerNpc).replace(std::string(playtest::kPlayerNpc).rfind("\"player\"") + 1, 6, "someone"));
  const std::string saved = Read("Data/saves/T/lump.sav");
  msgbox::ClearRecorded();
  EXPECT_FALSE(Start("T", false));
  // The failed game is not saved over the save on the way out.
  manager_->EndAllModes();
  EXPECT_EQ(Read("Data/saves/T/lump.sav"), saved);
}

TEST_F(PlayTest, AFailedGameLoadLeavesTheSaveAloneAtTheEnd) {
  ASSERT_TRUE(Start("T", true));
  Quit();
  ASSERT_TRUE(Start("T", false));
  // The save's level goes missing and the start level with it: the pending load fails half-way.
  std::filesystem::remove(Path("Data/saves/T/start.lvl"));
  std::filesystem::remove(Path("Data/levels/start.lvl"));
  const std::string saved = Read("Data/saves/T/lump.sav");
  ASSERT_TRUE(RunScript("game_load();"));
  ASSERT_TRUE(Step());
  EXPECT_TRUE(Playing()->IsWorldSpoiled());
  EXPECT_EQ(EvalNumber("game_save()"), 0);
  msgbox::ClearRecorded();
  Quit();
  EXPECT_EQ(Read("Data/saves/T/lump.sav"), saved);
}

TEST_F(PlayTest, AStartLevelThatDoesNotLoadFailsWithItsBox) {
  SetGlobalString("sp_start_level", "nosuch");
  EXPECT_FALSE(Start("T", true));
  ASSERT_FALSE(msgbox::Recorded().empty());
  const RecordedMsgBox box = msgbox::Recorded().back();
  EXPECT_EQ(box.caption, "Level Loading Errror!");
  EXPECT_EQ(box.text, "Failed Loading Starting Level: nosuch");
  EXPECT_EQ(Playing(), nullptr);
}

TEST_F(PlayTest, TheGameBuiltInsNameTheirProblems) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"teleport_player(\"start\", 1, 2);", "JAS teleport_player: No Playing Game Mode Specified."},
      {"repaint(\"start\", 1, 2);", "JAS repaint: No Playing Game Mode Specified."},
      {"game_save();", "JAS game_save: No Playing Game Mode Specified."},
      {"game_load();", "JAS game_load: No Playing Game Mode Specified."},
      {"game_quit();", "JAS game_quit: No Playing Game Mode Specified."},
      {"HUD_set_visible(1);", "JAS HUD_set_visible: No Playing Game Mode Specified."},
      {"game_save(1);", "JAS game_save: Requires 0 Args."},
      {"game_load(1);", "JAS game_load: Requires 0 Args."},
      {"game_quit(1);", "JAS game_quit: Requires 0 Args."},
      {"repaint(\"start\", 1);", "JAS repaint: Requires Exactly 3 Args."},
      {"teleport_player(1, 1, 2);", "JAS teleport_player: Arg 1 Must Be A String."},
      {"HUD_set_visible(\"x\");", "JAS HUD_set_visible: Arg 1 Must Be A Number."},
  };
  for (const auto& c : cases) {
    msgbox::ClearRecorded();
    RunScript(c.script);
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{c.message}) << c.script;
  }
  // With a game but no player, and with a game but no current world.
  ASSERT_TRUE(Start("T", true));
  PlayWorld().DeleteObject(PlayWorld().FindCharacter("player"));
  msgbox::ClearRecorded();
  RunScript("teleport_player(\"start\", 1, 2);");
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"JAS teleport_player: No Player Character Specified."});
  CActionWorld* world = CActionWorld::Current.Get();
  CActionWorld::Current = nullptr;
  msgbox::ClearRecorded();
  RunScript("game_save();");
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"JAS game_save: No Vell World Specified."});
  CActionWorld::Current = world;
}

TEST_F(PlayTest, GameSaveSavesOnlyWhileAGameIsPlayedAndGameLoadLoadsOnceAtTheNextUpdate) {
  ASSERT_TRUE(Start("T", true));
  EXPECT_EQ(EvalNumber("game_save()"), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("Data/saves/T/lump.sav")));
  PlayWorld().playing = false;
  EXPECT_EQ(EvalNumber("game_save()"), 0);
  PlayWorld().playing = true;

  CCharacter* player = PlayWorld().FindCharacter("player");
  player->SetPosition(40.0f, 30.0f);
  EXPECT_EQ(EvalNumber("game_load()"), 1);
  EXPECT_EQ(EvalNumber("game_load()"), 1);
  EXPECT_TRUE(Playing()->pendingLoad);
  // Not yet: the script's statement finishes in the old state.
  EXPECT_FLOAT_EQ(PlayWorld().FindCharacter("player")->GetX(), 40.0f);
  ASSERT_TRUE(Step());
  EXPECT_FALSE(Playing()->pendingLoad);
  int players = 0;
  for (int i = 0; i < PlayWorld().GetCharacterCount(); ++i) players += PlayWorld().GetCharacter(i)->name == "player";
  EXPECT_EQ(players, 1);
  EXPECT_FLOAT_EQ(PlayWorld().FindCharacter("player")->GetX(), 20.0f);
}

TEST_F(PlayTest, HudSetVisibleShowsForAnyNonZeroAndGameQuitPopsTheGame) {
  ASSERT_TRUE(Start("T", true));
  CHudStatusPanel& hud = Playing()->hud;
  const struct {
    const char* script;
    bool shown;
  } cases[] = {{"HUD_set_visible(0);", false}, {"HUD_set_visible(0.5);", true}, {"HUD_set_visible(0);", false},
               {"HUD_set_visible(-3);", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(RunScript(c.script));
    EXPECT_EQ(hud.shown, c.shown) << c.script;
  }
  manager_->RequestPush(new CGameMode());  // a pending mode that game_quit discards
  EXPECT_EQ(EvalNumber("game_quit()"), 1);
  EXPECT_EQ(manager_->PendingRequest(), CGameModeStack::kPop);
  EXPECT_EQ(manager_->PendingMode(), nullptr);
  ASSERT_TRUE(Step());
  EXPECT_EQ(Playing(), nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("Data/saves/T/lump.sav")));
}

TEST_F(PlayTest, TeleportToAnotherLevelIsServedAtTheNextWorldUpdateWithThePlayerThere) {
  ASSERT_TRUE(Start("T", true));
  CCharacter* player = PlayWorld().FindCharacter("player");
  // The same level only moves the player; collision stays on.
  ASSERT_EQ(EvalNumber("teleport_player(\"start\", 12, 9)"), 1);
  EXPECT_FLOAT_EQ(player->GetX(), 12.0f);
  EXPECT_FLOAT_EQ(player->GetY(), 9.0f);
  EXPECT_TRUE(player->Collides());
  EXPECT_TRUE(PlayWorld().pendingLevel.nextLevel.empty());

  ASSERT_EQ(EvalNumber("teleport_player(\"other\", 5, 6)"), 1);
  EXPECT_FALSE(player->Collides());
  EXPECT_EQ(PlayWorld().pendingLevel.nextLevel, "other");
  EXPECT_EQ(PlayWorld().levelName, "start");
  ASSERT_TRUE(Step());
  EXPECT_EQ(PlayWorld().levelName, "other");
  player = PlayWorld().FindCharacter("player");
  ASSERT_NE(player, nullptr);
  EXPECT_FLOAT_EQ(player->GetX(), 5.0f);
  EXPECT_FLOAT_EQ(player->GetY(), 6.0f);
  // The game was saved on the way, naming the level entered.
  EXPECT_EQ(Read("Data/saves/T/lump.sav").substr(0, 6), std::string("other\0", 6));

  // repaint always changes level, even to the level it is in.
  ASSERT_EQ(EvalNumber("repaint(\"other\", 3, 4)"), 1);
  EXPECT_EQ(PlayWorld().pendingLevel.nextLevel, "other");
  EXPECT_TRUE(PlayWorld().pendingLevel.newGame);
}

}  // namespace
