// The editor's history of whole level states: recording, undo and redo, its bound of 150 entries, the
// saved flag, the saved bytes undo and redo bring back on small and the largest levels, and the slices an
// entry shares with the one before it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"

namespace {

class UndoTest : public editortest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    OpenEditor();
  }
  std::string Body() {
    std::ostringstream out;
    EXPECT_TRUE(EditWorld().WriteLevelBody(out));
    return out.str();
  }
  // One change as a tool makes it: the snapshot, then a new spawn point.
  void Change(int i) {
    ASSERT_TRUE(Editor().Snapshot());
    EditWorld().AddSpawn(static_cast<float>(i % 70) + 2, static_cast<float>(i / 70) * 3 + 2);
    CheckBounds();
  }
  void CheckBounds() {
    const CLevelEditor& e = Editor();
    EXPECT_GE(e.snapshotCursor, 0);
    EXPECT_LE(e.snapshotCursor, static_cast<int>(e.snapshots.size()));
    EXPECT_LE(e.snapshots.size(), 150u);
  }
};

TEST_F(UndoTest, AFreshHistoryHasNothingToUndoOrRedo) {
  EXPECT_FALSE(Editor().Undo());
  EXPECT_FALSE(Editor().Redo());
  EXPECT_TRUE(Editor().saved);
}

TEST_F(UndoTest, UndoAndRedoWalkTheRecordedStates) {
  CLevelEditor& e = Editor();
  const std::string s0 = Body();
  Change(0);
  const std::string s1 = Body();
  EXPECT_EQ(e.snapshots.size(), 1u);
  EXPECT_EQ(e.snapshotCursor, 1);
  // Undo records the state shown first, so it can be redone.
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(Body(), s0);
  EXPECT_EQ(e.snapshots.size(), 2u);
  EXPECT_EQ(e.snapshotCursor, 0);
  EXPECT_FALSE(e.Undo());
  ASSERT_TRUE(e.Redo());
  EXPECT_EQ(Body(), s1);
  EXPECT_EQ(e.snapshotCursor, 1);
  EXPECT_FALSE(e.Redo());
  // A change here records S1 again over the redo step.
  Change(1);
  EXPECT_EQ(e.snapshots.size(), 2u);
  EXPECT_EQ(e.snapshotCursor, 2);
  EXPECT_EQ(e.snapshots[1].Bytes(), s1);
  EXPECT_FALSE(e.Redo());
}

TEST_F(UndoTest, TwoHundredChangesKeepTheLast150StatesAnd149Undos) {
  CLevelEditor& e = Editor();
  std::string bodies[201];
  for (int i = 0; i < 200; ++i) {
    bodies[i] = Body();
    Change(i);
  }
  bodies[200] = Body();
  EXPECT_EQ(e.snapshots.size(), 150u);
  EXPECT_EQ(e.snapshotCursor, 150);
  int undos = 0;
  while (e.Undo()) {
    ++undos;
    CheckBounds();
    if (undos == 1 || undos == 149) {
      EXPECT_EQ(Body(), bodies[200 - undos]) << undos;
    }
  }
  EXPECT_EQ(undos, 149);
  EXPECT_EQ(e.snapshotCursor, 0);
  // The 150th entry is the newest state, recorded by the first undo.
  EXPECT_EQ(e.snapshots.back().Bytes(), bodies[200]);
  int redos = 0;
  while (e.Redo()) ++redos;
  EXPECT_EQ(redos, 149);
  EXPECT_EQ(Body(), bodies[200]);
}

TEST_F(UndoTest, AChangeAfterTwoUndosEndsRedo) {
  CLevelEditor& e = Editor();
  for (int i = 0; i < 4; ++i) Change(i);
  ASSERT_TRUE(e.Undo());
  ASSERT_TRUE(e.Undo());
  Change(10);
  EXPECT_FALSE(e.Redo());
  EXPECT_EQ(e.snapshotCursor, static_cast<int>(e.snapshots.size()));
  ASSERT_TRUE(e.Undo());
}

TEST_F(UndoTest, ClearingTheHistoryLeavesNothingToUndo) {
  CLevelEditor& e = Editor();
  Change(0);
  Change(1);
  e.ClearHistory();
  EXPECT_TRUE(e.snapshots.empty());
  EXPECT_EQ(e.snapshotCursor, 0);
  EXPECT_FALSE(e.Undo());
}

TEST_F(UndoTest, AnUndoMarksTheLevelUnsavedOnlyWhenItRecorded) {
  CLevelEditor& e = Editor();
  Change(0);
  Change(1);
  struct Case {
    const char* what;
    bool records;
  };
  // The first undo records the state shown; the second only reads an entry.
  for (const Case& c : {Case{"first undo", true}, Case{"second undo", false}}) {
    SCOPED_TRACE(c.what);
    e.saved = true;
    const std::size_t entries = e.snapshots.size();
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(e.saved, !c.records);
    EXPECT_EQ(e.snapshots.size(), entries + (c.records ? 1 : 0));
  }
  e.saved = true;
  ASSERT_TRUE(e.Redo());
  EXPECT_TRUE(e.saved);
}

TEST_F(UndoTest, TheToolbarsUndoAndRedoKeysWalkTheHistory) {
  CLevelEditor& e = Editor();
  const std::string s0 = Body();
  Change(0);
  const std::string s1 = Body();
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Body(), s0);
  Tap('R', KEY_CONTROL);
  EXPECT_EQ(Body(), s1);
  // Without Ctrl the letters do nothing here.
  Tap('Z');
  EXPECT_EQ(Body(), s1);
  EXPECT_EQ(e.snapshotCursor, 1);
}

// The level file the world would save, header and all.
std::string SavedBytes(CActionWorld& world) {
  std::ostringstream out;
  EXPECT_TRUE(world.WriteLevelFile(out));
  return out.str();
}

TEST_F(UndoTest, UndoAndRedoBringBackTheSavedBytesOfEveryStepOnSmallAndLargestLevels) {
  CLevelEditor& e = Editor();
  CActionWorld& world = EditWorld();
  // Edits of each part of the body: terrain records in the middle and at the end (a new level's ground is
  // at the highest height, so the ground is lowered), the spawn points after them (the body grows), and
  // the On Load script's name before them (every later byte moves).
  const std::vector<std::function<void(int side)>> edits = {
      [&](int side) {
        for (int i = 0; i < 3; ++i) world.GetTerrain().RaiseGround(side / 2 + i, side / 3, -7.0f);
      },
      [&](int side) { world.GetTerrain().SetWaterDepth(side - 1, side - 1, 12.0f); },
      [&](int side) { world.AddSpawn(5.0f, 6.0f); },
      [&](int) { world.levelScriptName = "onload"; },
      [&](int side) { world.GetTerrain().RaiseGround(0, side - 1, -300.5f); },
  };
  for (int side : {80, 1000}) {
    SCOPED_TRACE(side);
    world.NewLevel("undo", side, side);
    e.ClearHistory();
    std::vector<std::string> steps;
    for (const auto& edit : edits) {
      steps.push_back(SavedBytes(world));
      ASSERT_TRUE(e.Snapshot());
      edit(side);
    }
    steps.push_back(SavedBytes(world));
    for (int i = static_cast<int>(edits.size()) - 1; i >= 0; --i) {
      ASSERT_TRUE(e.Undo());
      EXPECT_EQ(SavedBytes(world), steps[static_cast<std::size_t>(i)]) << "undo to step " << i;
    }
    EXPECT_FALSE(e.Undo());
    for (std::size_t i = 1; i < steps.size(); ++i) {
      ASSERT_TRUE(e.Redo());
      EXPECT_EQ(SavedBytes(world), steps[i]) << "redo to step " << i;
    }
    EXPECT_FALSE(e.Redo());
  }
}

// An edit's entry holds anew only the slices of the body the edit changed; it shares the others with the
// entry before it.
TEST_F(UndoTest, AnEntrySharesTheSlicesTheEditLeftAlike) {
  CLevelEditor& e = Editor();
  CActionWorld& world = EditWorld();
  world.NewLevel("undo", 256, 256);
  e.ClearHistory();
  ASSERT_TRUE(e.Snapshot());
  world.GetTerrain().RaiseGround(100, 100, -5.0f);
  ASSERT_TRUE(e.Snapshot());
  const CLevelSnapshot& before = e.snapshots[0];
  const CLevelSnapshot& after = e.snapshots[1];
  ASSERT_EQ(after.SliceCount(), before.SliceCount());
  ASSERT_GT(after.SliceCount(), 10u);
  std::size_t own = 0;
  for (std::size_t i = 0; i < after.SliceCount(); ++i) own += after.SliceAt(i) != before.SliceAt(i) ? 1 : 0;
  EXPECT_EQ(own, 1u);
  EXPECT_EQ(after.Size(), before.Size());
  EXPECT_TRUE(after.Bytes() == Body());
  EXPECT_FALSE(before.Bytes() == Body());
}

}  // namespace
