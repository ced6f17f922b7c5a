// Save games: nothing is written unless the save can be whole, a failed writer keeps the old files, and
// damaged or hostile save files fail before they touch the level.
#include <cstring>

#include "characters/character.h"
#include "effects/floating_text.h"
#include "platform/binary_stream.h"
#include "runtime/action_state.h"
#include "tests/support/size_limited_child.h"
#include "tests/world/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using worldtest::Snapshot;
using worldtest::WorldTest;

class SaveGameTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeLevel("meadow");
    ASSERT_TRUE(world_->SaveLevel(""));
    // An earlier save in the slot.
    Write("Data/saves/slot/lump.sav", std::string("meadow\0\0\0\x80\x42", 11));
    Write("Data/saves/slot/meadow.lvl", "the level as it was left");
  }
  // A game being played, with a player read from its own plain .npc: what a save needs.
  void PlayWithAPlayer() {
    fs::create_directories(Path("Data/characters"));
    SetGlobalString("path_character", "Data/characters/");
    Write("Data/characters/player.npc", "#general\n*name = \"player\";\n");
    CCharacter* player = world_->MakeCharacter(0);
    player->stats.warnOnCreate = false;
    ASSERT_TRUE(player->LoadNpc("player"));
    world_->playing = true;
  }
  // lump.sav bytes: a level name with its NUL, then what follows.
  static std::string Lump(const std::string& name, const std::string& rest = "") {
    return name + std::string(1, '\0') + rest;
  }
};

TEST_F(SaveGameTest, NothingIsWrittenWhileNoGameIsPlayed) {
  const auto before = Snapshot(root_.Path());
  EXPECT_FALSE(world_->playing);
  EXPECT_FALSE(world_->SaveGame("Data/saves/fresh/", ""));
  EXPECT_FALSE(world_->SaveGame("Data/saves/slot/", ""));
  EXPECT_EQ(Snapshot(root_.Path()), before);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(SaveGameTest, WithoutAWholePlayerRecordTheOldSaveStaysByteForByte) {
  world_->playing = true;
  const auto before = Snapshot(root_.Path());
  EXPECT_FALSE(world_->SaveGame("Data/saves/slot/", ""));  // no player at all
  EXPECT_FALSE(world_->SaveGame("Data/saves/slot/", "cave"));
  EXPECT_EQ(Snapshot(root_.Path()), before);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(SaveGameTest, ALevelSaveThatFailsWhileWritingKeepsTheOldFile) {
  const std::string old = Read("Data/levels/meadow.lvl");
  world_->NewLevel("meadow", 64, 64);  // a level file far larger than the old one
  const auto before = Snapshot(root_.Path());
  EXPECT_TRUE(ChildEndedWith(
      RunWithFileSizeLimit(static_cast<rlim_t>(old.size()) + 64, [&] { return world_->SaveLevel(""); }), 1));
  EXPECT_EQ(Read("Data/levels/meadow.lvl"), old);
  EXPECT_EQ(Snapshot(root_.Path()), before);  // and no temporary left beside it
  // Without the limit the same save goes through.
  EXPECT_TRUE(world_->SaveLevel(""));
  EXPECT_NE(Read("Data/levels/meadow.lvl"), old);
}

TEST_F(SaveGameTest, DamagedAndHostileSavesFailBeforeTheLevelIsTouched) {
  world_->levelScriptName = "meadow_main";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut inside the name", "mead"},
      {"climbing name", Lump("../meadow")},
      {"absolute name", Lump("/meadow")},
      {"name with a folder", Lump("saves/meadow")},
      {"empty name", Lump("")},
      {"unknown level", Lump("nowhere")},
  };
  const std::vector<CSpawnPoint> spawns = world_->GetSpawns();
  for (const auto& c : cases) {
    Write("Data/saves/bad/lump.sav", c.bytes);
    Write("meadow.lvl", Read("Data/levels/meadow.lvl"));  // where "../meadow" from the save folder's parent leads
    const auto before = Snapshot(root_.Path());
    EXPECT_FALSE(world_->LoadGame("Data/saves/bad/")) << c.what;
    EXPECT_EQ(world_->levelName, "meadow") << c.what;
    EXPECT_EQ(world_->GetSpawns(), spawns) << c.what;
    EXPECT_TRUE(ActionScripts::State().pendingKills.empty()) << c.what;
    EXPECT_EQ(Snapshot(root_.Path()), before) << c.what;
  }
  EXPECT_FALSE(world_->LoadGame("Data/saves/missing/"));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(SaveGameTest, ASaveWithoutAReadablePlayerLoadsItsLevelAndStopsThere) {
  std::string rest;
  rest.append("\0\0\x70\x43", 4);  // 240 minutes
  rest.append("player record");
  Write("Data/saves/slot/lump.sav", Lump("meadow", rest));
  fs::remove(Path("Data/saves/slot/meadow.lvl"));  // the level then comes from the level folder
  CActionWorld other(nullptr);
  EXPECT_FALSE(other.LoadGame("Data/saves/slot/"));
  EXPECT_EQ(other.levelName, "meadow");
  EXPECT_EQ(other.GetClock().time, 240.0f);
  EXPECT_EQ(other.GetCharacterCount(), 0);
}

// Particles made, moved and aged: a game saved with them loads with each of its kind where it stood, as it
// moved, turned and faded, in the loading world's scene. A kind whose file is gone since is reported once
// and its particles are left out; the rest load.
TEST_F(SaveGameTest, TheParticlesComeBackAsTheyStoodAndAKindGoneSinceIsReportedOnce) {
  ASSERT_NO_FATAL_FAILURE(PlayWithAPlayer());
  Write("Data/particles/glow.jas", "*width = 0.5;\n*height = 0.25;\n*random_rotation = 1;\n*random_scale_factor = 2;\n"
                                   "*min_life = 2;\n*max_life = 3;\n*fade_in_time = 1;\n*fade_out_time = 1;\n*texture = \"sky_01.tga\";\n");
  Write("Data/particles/spark.jas",
        "*width = 0.1;\n*height = 0.1;\n*min_life = 4;\n*max_life = 4;\n*texture = \"sky_01.tga\";\n");
  for (const char* kind : {"glow", "spark", "glow", "spark"}) {
    CParticle* particle = world_->MakeParticles(kind).GetParticle();
    ASSERT_NE(particle, nullptr);
    const float n = static_cast<float>(world_->GetParticles().ParticleCount());
    particle->position = CVector3D(n, 2 * n, 0.5f);
    particle->velocity = CVector3D(0.25f, -n, 1);
    particle->spin = n;
  }
  world_->GetParticles().UpdateParticles(0.4f);
  ASSERT_TRUE(world_->SaveGame("Data/saves/slot/", ""));
  msgbox::ClearRecorded();

  CActionWorld other(nullptr);
  ASSERT_TRUE(other.LoadGame("Data/saves/slot/"));
  const CParticleManager& saved = world_->GetParticles();
  const CParticleManager& loaded = other.GetParticles();
  ASSERT_EQ(loaded.ParticleCount(), saved.ParticleCount());
  for (int i = 0; i < loaded.ParticleCount(); ++i) {
    const CParticle& a = *saved.GetParticle(i);
    const CParticle& b = *loaded.GetParticle(i);
    EXPECT_EQ(b.GetDesc()->GetName(), a.GetDesc()->GetName()) << i;
    EXPECT_EQ(b.position, a.position) << i;
    EXPECT_EQ(b.velocity, a.velocity) << i;
    EXPECT_FLOAT_EQ(b.angle, a.angle) << i;
    EXPECT_EQ(b.spin, a.spin) << i;
    EXPECT_EQ(b.halfWidth, a.halfWidth) << i;
    EXPECT_EQ(b.halfHeight, a.halfHeight) << i;
    EXPECT_EQ(b.life, a.life) << i;
    EXPECT_EQ(b.fadeInLeft, a.fadeInLeft) << i;
    EXPECT_EQ(b.diffuse, a.diffuse) << i;
    EXPECT_EQ(b.GetScene(), &other.GetScene()) << i;
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());

  fs::remove(Path("Data/particles/spark.jas"));
  CActionWorld third(nullptr);
  ASSERT_TRUE(third.LoadGame("Data/saves/slot/"));
  EXPECT_EQ(third.GetParticles().ParticleCount(), 2);
  EXPECT_EQ(RecordedBoxTexts().size(), 1u);
}

// The labels a game showed come back with it, each with the time it had left.
TEST_F(SaveGameTest, TheFloatingTextsComeBackAsTheyStood) {
  ASSERT_NO_FATAL_FAILURE(PlayWithAPlayer());
  world_->GetFloatingTexts().Add("Good morning!", CVector3D(32, 29, 2.5f), CVector3D(0, 0, 0.25f), 28,
                                 CColorRGBA{1, 0.85f, 0.4f, 1}, 6, 1, 2, true);
  world_->GetFloatingTexts().Update(0.5f);
  ASSERT_TRUE(world_->SaveGame("Data/saves/slot/", ""));

  CActionWorld other(nullptr);
  ASSERT_TRUE(other.LoadGame("Data/saves/slot/"));
  ASSERT_EQ(other.GetFloatingTexts().TextCount(), 1);
  const CFloatingText& saved = world_->GetFloatingTexts().Texts().front();
  const CFloatingText& loaded = other.GetFloatingTexts().Texts().front();
  EXPECT_EQ(loaded.text, "Good morning!");
  EXPECT_EQ(loaded.position, saved.position);
  EXPECT_EQ(loaded.remaining, saved.remaining);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// The player's hand comes back where it stood and as it bore, before any update moves it: a game held by a
// conversation from its first frame shows it there. A hand block cut short, holding what is no number, or
// standing out of reach of the ground (it would stay off the screen for good) fails the load, and the hand
// stays as it was.
TEST_F(SaveGameTest, ThePlayersHandComesBackWhereItStood) {
  ASSERT_NO_FATAL_FAILURE(PlayWithAPlayer());
  CGrasperModel& hand = world_->FindCharacter("player")->model.grasperModel;
  hand.position = CVector3D(12.5f, 7.25f, 3.5f);
  hand.aimPoint = CVector3D(12.5f, 7.25f, 3.5f);
  hand.facing = CVector3D(0.6f, 0.0f, 0.8f);
  hand.lean = -20.0f;
  hand.reach = 0.5f;
  ASSERT_TRUE(world_->SaveGame("Data/saves/slot/", ""));
  const std::string lump = Read("Data/saves/slot/lump.sav");

  CActionWorld other(nullptr);
  ASSERT_TRUE(other.LoadGame("Data/saves/slot/"));
  CGrasperModel& loaded = other.FindCharacter("player")->model.grasperModel;
  EXPECT_EQ(loaded.position, hand.position);
  EXPECT_EQ(loaded.aimPoint, hand.aimPoint);
  EXPECT_EQ(loaded.facing, hand.facing);
  EXPECT_EQ(loaded.lean, hand.lean);
  EXPECT_EQ(loaded.reach, hand.reach);
  float drawn[16];
  loaded.CalcMatrix(drawn);
  EXPECT_EQ(CVector3D(drawn[12], drawn[13], drawn[14]), hand.position);

  std::string notANumber = lump;
  notANumber.replace(notANumber.size() - 4, 4, std::string("\x00\x00\xC0\x7F", 4));
  // The hand's heights: the z of its place (its third float) and of its aim point (its sixth).
  const auto withHeights = [&lump](float place, float aim) {
    std::string bytes = lump;
    const std::size_t hand = bytes.size() - 44;
    std::memcpy(bytes.data() + hand + 8, &place, 4);
    std::memcpy(bytes.data() + hand + 20, &aim, 4);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"cut short", lump.substr(0, lump.size() - 6)},
               {"not a number", notANumber},
               {"far above the ground", withHeights(1e30f, 1e30f)},
               {"aimed far below the ground", withHeights(3.5f, -1e30f)},
               {"placed 101 units over the ground", withHeights(101.0f, 3.5f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Data/saves/slot/lump.sav", c.bytes);
    CActionWorld third(nullptr);
    EXPECT_FALSE(third.LoadGame("Data/saves/slot/"));
    const CCharacter* player = third.FindCharacter("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->model.grasperModel.position, CVector3D());
  }
  // Within reach of the ground, however high, it is the hand as saved.
  Write("Data/saves/slot/lump.sav", withHeights(99.0f, -99.0f));
  CActionWorld fourth(nullptr);
  ASSERT_TRUE(fourth.LoadGame("Data/saves/slot/"));
  EXPECT_EQ(fourth.FindCharacter("player")->model.grasperModel.position.z, 99.0f);
}

// A saved game that fails to read tells the terminal, once, what it was reading, at which byte of lump.sav,
// and what stood there (a value read is named, and the file's end is called so); the caller's box names
// only the game.
TEST_F(SaveGameTest, AFailedReadSaysWhereItStoppedAndWhatStoodThere) {
  ASSERT_NO_FATAL_FAILURE(PlayWithAPlayer());
  ASSERT_TRUE(world_->SaveGame("Data/saves/slot/", ""));
  const std::string good = Read("Data/saves/slot/lump.sav");
  // Its end: the level script's flag, no particles, no floating texts, no conversation waiting, and the
  // player's hand (eleven floats); n counts the bytes before the hand.
  constexpr std::size_t kHand = 44;
  ASSERT_GT(good.size(), 10u + kHand);
  const std::size_t n = good.size() - kHand;
  ASSERT_EQ(good.substr(n - 10, 10), std::string(10, '\0'));
  const std::string at = "Saved game Data/saves/bad/lump.sav: reading stopped at ";
  auto with = [&](std::size_t keep, const std::string& end) { return good.substr(0, keep) + end; };
  const struct {
    const char* what;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"cut inside the level's name", "mead", at + "the level's name at byte 0: the file ends."},
      {"a level that is not there", Lump("nowhere"),
       at + "the level's name at byte 0: the level nowhere could not be read."},
      {"cut inside the time of day", Lump("meadow", std::string(2, '\0')),
       at + "the time of day at byte 7: the file ends."},
      {"cut before the level script's flag", with(n - 10, ""),
       at + "the level script's flag at byte " + std::to_string(n - 10) + ": the file ends."},
      {"cut inside the particles' count", with(n - 7, ""),
       at + "the particles at byte " + std::to_string(n - 9) + "."},
      {"cut before the conversation's flag", with(n - 1, ""),
       at + "the conversation's flag at byte " + std::to_string(n - 1) + ": the file ends."},
      {"a conversation's flag of 7", with(n - 1, "\x07"),
       at + "the conversation's flag at byte " + std::to_string(n - 1) + ": 7 where 0, 1 or 2 belongs."},
      {"a conversation's flag of 255", with(n - 1, "\xFF"),
       at + "the conversation's flag at byte " + std::to_string(n - 1) + ": 255 where 0, 1 or 2 belongs."},
      {"a conversation flagged but not there", with(n - 1, "\x01"),
       at + "the conversation at byte " + std::to_string(n) + "."},
  };
  Write("Data/saves/bad/meadow.lvl", Read("Data/saves/slot/meadow.lvl"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Data/saves/bad/lump.sav", c.bytes);
    CActionWorld other(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(other.LoadGame("Data/saves/bad/"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line + "\n");
  }
  // Whole, it loads without a word.
  Write("Data/saves/bad/lump.sav", good);
  CActionWorld other(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(other.LoadGame("Data/saves/bad/"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

}  // namespace
