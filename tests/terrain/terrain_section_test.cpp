// The terrain section of the level body: its exact bytes, round trips, land types remapped by name, the
// values it cannot hold, and sections that are cut short or corrupt, which must leave the terrain as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <streambuf>

#include "platform/texture.h"
#include "render/scene.h"
#include "terrain/terrain_maps.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

using terraintest::SectionBytes;

// A failed save is recorded with EXPECT, which does not stop the test, so the caller still
// receives whatever bytes were written.
std::string Saved(const CTerrainMaps& terrain) {
  std::ostringstream out;
  EXPECT_TRUE(terrain.Save(out));
  return out.str();
}

// An istringstream can report its position and length, so this is the path on which Load can find
// out how many bytes are left. OneWayBuffer takes the other path.
bool LoadFrom(CTerrainMaps& terrain, const std::string& bytes) {
  std::istringstream in(bytes);
  return terrain.Load(in);
}

// A stream that cannot tell how many bytes are left (as a pipe cannot): readers must rely on their reads.
class OneWayBuffer : public std::streambuf {
 public:
  // Only the get area is set. The inherited seek functions report failure and the inherited
  // underflow reports end of file, so reading past the last byte fails while asking for the length
  // gives no answer.
  explicit OneWayBuffer(const std::string& bytes) : bytes_(bytes) {
    char* begin = bytes_.data();
    setg(begin, begin, begin + bytes_.size());
  }

 private:
  // The get pointers point into this copy, so it must not change or move while a stream reads from
  // the buffer.
  std::string bytes_;
};

// Spells bytes as text, so that a mismatch shows readable pairs: the byte e8 becomes "e8 ". The
// loop variable is unsigned because a negative char would index before the digit table.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

class TerrainSectionTest : public terraintest::TerrainDataTest {
 protected:
  void SetUp() override {
    TerrainDataTest::SetUp();
    WriteLandType("grass", "");
    WriteLandType("rock", "");
    // The list is worked from its end, so the last name gets index 0. Sample() and several
    // expected grids rely on these two positions.
    LoadLandTypes({"rock", "grass"});  // grass 0, rock 1
    // The files must exist before a section names them, since a missing one leaves an empty slot
    // and a box text, and several tests expect no box texts.
    for (const char* t : {"sky_01.tga", "water_ripple.tga", "water_sparkle.tga", "other_sky.tga"}) WriteTexture(t);
  }

  // A 3 x 2 section with both land types, a vertex without one, water and textures.
  static std::string Sample() {
    SectionBytes s;
    s.F32(123.5f).Str("sky_01.tga").Str("water_ripple.tga").Str("water_sparkle.tga");
    // The table count comes first, then an id and a name for each entry. The ids equal the
    // fixture's indices here, so the grid reads back as the same numbers.
    s.I16(2).I16(0).Str("grass").I16(1).Str("rock");
    s.I32(3).I32(2).F32(1.5f).F32(0.5f);
    // Each record is land id, ground, water, and columns run fastest: the second is vertex (1, 0)
    // with water 5, the fourth is (0, 1) with ground 32767. The fifth has negative heights, which
    // a save turns into 0.
    s.Vertex(0, 0, 0).Vertex(1, 100, 5).Vertex(-1, 2000, 0).Vertex(1, 32767, 32767).Vertex(0, -7, -3).Vertex(0, 9, 10);
    return s.str();
  }
};

// Pins the format to literal bytes, so a mistake made alike in Save and Load still shows. The
// strings are built with explicit lengths because a plain literal would end at its first zero
// byte. As examples, 1000 is stored as e8 03 and 10000 as 10 27, low byte first.
TEST_F(TerrainSectionTest, TheTwoByTwoExampleIsWrittenByteForByte) {
  // 290.0, three names, one table entry {0, "grass"}, 2 x 2 unit cells, grounds 0, 1000, 2000, 10000.
  const std::string golden = std::string("\x00\x00\x91\x43", 4) + "sky_01.tga" + '\0' + "water_ripple.tga" + '\0' +
                             "water_sparkle.tga" + '\0' + std::string("\x01\x00\x00\x00", 4) + "grass" + '\0' +
                             std::string("\x02\x00\x00\x00\x02\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x80\x3f", 16) +
                             std::string("\x00\x00\x00\x00\x00\x00"
                                         "\x00\x00\xe8\x03\x00\x00"
                                         "\x00\x00\xd0\x07\x00\x00"
                                         "\x00\x00\x10\x27\x00\x00",
                                         24);
  CTerrainMaps terrain;
  ASSERT_TRUE(LoadFrom(terrain, golden));
  // The second record belongs to column 1 of row 0, which shows that records go row by row.
  EXPECT_EQ(terrain.GetGroundAt(1, 0), 1000.0f);
  EXPECT_EQ(terrain.GetGroundAt(1, 1), 10000.0f);
  EXPECT_EQ(Hex(Saved(terrain)), Hex(golden));

  // The same grid made as a new level writes the same section but for its heights.
  CTerrainMaps made;
  made.Create(2, 2, 1.0f, 1.0f, CLandType::Find("grass"), 10000.0f, 290.0f);
  std::string flat = golden;
  // The last 24 bytes are four records of 6. Adding 2 skips a record's land id, so the replaced
  // pair is its ground: for v = 1 that is 16 bytes before the end. All four grounds become 10000,
  // as Create was given.
  for (std::size_t v = 0; v < 4; ++v) flat.replace(golden.size() - 24 + v * 6 + 2, 2, std::string("\x10\x27", 2));
  EXPECT_EQ(Hex(Saved(made)), Hex(flat));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
}

TEST_F(TerrainSectionTest, SaveLoadSaveGivesTheSameBytes) {
  CTerrainMaps first;
  ASSERT_TRUE(LoadFrom(first, Sample()));
  // The comparison starts from these bytes and not from Sample(), because the first save already
  // changes the record with -7 and -3 to zeros.
  const std::string bytes = Saved(first);
  // The stored values are what was read: negative heights are written as 0 (see the clamping test).
  CTerrainMaps second;
  ASSERT_TRUE(LoadFrom(second, bytes));
  EXPECT_EQ(Saved(second), bytes);
  EXPECT_EQ(second.GetMapValue(), 123.5f);
  EXPECT_EQ(second.GetCellWidth(), 1.5f);
  EXPECT_EQ(second.GetCellHeight(), 0.5f);
  EXPECT_EQ(second.GetSkyTexture(), first.GetSkyTexture());
  EXPECT_EQ(CTexture::GetName(second.GetWaterSparkleTexture()), Folder("textures") + "water_sparkle.tga");
  EXPECT_EQ(second.GetLandTypeGrid(), (std::vector<std::uint16_t>{0, 1, kNoLandType, 1, 0, 0}));
  EXPECT_EQ(second.GetWaterAt(1, 0), 5.0f);
  EXPECT_EQ(second.GetGroundAt(0, 1), 32767.0f);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
}

TEST_F(TerrainSectionTest, CellSizesSurviveAndTheStreamStopsAtTheSectionsEnd) {
  CTerrainMaps terrain;
  terrain.Create(3, 4, 1.0f, 2.0f, CLandType::Find("rock"), 10000.0f, 290.0f);
  // The extra text stands for whatever follows the section. Load must accept more bytes than it
  // needs and consume none of them, or the word read at the end would be damaged.
  std::istringstream in(Saved(terrain) + "next");
  CTerrainMaps back;
  ASSERT_TRUE(back.Load(in));
  EXPECT_EQ(back.GetCellWidth(), 1.0f);
  EXPECT_EQ(back.GetCellHeight(), 2.0f);
  EXPECT_EQ(back.GetCols(), 3);
  EXPECT_EQ(back.GetRows(), 4);
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "next");
}

// Fractions are dropped toward zero, then the result is held within 0 to 32767: 9999.7 gives 9999,
// 40000 gives 32767, and not-a-number gives 0. The limits matter because converting a float that
// does not fit an integer type is undefined in C++.
TEST_F(TerrainSectionTest, HeightsAreTruncatedAndClampedIntoTheirRecords) {
  const struct {
    float value;
    std::int16_t stored;
  } cases[] = {
      {9999.7f, 9999},   {0.9f, 0},        {-5.0f, 0},     {40000.0f, 32767},
      {32767.5f, 32767}, {1.0f, 1},        {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},  {-std::numeric_limits<float>::infinity(), 0},
  };
  for (const auto& c : cases) {
    CTerrainMaps terrain;
    terrain.Create(1, 1, 1.0f, 1.0f, CLandType::Find("grass"), c.value, 290.0f);
    const std::string bytes = Saved(terrain);
    // A 1 x 1 grid has a single record at the very end, and its last four bytes are ground and
    // then water, so the ground starts 4 bytes before the end.
    const std::int16_t ground = LoadLeS16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size() - 4);
    EXPECT_EQ(ground, c.stored) << c.value;
  }
}

TEST_F(TerrainSectionTest, LandTypesLoadedInTheOtherOrderMapBackByName) {
  CTerrainMaps terrain;
  ASSERT_TRUE(LoadFrom(terrain, Sample()));
  // The bytes must be taken while the land types are still loaded. After ClearAll the grid's
  // indices have no names to write.
  const std::string bytes = Saved(terrain);
  // Turns indices into names, so that two grids can be compared although the same type has a
  // different index in each. A vertex without a land type becomes "-".
  auto namesOf = [](const CTerrainMaps& t) {
    std::vector<std::string> names;
    for (std::uint16_t index : t.GetLandTypeGrid()) {
      const CLandType* type = CLandType::AtIndex(index);
      names.push_back(type ? type->name : "-");
    }
    return names;
  };
  const std::vector<std::string> expected{"grass", "rock", "-", "rock", "grass", "grass"};
  EXPECT_EQ(namesOf(terrain), expected);

  CLandType::ClearAll();
  LoadLandTypes({"grass", "rock"});  // now rock 0, grass 1
  CTerrainMaps back;
  ASSERT_TRUE(LoadFrom(back, bytes));
  EXPECT_EQ(namesOf(back), expected);
  // The same types as in Sample() under swapped indices: what was 0, 1, none, 1, 0, 0 is now 1, 0,
  // none, 0, 1, 1.
  EXPECT_EQ(back.GetLandTypeGrid(), (std::vector<std::uint16_t>{1, 0, kNoLandType, 0, 1, 1}));
  // Written again, the ids are the new positions: {0 rock, 1 grass}.
  const std::string again = Saved(back);
  // The length 15 is counted by hand as 2 + 5 for the rock entry and 2 + 6 for grass, each name
  // with its NUL. It is needed because the pattern holds zero bytes.
  EXPECT_NE(again.find(std::string("\x00\x00rock\0\x01\x00grass\0", 15)), std::string::npos);
}

TEST_F(TerrainSectionTest, AVertexWithoutALandTypeIsStoredAsMinusOneWithNoTableEntry) {
  CLandType::ClearAll();
  CTerrainMaps terrain;
  terrain.Create(2, 1, 1.0f, 1.0f, nullptr, 10000.0f, 290.0f);
  const std::string bytes = Saved(terrain);
  // Begins at the table count, here 0, so the comparison leaves out the map value and the three
  // texture names in front of it.
  const std::string tail = SectionBytes().I16(0).I32(2).I32(1).F32(1).F32(1).Vertex(-1, 10000, 0).Vertex(-1, 10000, 0).str();
  EXPECT_EQ(Hex(bytes.substr(bytes.size() - tail.size())), Hex(tail));
  CTerrainMaps back;
  ASSERT_TRUE(LoadFrom(back, bytes));
  EXPECT_EQ(back.GetLandTypeGrid(), std::vector<std::uint16_t>(2, kNoLandType));

  // A land type unloaded under the grid has no name to store either.
  LoadLandTypes({"grass"});
  back.Create(2, 1, 1.0f, 1.0f, CLandType::Find("grass"), 10000.0f, 290.0f);
  CLandType::ClearAll();
  // The size, heights and map value match the first terrain's, so equal bytes mean that the stale
  // index was written as -1 and got no table entry.
  EXPECT_EQ(Saved(back), bytes);
}

TEST_F(TerrainSectionTest, TextureNamesAreStoredBelowTheTextureFolder) {
  CTerrainMaps terrain;
  // No textures at all: three empty names, which read back as none.
  const std::string none = SectionBytes().F32(290).Str("").Str("").Str("").I16(0).I32(1).I32(1).F32(1).F32(1).Vertex(-1, 0, 0).str();
  ASSERT_TRUE(LoadFrom(terrain, none));
  EXPECT_EQ(terrain.GetSkyTexture(), nullptr);
  EXPECT_EQ(terrain.GetWaterRippleTexture(), nullptr);
  EXPECT_EQ(Saved(terrain), none);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});

  // A texture that does not lie below the current texture folder keeps its whole name.
  terrain.Create(1, 1, 1.0f, 1.0f, nullptr, 0.0f, 290.0f);
  const std::string oldFolder = Folder("textures");
  // The folder changes after Create has loaded the textures from the old one, so their paths no
  // longer begin with the current folder and cannot be shortened.
  terraintest::SetGlobalString("path_texture", Folder("elsewhere"));
  const std::string bytes = Saved(terrain);
  // Offset 4 skips the map value. The length is the folder plus 11: ten characters of "sky_01.tga"
  // and the NUL.
  EXPECT_EQ(bytes.substr(4, oldFolder.size() + 11), oldFolder + "sky_01.tga" + '\0');
  // A missing file leaves its slot empty and is written as "".
  terraintest::SetGlobalString("path_texture", oldFolder);
  const std::string missing = SectionBytes().F32(290).Str("nothing.tga").Str("").Str("other_sky.tga").I16(0).I32(1).I32(1).F32(1).F32(1).Vertex(-1, 0, 0).str();
  // A missing texture file does not make the load fail; only the slot stays empty. The two empty
  // or existing names beside it raise no report, hence the single one expected below.
  ASSERT_TRUE(LoadFrom(terrain, missing));
  EXPECT_EQ(terrain.GetSkyTexture(), nullptr);
  EXPECT_EQ(TakeBoxTexts().size(), 1u);  // the texture manager's report
  EXPECT_EQ(Saved(terrain), SectionBytes().F32(290).Str("").Str("").Str("other_sky.tga").I16(0).I32(1).I32(1).F32(1).F32(1).Vertex(-1, 0, 0).str());
}

// Load replaces the map's contents but not the state around it. The grid shrinks from 8 x 8 to 3 x
// 2 here, and still the draw window, the countdown, the attached reference and the scene must be
// the ones set before.
TEST_F(TerrainSectionTest, LoadLeavesTheWindowTheCountdownTheReferencesAndTheSceneAlone) {
  CTerrainMaps terrain;
  terrain.Create(8, 8, 1.0f, 1.0f, CLandType::Find("grass"), 10000.0f, 290.0f);
  terrain.SetDrawWindow(1, 2, 3, 4);
  terrain.Update(0.3f);
  CScene scene;
  terrain.AddToScene(&scene);
  CTerrainRef ref;
  terrain.Add(&ref);
  // Set to a value that Load does not produce, so that the 2 expected afterwards can only come
  // from Load restarting the ground's countdown.
  terrain.GetGround().renderCountdown = -1;
  ASSERT_TRUE(LoadFrom(terrain, Sample()));
  EXPECT_EQ(terrain.GetDrawWindow().x1, 3.0f);
  EXPECT_EQ(terrain.GetWaterCountdown(), -0.3f);
  EXPECT_EQ(ref.GetTerrain(), &terrain);
  EXPECT_EQ(terrain.GetGround().GetScene(), &scene);
  EXPECT_EQ(terrain.GetGround().renderCountdown, 2);
  EXPECT_EQ(terrain.GetVertexCount(), 6);
}

TEST_F(TerrainSectionTest, ASaveIntoAFailedStreamSaysSo) {
  CTerrainMaps terrain;
  terrain.Create(2, 2, 1.0f, 1.0f, CLandType::Find("grass"), 10000.0f, 290.0f);
  std::ostringstream out;
  // With the bad bit set every write fails, so Save must report the stream's state. Saved() cannot
  // be used here because it expects success.
  out.setstate(std::ios::badbit);
  EXPECT_FALSE(terrain.Save(out));
}

// Everything Load may change, to compare before and after a load that fails.
struct Snapshot {
  // The saved bytes cover the map value, the land types by name, the sizes and the stored heights.
  // They hold only the names of textures, so the pointers are kept as well to notice a slot that
  // changed to another object.
  explicit Snapshot(const CTerrainMaps& t)
      : bytes(Saved(t)), sky(t.GetSkyTexture()), ripple(t.GetWaterRippleTexture()), sparkle(t.GetWaterSparkleTexture()) {}
  bool operator==(const Snapshot&) const = default;
  std::string bytes;
  const CTexture* sky;
  const CTexture* ripple;
  const CTexture* sparkle;
};

TEST_F(TerrainSectionTest, ACorruptSectionFailsAndLeavesTheTerrainAsItWas) {
  // Joins a head (map value, texture names, table) to grid sizes and records, so that a case can
  // spoil one part and keep the others valid.
  auto with = [](const std::string& head, std::int32_t cols, std::int32_t rows, float cw, float ch,
                 const std::string& records) {
    return SectionBytes().Raw(head).I32(cols).I32(rows).F32(cw).F32(ch).Raw(records).str();
  };
  const std::string head = SectionBytes().F32(1).Str("sky_01.tga").Str("").Str("").I16(1).I16(0).Str("grass").str();
  const std::string four = SectionBytes().Vertex(0, 1, 1).Vertex(0, 2, 2).Vertex(0, 3, 3).Vertex(0, 4, 4).str();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The first entry must load, which shows that the shared parts are valid and that each other
  // case fails by its own fault. Some sizes are chosen to fool a simple product check: -1 x -4
  // gives 4, the number of records present, and 65536 x 65537 is 65536 when cut to 32 bits. A 3 x
  // 2 grid needs 36 bytes of records where 24 are present.
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"sane, for comparison", with(head, 2, 2, 1, 1, four)},
      {"huge grid", with(head, 100000, 100000, 1, 1, four)},
      {"grid beyond the cap", with(head, 2000, 2000, 1, 1, four)},
      {"grid at the cap, too few records", with(head, 1024, 1024, 1, 1, four)},
      {"sizes whose 32-bit product wraps", with(head, 65536, 65537, 1, 1, four)},
      {"negative columns", with(head, -2, 2, 1, 1, four)},
      {"both negative", with(head, -1, -4, 1, 1, four)},
      {"no rows", with(head, 4, 0, 1, 1, four)},
      {"more records than present", with(head, 3, 2, 1, 1, four)},
      {"zero cell width", with(head, 2, 2, 0, 1, four)},
      {"negative cell height", with(head, 2, 2, 1, -1, four)},
      {"not-a-number cell", with(head, 2, 2, nan, 1, four)},
      {"infinite cell", with(head, 2, 2, 1, inf, four)},
      {"unknown id", with(head, 2, 2, 1, 1, SectionBytes().Vertex(0, 1, 1).Vertex(5, 2, 2).Vertex(0, 3, 3).Vertex(0, 4, 4).str())},
      {"id -2", with(head, 2, 2, 1, 1, SectionBytes().Vertex(-2, 1, 1).Vertex(0, 2, 2).Vertex(0, 3, 3).Vertex(0, 4, 4).str())},
      {"ids without a table", with(SectionBytes().F32(1).Str("").Str("").Str("").I16(0).str(), 2, 2, 1, 1, four)},
      {"negative table count", with(SectionBytes().F32(1).Str("").Str("").Str("").I16(-1).str(), 2, 2, 1, 1, four)},
      {"land type not loaded", with(SectionBytes().F32(1).Str("").Str("").Str("").I16(1).I16(0).Str("lava").str(), 2, 2, 1, 1, four)},
      {"table longer than the stream", SectionBytes().F32(1).Str("").Str("").Str("").I16(30000).I16(0).Str("grass").str()},
      {"name without its NUL", SectionBytes().F32(1).Str("").Str("").Str("").I16(1).I16(0).Raw("grass").str()},
      {"texture name without its NUL", SectionBytes().F32(1).Str("").Raw("water").str()},
      {"texture name climbing out", with(SectionBytes().F32(1).Str("../sky.tga").Str("").Str("").I16(1).I16(0).Str("grass").str(), 2, 2, 1, 1, four)},
      {"absolute texture name", with(SectionBytes().F32(1).Str("").Str("/tmp/sky.tga").Str("").I16(1).I16(0).Str("grass").str(), 2, 2, 1, 1, four)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (bool seekable : {true, false}) {
      CTerrainMaps terrain;
      // The size and land type differ from those in the sections, so a load that fails after
      // storing part of its data would show in the snapshot.
      terrain.Create(4, 3, 1.0f, 1.0f, CLandType::Find("rock"), 10000.0f, 290.0f);
      const Snapshot before(terrain);
      bool loaded;
      if (seekable) {
        loaded = LoadFrom(terrain, c.bytes);
      } else {
        OneWayBuffer buffer(c.bytes);
        std::istream in(&buffer);
        loaded = terrain.Load(in);
      }
      // The address tells the sane case from the rest, so that case must stay first and the loop
      // must go on taking elements by reference.
      if (&c == &cases[0]) {
        EXPECT_TRUE(loaded);
        EXPECT_EQ(terrain.GetVertexCount(), 4);
      } else {
        EXPECT_FALSE(loaded) << (seekable ? "seekable" : "one-way");
        EXPECT_TRUE(Snapshot(terrain) == before) << (seekable ? "seekable" : "one-way");
      }
    }
  }
}

TEST_F(TerrainSectionTest, ASectionCutShortAtAnyByteFailsAndChangesNothing) {
  const std::string whole = Sample();
  // Stops one short of the full length, because the whole section is valid. Length 0 is the empty
  // stream, and the cuts fall inside numbers and names as well as between them.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    for (bool seekable : {true, false}) {
      CTerrainMaps terrain;
      // The grid, cell width, land type and ground of 777 all differ from what Sample() would
      // bring at the start of its grid, so even a partly applied section changes the snapshot.
      terrain.Create(2, 5, 2.0f, 1.0f, CLandType::Find("grass"), 777.0f, 290.0f);
      const Snapshot before(terrain);
      const std::string cut = whole.substr(0, length);
      bool loaded;
      if (seekable) {
        loaded = LoadFrom(terrain, cut);
      } else {
        OneWayBuffer buffer(cut);
        std::istream in(&buffer);
        loaded = terrain.Load(in);
      }
      // ASSERT ends the test at the first bad length, since one fault would otherwise be reported
      // again for many cuts.
      ASSERT_FALSE(loaded) << length << (seekable ? " seekable" : " one-way");
      ASSERT_TRUE(Snapshot(terrain) == before) << length;
    }
  }
}

}  // namespace
