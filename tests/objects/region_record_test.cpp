// The region's record in level files: its bytes, cut and hostile records, the source names a level may
// give, and whole levels with regions written, read and written again.
#include <cstring>

#include "platform/binary_stream.h"
#include "platform/readable_text.h"
#include "tests/objects/region_fixture.h"

namespace regiontest {
namespace {

// Checks the bytes a region writes into a level file and what it accepts when reading them back.
// Record builds the expected layout by hand, LoadInto feeds bytes to the region and RecordOf takes
// them from it, so reading and writing are each held against a layout that does not come from the
// region's code. A record carries only the name of its region file, so a load also reads that file
// and fails when the file does. The last tests send several regions through the world's level
// writer and reader.
const char kEnterExitForRecords[] =
    "#char_enter \"\";\n#action region_note(\"enter\");\n#char_exit \"\";\n#action region_note(\"exit\");\n";

std::string RecordOf(CRegion& region) {
  std::ostringstream out;
  EXPECT_TRUE(region.Save(out));
  return out.str();
}

// A record of the vertices (flags 0) and the name.
std::string Record(const std::vector<CVector2D>& vertices, bool physical, const std::string& name,
                   const std::vector<char>& flags = {}) {
  // The layout is a 16-bit little-endian count, two single bytes, 9 bytes for each vertex (two
  // floats and a flag) and the name with its closing 0 byte.
  std::ostringstream out;
  WriteLeU16(out, static_cast<std::uint16_t>(vertices.size()));
  out.put(0);
  out.put(physical ? 1 : 0);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    WriteLeFloat(out, vertices[i].x);
    WriteLeFloat(out, vertices[i].y);
    // Vertices beyond the end of the given flags get 0.
    out.put(i < flags.size() ? flags[i] : 0);
  }
  WriteCString(out, name);
  return out.str();
}

bool LoadInto(CRegion& region, const std::string& bytes) {
  std::istringstream in(bytes);
  return region.Load(in);
}

TEST_F(RegionTest, AnEmptyRecordIsFiveBytesAndLoadsWithoutAFile) {
  CRegion region;
  // Two bytes of count, the two single bytes and the 0 byte of an empty name make five.
  EXPECT_EQ(RecordOf(region), std::string(5, '\0'));
  CRegion loaded;
  EXPECT_TRUE(LoadInto(loaded, std::string(5, '\0')));
  EXPECT_TRUE(loaded.closed);
  EXPECT_TRUE(loaded.vertices.empty());
  // An empty name opens no file, so no box about a missing one appears.
  EXPECT_TRUE(RecordedBoxTexts().empty());
  // A record that ends where the name would begin reads an empty name.
  CRegion shorter;
  EXPECT_TRUE(LoadInto(shorter, std::string(4, '\0')));
}

TEST_F(RegionTest, TheRecordHoldsVerticesFlagsPhysicalAndName) {
  Write("Data/regions/sub/gate.drd", kEnterExitForRecords);
  const std::vector<CVector2D> outline = {{1, 2}, {5, 2}, {5, 6.5f}};
  const std::string bytes = Record(outline, true, "sub/gate", {1, 0, 1});
  CRegion region;
  ASSERT_TRUE(LoadInto(region, bytes));
  EXPECT_EQ(region.vertices, outline);
  EXPECT_EQ(region.selected, (std::vector<char>{1, 0, 1}));
  // The record holds no such count; it follows from the flags 1, 0, 1.
  EXPECT_EQ(region.selectedCount, 2);
  EXPECT_TRUE(region.IsPhysical());
  EXPECT_EQ(region.GetShape()->GetRigidBody()->GetMass(), 1e11f);
  EXPECT_EQ(region.sourceName, "sub/gate");
  // Enter and exit both carry the empty name and so share one trigger.
  EXPECT_EQ(region.charTriggers.size(), 1u);
  // The last vertex is the shape's reference point.
  EXPECT_EQ(region.GetX(), 5.0f);
  EXPECT_EQ(region.GetY(), 6.5f);
  EXPECT_TRUE(region.ContainsPoint(4.5f, 3));
  EXPECT_EQ(RecordOf(region), bytes);
  // The name "sub/gate" takes 8 bytes and its 0 byte, so the whole is 4 + 27 + 9 = 40.
  EXPECT_EQ(bytes.size(), 4u + 3 * 9 + 9);
}

TEST_F(RegionTest, FewerThanThreeVerticesKeepThePlaceholderFarOutside) {
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    std::vector<CVector2D> outline;
    for (int i = 0; i < n; ++i) outline.push_back({8.0f + static_cast<float>(i), 8.0f});
    CRegion region;
    ASSERT_TRUE(LoadInto(region, Record(outline, false, "")));
    const CAttachedPolygon* shape = region.GetPolygon();
    ASSERT_NE(shape, nullptr);
    // The shape exists even without an outline, so callers get no null pointer, but it lies where
    // no character of a level comes near it.
    EXPECT_EQ(shape->GetMinX(), -1001.0f);
    EXPECT_EQ(shape->GetMaxY(), -1000.0f);
    EXPECT_FALSE(region.ContainsPoint(8, 8));
  }
}

TEST_F(RegionTest, ACutOrHostileRecordFailsTheLoad) {
  const std::string whole = Record({{1, 2}, {5, 2}, {5, 6}}, true, "");
  // Every cut before the name: among the count, the two bytes and the vertices.
  for (std::size_t length = 0; length < whole.size() - 1; ++length) {
    SCOPED_TRACE(length);
    CRegion region;
    EXPECT_FALSE(LoadInto(region, whole.substr(0, length)));
    // From length 4 on the physical byte, a 1, has been read, yet a failed load leaves the region
    // as it was.
    EXPECT_FALSE(region.IsPhysical());
    EXPECT_TRUE(region.vertices.empty());
  }
  // A count far beyond the bytes left, and a name cut before its 0 byte.
  std::string hostile = whole;
  // The count now claims 65535 vertices, or 589815 bytes, where 28 are left.
  hostile[0] = hostile[1] = '\xff';
  CRegion counted;
  EXPECT_FALSE(LoadInto(counted, hostile));
  // A name that has begun must end in its 0 byte; only a record that stops right before the name
  // passes.
  std::string cutName = whole.substr(0, whole.size() - 1) + "abc";
  CRegion named;
  EXPECT_FALSE(LoadInto(named, cutName));
  // An outline that the 16-bit count cannot hold is not written at all.
  CRegion huge;
  // 0x10000 would be written as 0 in 16 bits; one vertex less is the largest outline that fits.
  // The flags are kept as long as the vertices.
  huge.vertices.assign(0x10000, CVector2D(1, 1));
  huge.selected.assign(0x10000, 0);
  std::ostringstream out;
  EXPECT_FALSE(huge.Save(out));
  huge.vertices.pop_back();
  huge.selected.pop_back();
  EXPECT_EQ(RecordOf(huge).size(), 4u + 9u * 0xFFFF + 1);
}

TEST_F(RegionTest, ASourceNameThatIsNoPlainRelativePathFailsAsAFileThatDoesNotOpen) {
  Write("Data/regions/ok.drd", "#char_examine\n");
  // This file exists, so "../outside" fails because of its form and not because nothing is there.
  Write("Data/outside.drd", "#char_examine\n");
  struct Case {
    const char* name;
    bool loads;
  };
  const Case cases[] = {
      {"ok", true},           {"../outside", false},   {"/tmp/x", false},     {"sub\\ok", false},
      {"c:ok", false},        {"sub//ok", false},      {"sub/", false},       {"a/../../outside", false},
      {"missing", false},     {"sub/x:y", false},      {"line\nbreak", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msgbox::ClearRecorded();
    CRegion region;
    // Without vertices, the name alone decides the result.
    EXPECT_EQ(LoadInto(region, Record({}, false, c.name)), c.loads);
    if (c.loads) continue;
    const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u);
    // The name as the level holds it, a line break shown as an escape.
    EXPECT_EQ(boxes[0].caption, ReadableText(std::string("DED Parsing Error In Data/regions/") + c.name + ".drd"));
    EXPECT_EQ(boxes[0].text, "Could Not Open File.");
  }
}

const char kGuidBytes[] = "\x39\x9A\x17\x88\x0E\x5A\x07\x4A\xBF\xE5\x9F\x8F\x1C\x3E\xD9\x34";

TEST_F(RegionTest, ALevelWithRegionsSavesLoadsAndSavesTheSameBytes) {
  // Without the fixture's character the regions are the level's only objects.
  world_->DeleteObject(character_);
  Write("Data/regions/sub/gate.drd", kEnterExitForRecords);
  CRegion* gate = MakeRegion(Square(2, 2, 5, 5));
  ASSERT_TRUE(gate->LoadSourceFile("sub/gate"));
  CRegion* wall = MakeRegion({{9, 9}, {12, 9.25f}, {11, 13}});
  wall->RebuildShape();
  // Of the wall's corners only (9, 9) lies in this box, hence the count of 1 after loading.
  wall->SelectVerticesInBox({8, 8}, {10, 10}, true);
  MakeRegion({});
  const std::string first = BodyBytes();
  // Each record follows the region class's GUID.
  std::size_t found = 0;
  // The length of 16 keeps the array's closing 0 byte out of the search.
  for (std::size_t at = first.find(kGuidBytes, 0, 16); at != std::string::npos;
       at = first.find(kGuidBytes, at + 16, 16))
    ++found;
  EXPECT_EQ(found, 3u);

  std::istringstream in(first);
  ASSERT_TRUE(world_->ReadLevelBody(in));
  const std::string second = BodyBytes();
  EXPECT_EQ(second, first);
  auto* regions = world_->GetClassObjectList(kRegionClassGuid);
  // Three and not six: reading a level replaces the objects in the world, so gate and wall must
  // not be used after it.
  ASSERT_EQ(regions->GetObjectCount(), 3);
  auto* loadedWall = dynamic_cast<CRegion*>(regions->GetObjectAt(1));
  ASSERT_NE(loadedWall, nullptr);
  EXPECT_TRUE(loadedWall->IsPhysical());
  EXPECT_EQ(loadedWall->selectedCount, 1);
}

TEST_F(RegionTest, ARegionWhoseFileFailsStopsTheLevelReader) {
  world_->DeleteObject(character_);
  MakeRegion(Square(2, 2, 5, 5), "#char_examine\n");
  MakeRegion(Square(8, 8, 9, 9), "#char_examine\n", "later");
  std::string body = BodyBytes();
  // The body holds the name and not the text, so changing the file after saving makes the first
  // region fail on loading.
  Write("Data/regions/test.drd", "#foo\n");
  msgbox::ClearRecorded();
  std::istringstream in(body);
  std::string stop;
  EXPECT_FALSE(world_->ReadLevelBody(in, &stop));
  // The second region's file is still good, and the reader names the first as the place where it
  // stopped.
  EXPECT_NE(stop.find("level object 1 of 2"), std::string::npos) << stop;
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Could Not Interpret Term: foo."});
}

}  // namespace
}  // namespace regiontest
