// The world's update: level changes (and which folders a new game may empty), dialogue events holding the
// world still, the ambient by the clock, the profiling figures and the graphics switches.
#include <filesystem>

#include "characters/character.h"
#include "runtime/vell_event.h"
#include "tests/world/world_frame_fixture.h"
#include "world/time_of_day.h"

namespace {

using worldtest::Snapshot;
using worldtest::WorldFrameTest;
namespace fs = std::filesystem;

bool HasActionVar(const std::string& name) { return ActionScripts::ActionVars().GetType(name) != 0; }

TEST_F(WorldFrameTest, ANewGameEmptiesItsSaveFolderResetsTheScriptsQueuesMainAndWritesNoSave) {
  Write("Data/saves/slot/lump.sav", "old game");
  Write("Data/saves/slot/sub/start.lvl", "old level");
  Write("Data/saves/other/lump.sav", "another game");
  Write("Data/scripts/main.gus", "#sequence \"s\";\n# avar(\"main_ran\", 1);\n# wait(100);\n");
  const auto others = Snapshot(Path("Data/saves/other"));
  ASSERT_TRUE(runtime_test::RunScript("avar(\"before\", 1);"));
  world_->pendingLevel = {"next", SaveFolderOf("slot"), true};

  Frame();
  EXPECT_EQ(world_->levelName, "next");
  EXPECT_EQ(world_->GetSpawns().size(), 2u);
  EXPECT_TRUE(fs::is_directory(Path("Data/saves/slot")));
  EXPECT_TRUE(fs::is_empty(Path("Data/saves/slot")));
  EXPECT_EQ(Snapshot(Path("Data/saves/other")), others);
  EXPECT_FALSE(HasActionVar("before"));
  EXPECT_EQ(world_->GetCharacterCount(), 0);
  // The request is served once: name and folder cleared, the flag left as it was.
  EXPECT_EQ(world_->pendingLevel.nextLevel, "");
  EXPECT_EQ(world_->pendingLevel.saveFolder, "");
  EXPECT_TRUE(world_->pendingLevel.newGame);

  ActionScripts::Update(0.05f);
  EXPECT_TRUE(HasActionVar("main_ran"));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(WorldFrameTest, ALevelChangeWithoutAPlayerLoadsTheLevelAndMakesNone) {
  Write("Data/saves/slot/keep.txt", "kept");
  world_->playing = true;
  // A character that is not the player and a "player" whose record cannot be written (it carries items):
  // none is carried over, and no game is saved. A player whose .npc file does not read goes over as made.
  world_->MakeCharacter(3)->name = "bob";
  const struct {
    const char* what;
    const char* name;
    bool carrying;
    int carried;
  } cases[] = {{"no player", "bob", false, 0},
               {"a player that cannot be saved", "player", true, 0},
               {"a player without its definition", "player", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world_->NewLevel("start", 8, 6);
    CCharacter* made = world_->MakeCharacter(1);
    made->name = c.name;
    if (c.carrying) made->inventory.emplace_back();
    world_->pendingLevel = {"next", SaveFolderOf("slot"), false};
    ASSERT_TRUE(runtime_test::RunScript("avar(\"kept\", 1);"));
    Frame();
    EXPECT_EQ(world_->levelName, "next");
    ASSERT_EQ(world_->GetCharacterCount(), c.carried);
    if (c.carried == 0)
      EXPECT_EQ(Snapshot(Path("Data/saves/slot")), (std::map<std::string, std::string>{{"keep.txt", "kept"}}));
    else
      EXPECT_EQ(world_->GetCharacter(0)->name, "player");
    EXPECT_TRUE(HasActionVar("kept"));
  }
}

// The player goes over into the next level with what it had; the game is saved into its folder first,
// with the level being left and the next level's name.
TEST_F(WorldFrameTest, ALevelChangeCarriesThePlayerAndSavesTheGameOnTheWay) {
  SetGlobalString("path_character", "Data/characters/");
  Write("Data/characters/hero.npc", "#general\n*name = \"player\";\n");
  Write("Data/saves/slot/keep.txt", "kept");
  world_->playing = true;
  world_->NewLevel("start", 8, 6);
  CCharacter* player = world_->MakeCharacter(0);
  player->stats.warnOnCreate = false;
  ASSERT_TRUE(player->LoadNpc("hero"));
  player->stats.Get("health").SetBase(50);
  player->stats.Get("exp").SetBase(7);
  player->damage = 20;
  world_->pendingLevel = {"next", SaveFolderOf("slot"), false};
  Frame();
  EXPECT_EQ(world_->levelName, "next");
  ASSERT_EQ(world_->GetCharacterCount(), 1);
  CCharacter* carried = world_->FindCharacter("player");
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->npcName, "hero");
  EXPECT_EQ(carried->damage, 20);
  EXPECT_EQ(carried->stats.Get("exp").GetValue(), 7);
  EXPECT_TRUE(fs::is_regular_file(Path("Data/saves/slot/lump.sav")));
  EXPECT_TRUE(fs::is_regular_file(Path("Data/saves/slot/start.lvl")));
  EXPECT_EQ(Read("Data/saves/slot/lump.sav").substr(0, 5), std::string("next\0", 5));
}

// A new game empties a saved game's own folder and nothing else, whatever the save folder says.
TEST_F(WorldFrameTest, ANewGameEmptiesOnlyAFolderDirectlyInsideTheSaveFolder) {
  // A folder outside the game's root.
  const fs::path elsewhere = root_.Path().string() + "_elsewhere";
  fs::remove_all(elsewhere);
  fs::create_directories(elsewhere / "x");
  std::ofstream(elsewhere / "x" / "file") << "outside";
  Write("Data/saves/slot/lump.sav", "old game");
  Write("Data/saves/README", "a plain file");
  Write("Data/levels/keep.txt", "a level folder file");
  fs::create_directory_symlink(Path("Data/levels"), Path("Data/saves/link"));
  const std::string root = root_.Path().string() + "\\";
  const struct {
    const char* what;
    std::string folder;
  } refused[] = {
      {"empty save name", SaveFolderOf("")},
      {"dot", SaveFolderOf(".")},
      {"dot dot", SaveFolderOf("..")},
      {"absolute name", SaveFolderOf(elsewhere.string() + "/x")},
      {"a folder outside the game", elsewhere.string() + "/x/"},
      {"a sibling of the save folder", SaveFolderOf("../levels")},
      {"the save folder itself", root + "Data/saves/"},
      {"the save folder without a separator", root + "Data/saves"},
      {"the game's root", root},
      {"a plain file", SaveFolderOf("README")},
      {"a link to another folder", SaveFolderOf("link")},
      {"a folder below a save", SaveFolderOf("slot/sub")},
      {"relative to the working folder", "Data/saves/slot/"},
  };
  const auto before = Snapshot(root_.Path());
  const auto outside = Snapshot(elsewhere);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    world_->NewLevel("start", 8, 6);
    world_->pendingLevel = {"next", c.folder, true};
    Frame();
    // The level change itself goes on.
    EXPECT_EQ(world_->levelName, "next");
    EXPECT_EQ(Snapshot(root_.Path()), before);
    EXPECT_EQ(Snapshot(elsewhere), outside);
  }

  // A saved game's own folder loses its contents and nothing else, in any letter case.
  world_->pendingLevel = {"next", root + "data\\SAVES\\slot\\", true};
  Frame();
  auto expected = before;
  expected.erase("Data/saves/slot/lump.sav");
  EXPECT_EQ(Snapshot(root_.Path()), expected);
  // A new save name makes its folder.
  world_->pendingLevel = {"next", SaveFolderOf("fresh"), true};
  Frame();
  EXPECT_TRUE(fs::is_directory(Path("Data/saves/fresh")));
  fs::remove_all(elsewhere);
}

TEST_F(WorldFrameTest, OnlyTheLastEventQueuedInAFrameStarts) {
  ASSERT_TRUE(runtime_test::RunScript(
      "run_event(\"#prompt \\\"a\\\";\\n#text \\\"First.\\\";\\n#response\\n#text \\\"Ok.\\\";\\n\");"
      "run_event(\"#prompt \\\"b\\\";\\n#text \\\"Second.\\\";\\n#response\\n#text \\\"Ok.\\\";\\n\");"));
  Frame();
  ASSERT_TRUE(world_->IsEventOpen());
  EXPECT_EQ(world_->GetConversationWindow().Event().CurrentText(), "Second.");
  EXPECT_EQ(world_->pendingEvent.text, "");
}

TEST_F(WorldFrameTest, WhileADialogueIsOpenTheWorldStandsStill) {
  Write("Data/particles/glow.jas", "*min_life = 10; *max_life = 10;\n");
  CParticleRef glow = world_->MakeParticles("glow");
  CParticle* particle = glow.GetParticle();
  ASSERT_NE(particle, nullptr);
  particle->velocity = CVector3D(1, 0, 0);
  msgbox::ClearRecorded();

  world_->QueueEvent(worldtest::kGreeting, false);
  Frame();
  ASSERT_TRUE(world_->IsEventOpen());
  EXPECT_EQ(ActionScripts::GetTimeScale(), 0.0f);
  for (const char* name : worldtest::kProfiledParts) SetFigure(name, -1.0f);
  const CVector3D held = particle->position;
  for (int i = 0; i < 5; ++i) Frame();
  for (const char* name : worldtest::kProfiledParts) EXPECT_EQ(Figure(name), -1.0f) << name;
  EXPECT_EQ(particle->position.x, held.x);
  EXPECT_EQ(ActionScripts::GetTimeScale(), 0.0f);

  // The release that chooses the response ends the event; the window is still open after that frame...
  ChooseFirstResponse();
  EXPECT_TRUE(world_->GetConversationWindow().Event().IsEnded());
  EXPECT_TRUE(world_->IsEventOpen());
  EXPECT_EQ(particle->position.x, held.x);
  // ...and goes first thing in the next, which moves the world again.
  Frame();
  EXPECT_FALSE(world_->IsEventOpen());
  EXPECT_EQ(ActionScripts::GetTimeScale(), 1.0f);
  EXPECT_GT(particle->position.x, held.x);
  for (const char* name : worldtest::kProfiledParts) EXPECT_GE(Figure(name), 0.0f) << name;
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(WorldFrameTest, TheClockDrivesTheAmbientOnlyWhilePlaying) {
  world_->ambientColour = CColorRGBA{1, 0, 0, 1};
  world_->sunWeight = 0.5f;
  world_->GetClock().time = 720;
  CLightManager& lights = world_->GetScene().GetLightManager();
  lights.SetAmbient(CColorRGBA{0.1f, 0.2f, 0.3f, 1}, 0);
  world_->playing = false;
  Frame();
  const CColorRGBA editing = lights.GetAmbient();
  EXPECT_FLOAT_EQ(editing.r, 0.1f);
  EXPECT_FLOAT_EQ(editing.b, 0.3f);

  world_->playing = true;
  Frame();
  const CColorRGBA playing = lights.GetAmbient();
  const CColorRGBA expected = BlendWithDay(world_->ambientColour, 0.5f, DayColour(720));
  EXPECT_FLOAT_EQ(playing.r, expected.r);
  EXPECT_FLOAT_EQ(playing.g, expected.g);
  EXPECT_FLOAT_EQ(playing.b, expected.b);
}

TEST_F(WorldFrameTest, TheGraphicsSwitchesReachTheSceneOnTheNextFrame) {
  CScene& scene = world_->GetScene();
  bool* flags[] = {&scene.outlines, &scene.shadows, &scene.highlights};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(worldtest::kGraphicsSwitches[i]);
    SetSwitch(worldtest::kGraphicsSwitches[i], 0);
    EXPECT_TRUE(*flags[i]);
    Frame();
    EXPECT_FALSE(*flags[i]);
    SetSwitch(worldtest::kGraphicsSwitches[i], 7);
    Frame();
    EXPECT_TRUE(*flags[i]);
  }
}

// The Options screen's World Particles switch: off, the world makes no particle, and those alive go on the
// next frame (a handle on one is empty then); on again, particles are made again.
TEST_F(WorldFrameTest, TheWorldParticlesSwitchedOffAreNotMadeAndGo) {
  Write("Data/particles/glow.jas", "*min_life = 10; *max_life = 10; *texture = \"sky_01.tga\";\n");
  const CParticleRef alive = world_->MakeParticles("glow");
  ASSERT_NE(alive.GetParticle(), nullptr);
  SetSwitch("gfx_world_particles", 0);
  EXPECT_NE(alive.GetParticle(), nullptr) << "the switch is read by the next frame";
  Frame();
  EXPECT_EQ(alive.GetParticle(), nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_EQ(world_->MakeParticles("glow").GetParticle(), nullptr);
    EXPECT_EQ(world_->GetParticles().ParticleCount(), 0);
    Frame();
  }
  SetSwitch("gfx_world_particles", 1);
  Frame();
  EXPECT_NE(world_->MakeParticles("glow").GetParticle(), nullptr);
  EXPECT_EQ(world_->GetParticles().ParticleCount(), 1);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// A missing switch or figure keeps what it had; the store says so once per name.
TEST_F(WorldFrameTest, AMissingSwitchOrFigureIsLeftAsItWas) {
  CScene& scene = world_->GetScene();
  Frame();
  ASSERT_TRUE(scene.shadows);
  msgbox::ClearRecorded();
  JasGlobalStore.Remove("gfx_shadows");
  JasGlobalStore.Remove("part_time");
  msgbox::ResetOnceKeys();
  SetFigure("maps_time", -1.0f);
  Frame();
  Frame();
  EXPECT_TRUE(scene.shadows);
  EXPECT_GE(Figure("maps_time"), 0.0f);
  EXPECT_EQ(RecordedBoxTexts(), (std::vector<std::string>{"part_time does not exist or is of the incorrect type.",
                                                          "gfx_shadows does not exist or is of the incorrect type."}));
  msgbox::ResetOnceKeys();
}

}  // namespace
