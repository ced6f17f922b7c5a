// Model descriptions: the registry's requests, load order and lookups, the .dam reader with every check
// it makes (a table of damaged files and every truncation), and the run table.
#include <gtest/gtest.h>

#include <functional>

#include "tests/render/model_test_support.h"
#include "tests/support/box_texts.h"

namespace {

using modeltest::ModelFolder;

// Request folds the name before it looks in the queue or among the loaded models, so "Rock" and
// then "rock" make one entry, and both are turned away again once it is loaded. Find compares the
// text as given, which is why only "rock" finds the model. Code that keeps a mixed-case name must
// fold it before calling Find.
TEST(ModelRegistry, RequestsFoldCaseQueueOnceAndFindMatchesExactly) {
  ModelFolder folder;
  folder.WriteModel("rock", damtest::Write(damtest::Cube(1)));
  EXPECT_TRUE(CModelDesc::Request("Rock"));
  EXPECT_FALSE(CModelDesc::Request("rock"));
  CModelDesc::LoadRequested();
  ASSERT_EQ(CModelDesc::LoadedCount(), 1);
  EXPECT_FALSE(CModelDesc::Request("Rock"));
  EXPECT_FALSE(CModelDesc::Request("rock"));
  EXPECT_EQ(CModelDesc::Find("Rock"), nullptr);
  CModelDesc* rock = CModelDesc::Find("rock");
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->GetName(), "rock");
  EXPECT_EQ(rock->frames.size(), 1u);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

// Loading takes the newest request first: "a" then "b" gives "b" index 0 and "a" index 1, so an
// index depends on the order of requests. The missing "b" still takes up an index and Find returns
// it, so a non-null result doesn't mean there are frames to draw.
TEST(ModelRegistry, NamesLoadLastRequestedFirstAndMissingFilesStayRegistered) {
  ModelFolder folder;
  folder.WriteModel("a", damtest::Write(damtest::Cube(1)));
  CModelDesc::Request("a");
  CModelDesc::Request("b");
  CModelDesc::LoadRequested();
  ASSERT_NE(CModelDesc::Find("a"), nullptr);
  ASSERT_NE(CModelDesc::Find("b"), nullptr);
  EXPECT_EQ(CModelDesc::Find("b")->GetIndex(), 0);
  EXPECT_EQ(CModelDesc::Find("a")->GetIndex(), 1);
  EXPECT_EQ(CModelDesc::GetLoaded(0), CModelDesc::Find("b"));
  EXPECT_TRUE(CModelDesc::Find("b")->frames.empty());
  const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "MODEL LOADING ERROR");
  EXPECT_EQ(boxes[0].text, "Could Not Open File:\n  models/b.dam");
}

TEST(ModelRegistry, NamesThatLeaveTheModelFolderAreNotOpened) {
  ModelFolder folder;
  // The file does exist, and the path in the box would lead back to it through "..", so the
  // refusal has to come from the name itself and not from a failed open.
  folder.WriteModel("inside", damtest::Write(damtest::Cube(1)));
  CModelDesc desc;
  EXPECT_FALSE(desc.Load("../models/inside"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open File:\n  models/../models/inside.dam"});
  EXPECT_TRUE(desc.frames.empty());
}

TEST(ModelRegistry, AMissingModelFolderSettingFailsTheLoadAfterTheStoresWarning) {
  ModelFolder folder;
  // Without the setting there is no path to try. The one box expected below is the store's
  // warning, so the load must fail without adding a "Could Not Open File" box of its own.
  JasGlobalStore.Remove("path_model");
  CModelDesc::Request("rock");
  CModelDesc::LoadRequested();
  CModelDesc* rock = CModelDesc::Find("rock");
  ASSERT_NE(rock, nullptr);
  EXPECT_TRUE(rock->frames.empty());
  const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Global Var Error");
}

TEST(ModelFile, ReadsEveryFieldOfTheCube) {
  damtest::Model m = damtest::Cube(0.5f, "");
  // Frame 1 is the cube of half size 0.5 raised by 1 in z. The extents span both frames: x stays 1
  // wide, while z runs from -0.5 to 1.5 and gives 2.
  damtest::AddMovedFrame(m, 0, 0, 1);
  damtest::AddAnimation(m, "bob", {{0, 0.25f}, {1, 0.5f}});
  // The file's reflection colour arrives as the description's specular colour. One channel is
  // changed in each of the two colours, so a swapped field or channel would show in the
  // comparisons.
  m.materials[0].reflection[0] = 0.5f;
  m.materials[0].emission[2] = 0.25f;
  CModelDesc desc;
  ASSERT_TRUE(modeltest::ReadBytes(desc, damtest::Write(m)));
  EXPECT_TRUE(desc.castShadow);
  EXPECT_EQ(desc.triangles.corners, m.corners);
  EXPECT_EQ(desc.Adjacency(), m.adjacency);
  EXPECT_EQ(desc.texCoords, m.texCoords);
  ASSERT_EQ(desc.materials.size(), 1u);
  EXPECT_EQ(desc.materials[0].texture, nullptr);
  EXPECT_EQ(desc.materials[0].specular, CColorRGBA(0.5f, 1, 1, 1));
  EXPECT_EQ(desc.materials[0].emission, CColorRGBA(0, 0, 0.25f, 1));
  ASSERT_EQ(desc.frames.size(), 2u);
  EXPECT_EQ(desc.frames[1].vertices.positions[0], CVector3D(0.5f, -0.5f, 0.5f));
  EXPECT_EQ(desc.frames[1].vertices.normals[0], CVector3D(1, 0, 0));
  EXPECT_EQ(desc.extents[0], 1.0f);
  EXPECT_EQ(desc.extents[2], 2.0f);
  ASSERT_EQ(desc.animations.size(), 1u);
  EXPECT_EQ(desc.animations[0].name, "bob");
  // The length is the sum of the key durations, 0.25 + 0.5.
  EXPECT_EQ(desc.animations[0].length, 0.75f);
  EXPECT_EQ(desc.animations[0].keys, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(desc.animations[0].durations, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_EQ(desc.Runs().runCount, 1);
}

TEST(ModelFile, OnlyTheByteOneCastsShadows) {
  // The flag is the character '1', not the number: a byte of value 1 gives no shadow, and neither
  // does an unexpected character such as 'x'.
  for (const auto& [byte, casts] : std::vector<std::pair<std::uint8_t, bool>>{{'1', true}, {'0', false}, {1, false}, {'x', false}}) {
    damtest::Model m = damtest::Cube(1);
    m.castShadowByte = byte;
    CModelDesc desc;
    ASSERT_TRUE(modeltest::ReadBytes(desc, damtest::Write(m)));
    EXPECT_EQ(desc.castShadow, casts) << int(byte);
  }
}

TEST(ModelFile, RunTableFollowsChangesOfMaterialAlongEachList) {
  damtest::Model m = modeltest::Triangles(6);
  // A run ends where the material differs from the triangle before. The six entries give runs
  // starting at 0, 2 and 5, and the return to material 0 opens a new run instead of joining the
  // first.
  m.materialLists[0] = {0, 0, 1, 1, 1, 0};
  CModelDesc desc;
  ASSERT_TRUE(modeltest::ReadBytes(desc, damtest::Write(m)));
  EXPECT_EQ(desc.Runs().values[0], (std::vector<std::uint32_t>{0, 1, 0}));
  EXPECT_EQ(desc.Runs().starts[0], (std::vector<std::uint32_t>{0, 2, 5}));
  EXPECT_EQ(desc.Runs().runCount, 3);

  // An identical second list isn't shared with the first: it adds three runs of its own, and its
  // offset 3 is the number of runs before it.
  m.materialLists.push_back(m.materialLists[0]);
  ASSERT_TRUE(modeltest::ReadBytes(desc, damtest::Write(m)));
  EXPECT_EQ(desc.Runs().runCount, 6);
  EXPECT_EQ(desc.Runs().offsets, (std::vector<std::int32_t>{0, 3}));

  // A model without triangles may carry empty lists (the compiler writes them so): they add no run.
  damtest::Model empty = modeltest::Triangles(0);
  ASSERT_TRUE(modeltest::ReadBytes(desc, damtest::Write(empty)));
  EXPECT_EQ(desc.Runs().runCount, 0);
}

TEST(ModelFile, SoundOddities) {
  struct Case {
    const char* what;
    std::function<void(damtest::Model&)> change;
  };
  // Each change leaves the file readable, which marks how far the reader's checks go. A material
  // list may be too long but not too short, and the same holds for texture coordinates.
  const Case cases[] = {
      {"negative adjacency entries of any value", [](damtest::Model& m) { m.adjacency[0] = 0x80000000u; }},
      {"a material list longer than the triangles", [](damtest::Model& m) { m.materialLists[0].push_back(0); }},
      {"an animation without keys", [](damtest::Model& m) { damtest::AddAnimation(m, "none", {}); }},
      {"zero and negative durations", [](damtest::Model& m) { damtest::AddAnimation(m, "odd", {{0, 0}, {0, -1}}); }},
      {"more texture coordinates than vertices", [](damtest::Model& m) { m.texCoords.push_back(0.5f); }},
      {"bytes after the last animation", [](damtest::Model&) {}},
  };
  for (const Case& c : cases) {
    damtest::Model m = damtest::Cube(1);
    c.change(m);
    CModelDesc desc;
    std::string bytes = damtest::Write(m);
    // The model structure can't express trailing bytes, so this case is picked out by the start of
    // its text and changed after writing. Rewording that text would silently drop the tail.
    if (std::string(c.what).starts_with("bytes after")) bytes += "tail";
    EXPECT_TRUE(modeltest::ReadBytes(desc, bytes)) << c.what;
    EXPECT_EQ(desc.frames.size(), 1u) << c.what;
  }
}

// Every check of the reader: the file is refused whole, with the box, and stays registered empty.
TEST(ModelFile, DamagedFilesGiveTheCorruptBoxAndAnEmptyDescription) {
  struct Case {
    const char* what;
    std::function<void(damtest::Model&)> change;
  };
  // The cube has 24 vertices and 12 triangles, so 24 is the first corner index out of range and 36
  // the first adjacency entry out of range. Where corners are removed to break the threes, the
  // adjacency list shrinks with them, so that its own length check isn't what refuses the file.
  const Case cases[] = {
      {"a corner at the vertex count", [](damtest::Model& m) { m.corners[5] = 24; }},
      {"corners not in threes", [](damtest::Model& m) { m.corners.pop_back(); m.adjacency.pop_back(); }},
      {"fewer texture coordinates than two per vertex", [](damtest::Model& m) { m.texCoords.pop_back(); }},
      {"frames of different vertex counts",
       [](damtest::Model& m) { damtest::AddMovedFrame(m, 1, 0, 0); m.frames[1].vertices.pop_back(); }},
      {"a material list shorter than the triangles", [](damtest::Model& m) { m.materialLists[0].pop_back(); }},
      {"an empty material list beside triangles", [](damtest::Model& m) { m.materialLists[0].clear(); }},
      {"a material index at the material count", [](damtest::Model& m) { m.materialLists[0][3] = 1; }},
      {"a frame naming a list past the last", [](damtest::Model& m) { m.frames[0].materialList = 1; }},
      {"a key naming a frame past the last", [](damtest::Model& m) { damtest::AddAnimation(m, "bad", {{1, 1}}); }},
      {"an adjacency list shorter than the corners", [](damtest::Model& m) { m.adjacency.pop_back(); }},
      {"an adjacency entry at three times the triangles", [](damtest::Model& m) { m.adjacency[7] = 36; }},
  };
  for (const Case& c : cases) {
    ModelFolder folder;
    damtest::Model m = damtest::Cube(1);
    c.change(m);
    CModelDesc* desc = folder.Load("broken", m);
    ASSERT_NE(desc, nullptr) << c.what;
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Corrupt Model File:\n  models/broken.dam"}) << c.what;
    EXPECT_TRUE(desc->frames.empty() && desc->triangles.corners.empty() && desc->materials.empty() &&
                desc->animations.empty() && desc->Runs().runCount == 0)
        << c.what;

    // A model links to it and has nothing: no vertices, tracks or passes.
    CModel model;
    EXPECT_TRUE(desc->Link(&model)) << c.what;
    EXPECT_TRUE(model.GetVertices().positions.empty());
    EXPECT_TRUE(model.GetAnimationState().tracks.empty());
    EXPECT_TRUE(model.GetAnimationState().passes.empty());
    // Update has to cope with a linked model that has no frame to pose and no vertices to bound.
    model.Update(0.1f);
  }
}

TEST(ModelFile, CountsBeyondTheBytesLeftAndEmptyFilesAreRefused) {
  std::string bytes = damtest::Write(damtest::Cube(1));
  std::string empty;
  std::string hugeCorners = bytes;
  // The rest of the file stays intact, so the count must be held against the bytes left before
  // space is set aside: that many four-byte corners would ask for 4 GiB.
  hugeCorners[4] = '\x40';  // the corner count's high byte: 1 << 30 corners
  for (const std::string* b : {&empty, &hugeCorners}) {
    CModelDesc desc;
    EXPECT_FALSE(modeltest::ReadBytes(desc, *b));
  }
}

// Every prefix of a complete file is refused, and leaves the description empty: a file that ends inside
// the first animation's name among them.
TEST(ModelFile, EveryTruncationIsRefused) {
  damtest::Model m = damtest::Cube(1, "");
  damtest::AddMovedFrame(m, 0, 0, 1);
  damtest::AddAnimation(m, "walk", {{0, 0.5f}, {1, 0.5f}});
  const std::string bytes = damtest::Write(m);
  CModelDesc desc;
  ASSERT_TRUE(modeltest::ReadBytes(desc, bytes));
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // The whole file is read again before each cut, so the description is full when the short read
    // starts. Otherwise the emptiness check would pass on what the previous failure left behind.
    ASSERT_TRUE(modeltest::ReadBytes(desc, bytes));
    ASSERT_FALSE(modeltest::ReadBytes(desc, bytes.substr(0, n))) << n;
    ASSERT_TRUE(desc.frames.empty() && desc.texCoords.empty() && desc.animations.empty()) << n;
  }
}

TEST(ModelFile, ReadingAgainUnlinksEveryModel) {
  CModelDesc desc;
  ASSERT_TRUE(modeltest::ReadBytes(desc, damtest::Write(damtest::Cube(1))));
  CModel a, b;
  ASSERT_TRUE(desc.Link(&a));
  ASSERT_TRUE(desc.Link(&b));
  // A model's vertices and tracks are set up from the description at Link, so they would no longer
  // match after a new read. The link is cut on both sides, and a model must be linked again to use
  // the new data.
  ASSERT_TRUE(modeltest::ReadBytes(desc, damtest::Write(damtest::Cube(2))));
  EXPECT_FALSE(a.IsLinked());
  EXPECT_FALSE(b.IsLinked());
  EXPECT_TRUE(desc.LinkedModels().empty());
}

}  // namespace
