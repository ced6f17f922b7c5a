// The region mode driven with the mouse: outlines drawn click by click and closed on their first vertex
// (solid with the physical switch), vertices inserted, removed, boxed, dragged, turned and deleted, a
// region file chosen, the undo steps each takes, and the regions of the saved level read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/editor_class_lists.h"
#include "editor/editor_dialogs.h"
#include "gui/dialog.h"
#include "platform/keys.h"
#include "tests/editor/edit_mode_fixture.h"
#include "tests/support/open_file_answer.h"
#include "world/class_guids.h"

namespace {

class RegionModeTest : public editortest::EditModeTest {
 protected:
  void SetUp() override {
    EditModeTest::SetUp();
    worldtest::fs::create_directories(root_ / "Data" / "regions");
    SetGlobalString("path_region", "Data/regions/");
    OpenInMode(KEY_F5);
    ASSERT_EQ(Editor().selectedMode, &Editor().regionMode);
  }
  CRegionEditMode& RegionMode() const { return Editor().regionMode; }
  TClassObjectList<CRegion>& Regions() const { return EditorRegionList(&EditWorld()); }
  CRegion* Region(int i) const { return Regions().GetMember(i); }

  // Clicks the outline's points with the edit tool and then its first point again.
  void DrawOutline(const std::vector<CVector2D>& outline) {
    for (const CVector2D& v : outline) ClickAt(v.x, v.y);
    ClickAt(outline[0].x, outline[0].y);
  }
  // A closed region put straight into the level.
  CRegion* MakeRegion(const std::vector<CVector2D>& outline) {
    auto* region = dynamic_cast<CRegion*>(EditWorld().CreateObject(kRegionClassGuid));
    for (const CVector2D& v : outline) region->InsertVertexOnEdge(v.x, v.y, 0.5f);
    region->InsertVertexOnEdge(outline[0].x, outline[0].y, 0.5f);
    return region;
  }
  // An outline begun, a dialog opened and the land mode picked in the column: the pick waits for the
  // dialog, and the region mode, still entered, keeps its outline.
  void HoldBackASwitchBehindADialogWhileDrawing() {
    ClickAt(30, 30);
    ClickAt(36, 30);
    ASSERT_NE(RegionMode().building, nullptr);
    Editor().requests |= CLevelEditor::kRequestAmbientLight;
    DrawnFrame();
    ASSERT_NE(Editor().ambientDialog, nullptr);
    Tap(KEY_F1);
    ASSERT_EQ(Editor().enteredMode, &RegionMode());
  }
  static std::vector<CVector2D> Square(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
};

TEST_F(RegionModeTest, AnOutlineClosedOnItsFirstVertexIsSolidOnlyWithThePhysicalSwitch) {
  for (bool physical : {false, true}) {
    SCOPED_TRACE(physical);
    RegionMode().physicalToggle.on = physical;
    const int before = Regions().GetSize();
    const int steps = Steps();
    const std::vector<CVector2D> triangle = {{30, 30}, {37, 31}, {33, 37}};
    for (const CVector2D& v : triangle) ClickAt(v.x + (physical ? 10 : 0), v.y);
    ASSERT_EQ(Regions().GetSize(), before + 1);
    CRegion* region = Region(before);
    EXPECT_EQ(RegionMode().building, region);
    EXPECT_FALSE(region->closed);
    // A click on another vertex of the open outline adds nothing.
    ClickAt(triangle[1].x + (physical ? 10 : 0) + 0.2f, triangle[1].y);
    EXPECT_EQ(region->vertices.size(), 3u);
    // Near the first vertex: closed.
    ClickAt(triangle[0].x + (physical ? 10 : 0) + 0.25f, triangle[0].y - 0.2f);
    EXPECT_TRUE(region->closed);
    EXPECT_EQ(region->vertices.size(), 3u);
    EXPECT_EQ(RegionMode().building, nullptr);
    EXPECT_EQ(region->IsPhysical(), physical);
    // The whole drawing is one undo step.
    EXPECT_EQ(Steps(), steps + 1);
  }
  auto saved = SavedAndReadBack();
  ASSERT_NE(saved, nullptr);
  auto* list = dynamic_cast<TClassObjectList<CRegion>*>(saved->GetClassObjectList(kRegionClassGuid));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetSize(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(list->GetMember(i)->closed);
    EXPECT_EQ(list->GetMember(i)->IsPhysical(), i == 1);
    EXPECT_EQ(list->GetMember(i)->vertices.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(list->GetMember(i)->vertices[k].x, Region(i)->vertices[k].x);
      EXPECT_FLOAT_EQ(list->GetMember(i)->vertices[k].y, Region(i)->vertices[k].y);
    }
  }
}

TEST_F(RegionModeTest, UndoTakesADrawnOutlineAwayAndRedoBringsItBack) {
  DrawOutline({{30, 30}, {37, 31}, {33, 37}});
  ASSERT_EQ(Regions().GetSize(), 1);
  ASSERT_TRUE(Region(0)->closed);
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Regions().GetSize(), 0);
  Tap('R', KEY_CONTROL);
  ASSERT_EQ(Regions().GetSize(), 1);
  EXPECT_EQ(Region(0)->vertices.size(), 3u);
}

TEST_F(RegionModeTest, AClickNearAVertexAddsNothingAndOneNearAnEdgeInsertsAVertex) {
  CRegion* square = MakeRegion(Square(30, 30, 40, 40));
  struct Case {
    float x, y;
    std::size_t vertices;
    int steps;
  };
  const Case cases[] = {
      {30.3f, 30.2f, 4, 0},  // within 0.5 of a vertex: nothing, no step
      {39.8f, 39.7f, 4, 0},
      {35.0f, 30.3f, 5, 1},  // beside the bottom edge: a new vertex there
      {40.2f, 35.0f, 6, 2},  // beside the right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 100 + c.y);
    ClickAt(c.x, c.y);
    EXPECT_EQ(Regions().GetSize(), 1);
    EXPECT_EQ(square->vertices.size(), c.vertices);
    EXPECT_EQ(Steps(), c.steps);
    EXPECT_EQ(RegionMode().building, nullptr);
  }
  // Far from every edge a new outline begins.
  ClickAt(50, 50);
  EXPECT_EQ(Regions().GetSize(), 2);
  EXPECT_NE(RegionMode().building, nullptr);
}

TEST_F(RegionModeTest, RemovingAVertexFromATriangleDeletesTheRegion) {
  CRegion* square = MakeRegion(Square(30, 30, 40, 40));
  MakeRegion({{50, 30}, {56, 30}, {53, 36}});
  ClickAt(40, 40, CMouse::kRight);
  EXPECT_EQ(square->vertices.size(), 3u);
  EXPECT_EQ(Steps(), 1);
  // Nothing there: no step.
  ClickAt(45, 45, CMouse::kRight);
  EXPECT_EQ(Steps(), 1);
  ClickAt(53, 36, CMouse::kRight);
  ASSERT_EQ(Regions().GetSize(), 1);
  EXPECT_EQ(Region(0), square);
  EXPECT_EQ(Steps(), 2);
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Regions().GetSize(), 2);
}

TEST_F(RegionModeTest, AnOutlineBeingDrawnGoesWithARightClickAnotherToolOrLeavingTheMode) {
  struct Case {
    const char* how;
  };
  for (const char* how : {"right click", "tool", "mode"}) {
    SCOPED_TRACE(how);
    ClickAt(30, 30);
    ClickAt(36, 30);
    ASSERT_EQ(Regions().GetSize(), 1);
    if (std::string(how) == "right click") {
      ClickAt(45, 45, CMouse::kRight);
    } else if (std::string(how) == "tool") {
      Tap('2');
      Tap('1');
    } else {
      Tap(KEY_F4);
      Tap(KEY_F5);
    }
    EXPECT_EQ(Regions().GetSize(), 0);
    EXPECT_EQ(RegionMode().building, nullptr);
  }
}

// The mode column's pick waits while a dialog is open; a toolbar command carried out when the dialog
// closes, before the switch, must still end the outline of the mode that is entered.
TEST_F(RegionModeTest, AnOutlineBeingDrawnGoesWithAnUndoClickedWhileADialogHeldBackAModeSwitch) {
  ASSERT_NO_FATAL_FAILURE(HoldBackASwitchBehindADialogWhileDrawing());
  Editor().undoButton.clicked = true;
  Editor().ambientDialog->result = kDialogCancel;
  DrawnFrame();
  EXPECT_EQ(Editor().enteredMode, &Editor().landMode);
  EXPECT_EQ(RegionMode().building, nullptr);
  EXPECT_EQ(Regions().GetSize(), 0);
}

// Delete takes every region it leaves with too few vertices, the outline being drawn among them; the
// release of either button that follows goes on with no outline, and never with the one deleted.
TEST_F(RegionModeTest, AnOutlineDeletedWithTheSelectedVerticesIsDrawnNoFurther) {
  for (CMouse::Button release : {CMouse::kRight, CMouse::kLeft}) {
    SCOPED_TRACE(release);
    DrawOutline(Square(30, 30, 38, 38));
    ASSERT_EQ(Regions().GetSize(), 1);
    Tap('2');
    DragAt(28, 28, 40, 40);
    ASSERT_EQ(Region(0)->selectedCount, 4);
    Tap('1');
    ClickAt(50, 50);
    ASSERT_EQ(Regions().GetSize(), 2);
    ASSERT_NE(RegionMode().building, nullptr);
    Tap(KEY_DELETE);
    EXPECT_EQ(Regions().GetSize(), 0);
    EXPECT_EQ(RegionMode().building, nullptr);
    ClickAt(52, 46, release);
    if (release == CMouse::kRight) {
      EXPECT_EQ(Regions().GetSize(), 0);
      EXPECT_EQ(RegionMode().building, nullptr);
    } else {
      // A left click on empty ground begins a new outline, as it would have with none being drawn.
      ASSERT_EQ(Regions().GetSize(), 1);
      EXPECT_EQ(RegionMode().building, Region(0));
      EXPECT_EQ(Region(0)->vertices.size(), 1u);
      ClickAt(52, 46, CMouse::kRight);
      EXPECT_EQ(Regions().GetSize(), 0);
    }
  }
}

// A test play started when a dialog closes, while the mode column's pick of another mode still waits,
// must not keep the outline being drawn: it would come back half-drawn with the level when the test ends.
TEST_F(RegionModeTest, ATestPlayStartedWhileAModeSwitchWaitsLeavesNoHalfDrawnOutline) {
  EditWorld().AddSpawn(20, 20);
  ASSERT_NO_FATAL_FAILURE(HoldBackASwitchBehindADialogWhileDrawing());
  Editor().testButton.clicked = true;
  Editor().ambientDialog->result = kDialogCancel;
  DrawnFrame();
  EXPECT_EQ(RegionMode().building, nullptr);
  EXPECT_EQ(Regions().GetSize(), 0);
  DrawnFrame();
  ASSERT_NE(manager_->Top(), Mode());
  msgbox::PresetAnswers({MsgAnswer::Yes});
  Tap(KEY_ESCAPE);
  DrawnFrame();
  ASSERT_EQ(manager_->Top(), Mode());
  DrawnFrame();
  EXPECT_EQ(RegionMode().building, nullptr);
  EXPECT_EQ(Regions().GetSize(), 0);
}

TEST_F(RegionModeTest, BoxedVerticesMoveTurnAndDeleteEachDragOneUndoStep) {
  CRegion* square = MakeRegion(Square(30, 30, 40, 40));
  CRegion* other = MakeRegion({{50, 30}, {56, 30}, {53, 36}});
  Tap('2');
  ASSERT_EQ(RegionMode().tool, CRegionEditMode::kMove);
  // Delete with nothing selected records nothing.
  Tap(KEY_DELETE);
  EXPECT_EQ(Steps(), 0);
  // The right side of the square.
  DragAt(38, 28, 42, 42);
  EXPECT_FALSE(RegionMode().box.active);
  EXPECT_EQ(square->selectedCount, 2);
  EXPECT_EQ(square->selected[1], 1);
  EXPECT_EQ(square->selected[2], 1);
  EXPECT_EQ(other->selectedCount, 0);
  EXPECT_EQ(Steps(), 0);
  // Ctrl adds the triangle's top; a plain box would have replaced.
  Keyboard().now[KEY_CONTROL] = 1;
  DragAt(52, 35, 54, 37);
  Keyboard().now[KEY_CONTROL] = 0;
  EXPECT_EQ(square->selectedCount, 2);
  EXPECT_EQ(other->selectedCount, 1);
  // Alt takes the triangle's top out again.
  Keyboard().now[KEY_ALT] = 1;
  DragAt(52, 35, 54, 37);
  Keyboard().now[KEY_ALT] = 0;
  EXPECT_EQ(other->selectedCount, 0);
  EXPECT_EQ(square->selectedCount, 2);

  // A drag from a selected vertex moves the selected ones with the pointer.
  const CVector2D left = square->vertices[0];
  const CVector2D right = square->vertices[1];
  DragAt(40, 30, 43, 31);
  EXPECT_EQ(Steps(), 1);
  EXPECT_NEAR(square->vertices[1].x - right.x, 3, 0.1);
  EXPECT_NEAR(square->vertices[1].y - right.y, 1, 0.1);
  EXPECT_FLOAT_EQ(square->vertices[0].x, left.x);
  EXPECT_FLOAT_EQ(square->vertices[0].y, left.y);

  // The right button turns them from wherever it goes down.
  const CVector2D moved = square->vertices[1];
  DragAt(20, 50, 21, 50, CMouse::kRight);
  EXPECT_EQ(Steps(), 2);
  EXPECT_GT(std::hypot(square->vertices[1].x - moved.x, square->vertices[1].y - moved.y), 0.05);
  EXPECT_FLOAT_EQ(square->vertices[0].x, left.x);

  // Delete: the square keeps two vertices and goes; the triangle stays.
  Tap(KEY_DELETE);
  EXPECT_EQ(Steps(), 3);
  ASSERT_EQ(Regions().GetSize(), 1);
  EXPECT_EQ(Region(0), other);
  Tap('Z', KEY_CONTROL);
  EXPECT_EQ(Regions().GetSize(), 2);
}

TEST_F(RegionModeTest, TheActionToolGivesTheRegionUnderThePointerItsFile) {
  Write("Data/regions/town/gate.drd", "#char_enter\n\"\";\n#action\nx = 1;\n");
  CRegion* square = MakeRegion(Square(30, 30, 40, 40));
  Tap('3');
  ASSERT_EQ(RegionMode().tool, CRegionEditMode::kAction);
  {
    OpenFileAnswer answer(Path("Data/regions/town/gate.drd").string());
    // Outside every region: nothing.
    ClickAt(45, 35);
    EXPECT_EQ(Steps(), 0);
    ClickAt(35, 35);
  }
  EXPECT_EQ(square->sourceName, "town/gate");
  EXPECT_EQ(square->charTriggers.size(), 1u);
  EXPECT_EQ(Steps(), 1);
  auto saved = SavedAndReadBack();
  ASSERT_NE(saved, nullptr);
  auto* list = dynamic_cast<TClassObjectList<CRegion>*>(saved->GetClassObjectList(kRegionClassGuid));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetSize(), 1);
  EXPECT_EQ(list->GetMember(0)->sourceName, "town/gate");
}

TEST_F(RegionModeTest, TheToolPanelStandsAtTheTop) {
  CRegionEditMode& mode = RegionMode();
  const CImageButton* const controls[] = {&mode.editButton, &mode.moveButton, &mode.actionButton,
                                          &mode.physicalToggle};
  const float xs[] = {340, 380, 420, 480};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(controls[i]->x, xs[i]);
    EXPECT_FLOAT_EQ(controls[i]->y, 0);
    EXPECT_TRUE(Editor().Contains(controls[i]));
  }
  // The toggle is clicked on and off without touching the level.
  Click(500, 20);
  EXPECT_TRUE(mode.physicalToggle.on);
  Click(500, 20);
  EXPECT_FALSE(mode.physicalToggle.on);
  EXPECT_EQ(Regions().GetSize(), 0);
  EXPECT_EQ(Steps(), 0);
  Tap(KEY_F6);
  for (const CImageButton* control : controls) EXPECT_FALSE(Editor().Contains(control));
}

}  // namespace

namespace {

TEST_F(RegionModeTest, TheSelectionBoxIsAWhiteLoopOnTheGroundWhileTheButtonIsHeld) {
  // The usual slanted view over a level whose ground stands at 20, the land hidden.
  ASSERT_GT(EditWorld().GetTerrain().GetGroundHeight(40, 40), 1);
  Editor().viewSwitches[CLevelEditor::kLand] = false;
  CRegion* triangle = MakeRegion({{30, 44}, {36, 44}, {33, 48}});
  Tap('2');
  PointAt(34, 36);
  // The outline's vertices show where they lie on that ground, red while not selected.
  for (const CVector2D& v : triangle->vertices) {
    const auto p = GroundPixel(v.x, v.y);
    EXPECT_TRUE(PixelsNear(p, {255, 0, 0, 255}, 2)) << p[0] << " " << p[1] << " " << p[2];
  }
  Mouse().OnButton(CMouse::kLeft, true);
  DrawnFrame();
  PointAt(44, 42);
  DrawnFrame();
  SavePng("region_selection_box.png");
  const CSelectionBox& box = RegionMode().box;
  ASSERT_TRUE(box.active);
  // The sides' middles are white (a line of width 2 within a pixel of the ground point), inside and
  // outside stays black.
  const float midX = (box.minX + box.maxX) / 2, midY = (box.minY + box.maxY) / 2;
  const auto whiteNear = [this](float gx, float gy) {
    int sx = 0, sy = 0;
    ScreenOf(gx, gy, sx, sy);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (PixelsNear(ScreenPixel(sx + dx, sy + dy), {255, 255, 255, 255}, 2)) return true;
    return false;
  };
  EXPECT_TRUE(whiteNear(midX, box.minY));
  EXPECT_TRUE(whiteNear(midX, box.maxY));
  EXPECT_TRUE(whiteNear(box.minX, midY));
  EXPECT_TRUE(whiteNear(box.maxX, midY));
  for (const auto& p : {GroundPixel(midX, midY), GroundPixel(midX, box.minY - 0.5f), GroundPixel(box.maxX + 0.5f, midY)})
    EXPECT_LT(p[0] + p[1] + p[2], 10) << p[0] << " " << p[1] << " " << p[2];
  Mouse().OnButton(CMouse::kLeft, false);
  DrawnFrame();
  EXPECT_FALSE(RegionMode().box.active);
  EXPECT_FALSE(whiteNear(midX, box.minY));
}

}  // namespace
