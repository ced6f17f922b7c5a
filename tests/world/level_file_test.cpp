// Level files: what a new level stores, byte-identical round trips, the missing-resource report, the
// folder fallback, required resources, and damaged or hostile files that must fail cleanly.
#include <cstring>

#include "platform/binary_stream.h"
#include "platform/byte_order.h"
#include "runtime/action_state.h"
#include "tests/world/level_object_classes.h"
#include "tests/world/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using worldtest::Snapshot;
using worldtest::WorldTest;

std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
  return LoadLeS32(reinterpret_cast<const std::uint8_t*>(bytes.data() + offset));
}

class LevelFileTest : public WorldTest {
 protected:
  // The meadow level: two spawn points, ambient light on, two things of the test class.
  void MakeMeadow() {
    MakeLevel("meadow");
    world_->levelScriptName = "meadow_main";
    for (float value : {1.5f, -2.0f}) {
      auto* thing = dynamic_cast<leveltest::CThing*>(world_->CreateObject(leveltest::kThingGuid));
      ASSERT_NE(thing, nullptr);
      thing->value = value;
    }
    Write("Data/models/thing.dam", "");
  }
  // The bytes read as a level file: the read fails and the terminal says so in that one line.
  void ExpectTheReadStops(const std::string& bytes, const std::string& line) {
    Write("Data/levels/bad.lvl", bytes);
    CActionWorld other(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(other.LoadLevel("bad", ""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
  }
};

TEST_F(LevelFileTest, ANewLevelStoresVersionPlayersAndTheSixKinds) {
  MakeLevel("meadow");
  const std::string bytes = LevelBytes();
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(Int32At(bytes, 0), 4);
  EXPECT_EQ(Int32At(bytes, 4), 2);
  EXPECT_EQ(Int32At(bytes, 8), 16);
  std::istringstream in(bytes.substr(12));
  CResourceList stored;
  ASSERT_TRUE(stored.Read(in));
  CResourceList expected;
  InitResourceKinds(expected);
  for (const char* texture : worldtest::kTerrainTextures) expected.Add("texture", texture);
  expected.Add("landtype", "grass");
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(world_->GetRequiredResourceList(), expected);
  // The body follows: names, then the terrain.
  std::string name, script;
  ASSERT_TRUE(ReadCString(in, name) && ReadCString(in, script));
  EXPECT_EQ(name, "meadow");
  EXPECT_EQ(script, "");
  // It ends with two spawn points, the ambient flag, red, green, blue, the sun weight and the end mark.
  const std::string tail = bytes.substr(bytes.size() - 4 - 16 - 1 - 16 - 1);
  std::istringstream end(tail);
  std::int32_t spawns = 0;
  float values[8];
  ASSERT_TRUE(ReadLeS32(end, spawns));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(ReadLeFloat(end, values[i]));
  EXPECT_EQ(spawns, 2);
  EXPECT_EQ((std::vector<float>(values, values + 4)), (std::vector<float>{1.5f, 2.5f, 6.0f, 4.0f}));
  EXPECT_EQ(end.get(), '1');
  for (int i = 4; i < 8; ++i) ASSERT_TRUE(ReadLeFloat(end, values[i]));
  EXPECT_EQ((std::vector<float>(values + 4, values + 8)), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
  EXPECT_EQ(end.get(), 0);
  EXPECT_EQ(end.peek(), std::char_traits<char>::eof());
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(LevelFileTest, LoadThenSaveGivesIdenticalBytes) {
  MakeMeadow();
  const std::string saved = LevelBytes();
  CActionWorld other(nullptr);
  ASSERT_TRUE(other.LoadLevel("meadow", ""));
  EXPECT_EQ(other.levelName, "meadow");
  EXPECT_EQ(other.levelScriptName, "meadow_main");
  EXPECT_EQ(other.GetSpawns(), world_->GetSpawns());
  EXPECT_EQ(other.sunWeight, 0.5f);
  EXPECT_EQ(other.ambientColour, (CColorRGBA{0.25f, 0.5f, 0.75f, 0.5f}));
  ASSERT_EQ(other.GetLevelObjectCount(), 2);
  EXPECT_EQ(dynamic_cast<leveltest::CThing*>(other.GetLevelObject(1))->value, -2.0f);
  EXPECT_TRUE(other.GetScene().GetLightManager().IsAmbientEnabled());
  // No folder given: the level script is not queued, the old one would be killed.
  EXPECT_TRUE(ActionScripts::State().pendingLoads.empty());

  world_.reset();
  ASSERT_TRUE(other.SaveLevel(""));
  EXPECT_EQ(Read("Data/levels/meadow.lvl"), saved);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(LevelFileTest, ALevelWithoutAmbientLightLeavesTheColourAlone) {
  MakeLevel("dark");
  world_->GetScene().GetLightManager().SetAmbientEnabled(false);
  const std::string bytes = LevelBytes();
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("0\0", 2));
  CActionWorld other(nullptr);
  other.ambientColour = CColorRGBA{0.1f, 0.2f, 0.3f, 0.4f};
  other.sunWeight = 0.7f;
  ASSERT_TRUE(other.LoadLevel("dark", ""));
  EXPECT_FALSE(other.GetScene().GetLightManager().IsAmbientEnabled());
  EXPECT_EQ(other.ambientColour, (CColorRGBA{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(other.sunWeight, 0.7f);
}

TEST_F(LevelFileTest, AMissingResourceIsNamedAndTheLevelKept) {
  MakeLevel("meadow");
  ASSERT_TRUE(world_->SaveLevel(""));
  fs::remove(Path("Data/textures/water_ripple.tga"));
  ResetResourceCatalogueForTests();
  CActionWorld other(nullptr);
  other.NewLevel("before", 4, 4);
  other.AddSpawn(1, 1);
  EXPECT_FALSE(other.LoadLevel("meadow", ""));
  const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "LevelIO Error");
  EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
  EXPECT_EQ(boxes[0].text,
            "The level\n  meadow\ncould not be opened because you are missing the following resources:\n"
            "\ntexture resources:\nwater_ripple.tga\n");
  EXPECT_EQ(other.levelName, "before");
  EXPECT_EQ(other.GetSpawns().size(), 1u);
  EXPECT_EQ(other.GetTerrain().GetCols(), 4);
}

// A damaged level's required names: the box and the terminal show every byte that is no text as an
// escape (the box would drop them: "w\xE1ll" read "wll"), and well-formed text as it is.
TEST_F(LevelFileTest, AMissingResourceNameThatHoldsBytesThatAreNoTextIsShownWithEscapes) {
  MakeLevel("damaged");
  const std::string saved = LevelBytes();
  CResourceList required;
  InitResourceKinds(required);
  for (const char* texture : worldtest::kTerrainTextures) required.Add("texture", texture);
  required.Add("landtype", "grass");
  required.Add("texture", "w\xE1ll.tga");
  required.Add("texture", "fl\x01or\nstone.tga");
  required.Add("sound", "caf\xC3\xA9.wav");
  std::ostringstream file;
  file << saved.substr(0, 12);
  ASSERT_TRUE(required.Write(file));
  file << BodyBytes();
  Write("Data/levels/damaged.lvl", file.str());
  CActionWorld other(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(other.LoadLevel("damaged", ""));
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  const std::string shown =
      "The level\n  damaged\ncould not be opened because you are missing the following resources:\n"
      "\nsound resources:\ncaf\xC3\xA9.wav\n\ntexture resources:\nw\\xE1ll.tga\nfl\\x01or\\x0Astone.tga\n";
  const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "LevelIO Error");
  EXPECT_EQ(boxes[0].text, shown);
  EXPECT_EQ(terminal, "LevelIO Error: " + shown + "\n");
  // What is stored is not changed: the names are looked up as the file holds them.
  std::istringstream in(file.str().substr(12));
  CResourceList read;
  ASSERT_TRUE(read.Read(in));
  EXPECT_EQ(read, required);
}

TEST_F(LevelFileTest, ASaveFolderWithoutTheLevelFallsBackToTheLevelFolder) {
  MakeMeadow();
  ASSERT_TRUE(world_->SaveLevel(""));
  world_->sunWeight = 0.25f;
  fs::create_directories(Path("Data/saves/slot"));
  ASSERT_TRUE(world_->SaveLevel("Data/saves/slot/"));
  fs::create_directories(Path("Data/saves/empty"));

  CActionWorld other(nullptr);
  other.levelScriptName = "previous";
  ASSERT_TRUE(other.LoadLevel("meadow", "Data/saves/empty/"));
  EXPECT_EQ(other.sunWeight, 0.5f);  // the level folder's copy
  EXPECT_EQ(ActionScripts::State().pendingKills, std::vector<std::string>{"previous"});
  EXPECT_EQ(ActionScripts::State().pendingLoads, std::vector<std::string>{"meadow_main"});
  ASSERT_TRUE(other.LoadLevel("meadow", "Data/saves/slot/"));
  EXPECT_EQ(other.sunWeight, 0.25f);  // the save folder's copy comes first
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(LevelFileTest, TheBodyAloneKeepsItsStoredName) {
  MakeMeadow();
  const std::string body = BodyBytes();
  CActionWorld other(nullptr);
  std::istringstream in(body);
  ASSERT_TRUE(other.ReadLevelBody(in));
  EXPECT_EQ(other.levelName, "meadow");
  EXPECT_EQ(other.GetLevelObjectCount(), 2);
  std::ostringstream again;
  ASSERT_TRUE(other.WriteLevelBody(again));
  EXPECT_EQ(again.str(), body);
}

TEST_F(LevelFileTest, RequiredResourcesFollowLandTypesAndLevelObjects) {
  Write("Data/land_types/dirt.jas", "*textures = {\"dirt_splat.tga\"};\n*footstep_sounds = {\"step.wav\"};\n");
  WriteTexture("dirt_splat.tga");
  CLandType::Request("dirt");
  CLandType::LoadRequested(nullptr);
  world_->NewLevel("x", 4, 4);  // grass, the first land type listed
  world_->CreateObject(leveltest::kThingGuid);
  CResourceList list;
  ASSERT_TRUE(world_->GetRequiredResources(list));
  EXPECT_EQ(list.Describe(","), ",texture resources:,sky_01.tga,water_ripple.tga,water_sparkle.tga,"
                                ",landtype resources:,grass,,model resources:,thing,");
  // A land type named in the list pulls in its own files.
  list.Add("landtype", "dirt");
  ASSERT_TRUE(world_->ExpandRequiredResources(list));
  EXPECT_EQ(*list.GetKind("texture"), (std::vector<std::string>{"sky_01.tga", "water_ripple.tga",
                                                                "water_sparkle.tga", "dirt_splat.tga"}));
  list.Add("landtype", "unknown");
  EXPECT_FALSE(world_->ExpandRequiredResources(list));
  list.Add("obstacle", "unknown");
  EXPECT_FALSE(world_->ExpandRequiredResources(list));
}

TEST_F(LevelFileTest, VerticesWithoutALandTypeAreSkippedWhenGathering) {
  CLandType::ClearAll();
  world_->NewLevel("bare", 4, 4);
  ASSERT_EQ(world_->GetTerrain().GetLandTypeAt(1, 1), -1);
  CResourceList list;
  InitResourceKinds(list);
  EXPECT_TRUE(world_->GetRequiredResources(list));
  EXPECT_TRUE(list.GetKind("landtype")->empty());
}

TEST_F(LevelFileTest, AMissingTerrainTextureFailsTheGatheringButNotTheSave) {
  world_.reset();
  for (const char* name : worldtest::kTerrainTextures) ReleaseTexture((std::string("Data/textures/") + name).c_str());
  fs::remove(Path("Data/textures/sky_01.tga"));
  world_ = std::make_unique<CActionWorld>(nullptr);
  world_->NewLevel("skyless", 4, 4);
  ASSERT_EQ(world_->GetTerrain().GetSkyTexture(), nullptr);
  msgbox::ClearRecorded();
  EXPECT_TRUE(world_->SaveLevel(""));
  const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Saving Error");
  EXPECT_EQ(boxes[0].text, "Error Getting Required Resources.");
  EXPECT_TRUE(fs::exists(Path("Data/levels/skyless.lvl")));
}

// Every cut of a level file and a table of damaged ones fail without a crash, a box or a file touched, and
// leave a world that still saves.
TEST_F(LevelFileTest, DamagedLevelsFailCleanly) {
  MakeMeadow();
  const std::string good = LevelBytes();
  const std::size_t header = good.size() - BodyBytes().size();
  // Offsets of the body's counts, found from the end: ambient 18, spawns 4 + 16 before it, things before those.
  const std::size_t spawnCount = good.size() - 18 - 20;
  const std::size_t objectCount = spawnCount - 2 * (16 + 4) - 4;
  const std::size_t characterCount = objectCount - 4;
  const std::size_t obstacleCount = characterCount - 4;
  ASSERT_EQ(Int32At(good, spawnCount), 2);
  ASSERT_EQ(Int32At(good, objectCount), 2);
  ASSERT_EQ(Int32At(good, characterCount), 0);
  ASSERT_EQ(Int32At(good, obstacleCount), 0);
  auto patched = [&](std::size_t offset, std::int32_t value) {
    std::string bytes = good;
    StoreLe32(reinterpret_cast<std::uint8_t*>(bytes.data() + offset), static_cast<std::uint32_t>(value));
    return bytes;
  };
  std::string unknownGuid = good;
  unknownGuid[objectCount + 4] ^= 0x55;
  std::string endMark = good;
  endMark.back() = 1;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"negative obstacle count", patched(obstacleCount, -1)},
      {"one obstacle", patched(obstacleCount, 1)},
      {"huge obstacle count", patched(obstacleCount, 0x7FFFFFFF)},
      {"one character", patched(characterCount, 1)},
      {"negative character count", patched(characterCount, -5)},
      {"huge level-object count", patched(objectCount, 0x40000000)},
      {"negative spawn count", patched(spawnCount, -1)},
      {"huge spawn count", patched(spawnCount, 0x10000000)},
      {"unknown class", unknownGuid},
      {"end mark not 0", endMark},
      {"negative kind count", patched(12, static_cast<std::int32_t>(0xFFFF0000u | 0xFFFF))},
  };
  const auto before = Snapshot(root_.Path());
  auto check = [&](const std::string& what, const std::string& bytes) {
    Write("Data/levels/bad.lvl", bytes);
    CActionWorld other(nullptr);
    EXPECT_FALSE(other.LoadLevel("bad", "")) << what;
    EXPECT_NE(other.levelName, "bad") << what;
    EXPECT_LE(other.GetCharacterCount(), 0) << what;
    std::ostringstream out;
    other.WriteLevelBody(out);
  };
  for (const auto& c : cases) check(c.what, c.bytes);
  for (std::size_t cut = 0; cut < good.size(); ++cut) check("cut at " + std::to_string(cut), good.substr(0, cut));
  EXPECT_TRUE(RecordedBoxTexts().empty());
  fs::remove(Path("Data/levels/bad.lvl"));
  EXPECT_EQ(Snapshot(root_.Path()), before);
  EXPECT_GT(header, 12u);
}

// A level that fails to read tells the terminal, once, which section and which count or item stopped it,
// at which byte, and what stood there (a value read is named, and the file's end is called so), so that a
// person can find the fault (the caller's box names only the level).
TEST_F(LevelFileTest, AFailedReadSaysWhereItStopped) {
  MakeMeadow();
  const std::string good = LevelBytes();
  const std::size_t spawnCount = good.size() - 18 - 20;
  const std::size_t objectCount = spawnCount - 2 * (16 + 4) - 4;
  const std::size_t obstacleCount = objectCount - 8;
  const std::size_t secondThing = objectCount + 4 + 20;
  std::string huge = good;
  StoreLe32(reinterpret_cast<std::uint8_t*>(huge.data() + obstacleCount), 0x7FFFFFFF);
  std::string unknownGuid = good;
  unknownGuid[secondThing] ^= 0x55;
  const std::string at = "Level Data/levels/bad.lvl: reading stopped at ";
  const struct {
    const char* what;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"cut inside the version", good.substr(0, 2), at + "the version at byte 0: the file ends."},
      {"cut inside the obstacle count", good.substr(0, obstacleCount + 3),
       at + "the obstacle count at byte " + std::to_string(obstacleCount) + ": the file ends."},
      {"an obstacle count beyond the file", huge,
       at + "the obstacle count at byte " + std::to_string(obstacleCount) +
           ": 2147483647 is more than the bytes left hold."},
      {"cut inside the second thing's value", good.substr(0, secondThing + 18),
       at + "level object 2 of 2 at byte " + std::to_string(secondThing) + "."},
      {"cut inside the second thing's class", good.substr(0, secondThing + 10),
       at + "the level object count at byte " + std::to_string(objectCount) + ": 2 is more than the bytes left hold."},
      {"an unknown class", unknownGuid,
       at + "level object 2 of 2 at byte " + std::to_string(secondThing) + ": no class has its class identifier."},
      {"cut before the end mark", good.substr(0, good.size() - 1),
       at + "the end mark at byte " + std::to_string(good.size() - 1) + ": the file ends."},
      {"an end mark of 7", good.substr(0, good.size() - 1) + "\x07",
       at + "the end mark at byte " + std::to_string(good.size() - 1) + ": 7 where 0 belongs."},
      {"an end mark of 255", good.substr(0, good.size() - 1) + "\xFF",
       at + "the end mark at byte " + std::to_string(good.size() - 1) + ": 255 where 0 belongs."},
      {"an end mark of '0'", good.substr(0, good.size() - 1) + "0",
       at + "the end mark at byte " + std::to_string(good.size() - 1) + ": 48 where 0 belongs."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTheReadStops(c.bytes, c.line);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// Inside the terrain the terminal names the field or the vertex where reading stopped, at its byte, and
// what stood there: a level cut short in its vertices names the first vertex it does not hold whole.
TEST_F(LevelFileTest, AFailedReadInTheTerrainSaysWhereItStopped) {
  MakeMeadow();
  const std::string good = LevelBytes();
  // The terrain follows the level's and its script's names: the map-wide value, three texture names, the
  // land type table (one entry, grass), the grid size, the cell size and an 8 x 6 grid of vertices.
  const std::string names("meadow\0meadow_main\0", 19);
  ASSERT_NE(good.find(names), std::string::npos);
  const std::size_t terrain = good.find(names) + names.size();
  std::size_t sky = terrain + 4, table = sky;
  for (int i = 0; i < 3; ++i) table = good.find('\0', table) + 1;
  const std::size_t entry = table + 2, grid = entry + 2 + 6, cells = grid + 8, vertices = cells + 8;
  ASSERT_EQ(good.substr(entry + 2, 6), std::string("grass\0", 6));
  const auto with = [&good](std::size_t at, const std::string& bytes) {
    std::string damaged = good;
    damaged.replace(at, bytes.size(), bytes);
    return damaged;
  };
  const std::string at = "Level Data/levels/bad.lvl: reading stopped at ";
  const auto byte = [](std::size_t offset) { return " at byte " + std::to_string(offset); };
  const struct {
    const char* what;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"cut in the middle of the 30th vertex", good.substr(0, vertices + 6 * 29 + 3),
       at + "the terrain's vertex 30 of 48" + byte(vertices + 6 * 29) + ": the file ends."},
      {"cut right after the 12th vertex", good.substr(0, vertices + 6 * 12),
       at + "the terrain's vertex 13 of 48" + byte(vertices + 6 * 12) + ": the file ends."},
      {"cut inside the map-wide value", good.substr(0, terrain + 2),
       at + "the terrain's map-wide value" + byte(terrain) + ": the file ends."},
      {"cut inside the water sparkle texture's name", good.substr(0, table - 3),
       at + "the terrain's water sparkle texture" + byte(good.rfind('\0', table - 2) + 1) + ": the file ends."},
      {"a sky texture above the texture folder", with(sky, "/"),
       at + "the terrain's sky texture" + byte(sky) + ": \"/ky_01.tga\", which is no name below the texture folder."},
      {"a land type that is not loaded", with(entry + 2, "grasz"),
       at + "the terrain's land type 1 of 1" + byte(entry) + ": \"grasz\", which is no land type loaded."},
      {"a grid with no columns", with(grid, std::string(4, '\0')),
       at + "the terrain's grid size" + byte(grid) + ": 0 x 6 vertices, which no level holds."},
      {"a cell of no width", with(cells, std::string(4, '\0')),
       at + "the terrain's cell size" + byte(cells) + ": 0 x 1, which is no cell size."},
      {"a vertex whose land type the table does not name", with(vertices + 6 * 3, std::string("\x05\0", 2)),
       at + "the terrain's vertex 4 of 48" + byte(vertices + 6 * 3) + ": land type 5, which the land type table does not name."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTheReadStops(c.bytes, c.line);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// A level body read in part (a damaged file, or a read given up for the game's quit) leaves a world that
// is no level: its bytes are not made (for a level file, nor so for a saved game), over the file it came
// from or any other, until a level is read whole or a new one made.
TEST_F(LevelFileTest, ALevelReadInPartIsNotWritten) {
  MakeMeadow();
  const std::string good = LevelBytes();
  const std::size_t spawnCount = good.size() - 18 - 20;
  const std::size_t objectCount = spawnCount - 2 * (16 + 4) - 4;
  // The second thing's class unknown: the read stops with the first thing made and the second missing.
  std::string damaged = good;
  damaged[objectCount + 4 + 20] ^= 0x55;
  Write("Data/levels/bad.lvl", damaged);
  EXPECT_FALSE(world_->LoadLevel("bad", ""));
  EXPECT_FALSE(world_->IsLevelWhole());
  // The body names the level "meadow": its file is the one a save would write over.
  EXPECT_FALSE(world_->SaveLevel(""));
  EXPECT_EQ(Read("Data/levels/meadow.lvl"), good);
  EXPECT_EQ(Read("Data/levels/bad.lvl"), damaged);

  ASSERT_TRUE(world_->LoadLevel("meadow", ""));
  EXPECT_TRUE(world_->IsLevelWhole());
  EXPECT_EQ(LevelBytes(), good);
  EXPECT_FALSE(world_->LoadLevel("bad", ""));
  MakeLevel("fresh");
  EXPECT_TRUE(world_->IsLevelWhole());
  EXPECT_TRUE(world_->SaveLevel(""));
}

TEST_F(LevelFileTest, OnlyBareLevelNamesAreOpenedOrWritten) {
  MakeLevel("meadow");
  const std::string bytes = LevelBytes();
  // Copies a hostile name could reach if it were used as a path.
  Write("x.lvl", bytes);
  Write("Data/x.lvl", bytes);
  Write("Data/levels/sub/x.lvl", bytes);
  const auto before = Snapshot(root_.Path());
  const std::string names[] = {"../x", "../../x", "/x", "sub/x", "sub\\x", "", std::string("x\0y", 3),
                               (root_.Path() / "x").string()};
  for (const std::string& name : names) {
    CActionWorld other(nullptr);
    EXPECT_FALSE(other.LoadLevel(name, "")) << name;
    other.NewLevel("x", 4, 4);
    other.levelName = name;
    EXPECT_FALSE(other.SaveLevel("")) << name;
  }
  EXPECT_EQ(Snapshot(root_.Path()), before);
}

}  // namespace
