// The obstacle mode driven through the editor with a window, as a designer drives it: its tool panel,
// boxes with Ctrl and Alt, drags and turns (Shift leaving copies), the Delete key and the delete tool,
// the properties tool and its request, each change one undo step and each read back from the saved level.
// Pixel checks: the cursor column's colours and the selection box on the ground.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "editor/obstacle_properties_dialog.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "tests/editor/editor_gl_fixture.h"
#include "tests/objects/objects_fixture.h"
#include "world/action_world.h"

namespace {

using ObstacleMode = CObstacleEditMode;
constexpr int kHeight = editortest::EditorGlTest::kHeight;

constexpr const char* kCrate = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n";
constexpr const char* kRock = "*shape = \"circle\";\n*rad = 0.5;\n*random_rot = 1;\n*vis_res_model = \"box\";\n";

// An obstacle as the saved level gives it back.
struct Stored {
  std::string type;
  float x, y, heading;
  std::string name;
};

class ObstacleModeTest : public editortest::EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    CModelDesc::ResetRegistry();
    Write("Data/models/box.dam", damtest::Write(objtest::BoxModel(0.5f)));
    // Written before the editor starts, which lists and loads what the folders hold.
    Write("Data/obstacles/crate.jas", kCrate);
    Write("Data/obstacles/rock.jas", kRock);
    OpenEditor();
    crate_ = CObstacleDesc::Find("crate");
    rock_ = CObstacleDesc::Find("rock");
    ASSERT_NE(crate_, nullptr);
    ASSERT_NE(rock_, nullptr);
    Editor().cameraTarget[0] = Editor().cameraTarget[1] = 40;
    Tap(KEY_F3);
    DrawnFrame();
    ASSERT_EQ(Editor().enteredMode, &Editor().obstacleMode);
  }
  void TearDown() override {
    EditorGlTest::TearDown();
    CModelDesc::ResetRegistry();
  }

  ObstacleMode& M() const { return Editor().obstacleMode; }
  std::size_t Steps() const { return Editor().snapshots.size(); }
  CVector3D Ground(int sx, int sy) const { return Editor().GroundPoint(sx, sy); }
  // A crate standing on the ground point under the screen point.
  CObstacle* PlaceAt(int sx, int sy, CObstacleDesc* type = nullptr) {
    const CVector3D p = Ground(sx, sy);
    return EditWorld().MakeObstacle(p.x, p.y, (type != nullptr ? type : crate_)->index);
  }

  void Box(int x0, int y0, int x1, int y1, int modifier = 0) { Drag(CMouse::kLeft, x0, y0, x1, y1, modifier); }
  // A click on a control of the panel.
  void ClickControl(const CGuiElement& control) {
    Click(static_cast<int>(control.x + control.width / 2), static_cast<int>(control.y + control.height / 2));
  }
  void ChooseTool(int tool) {
    CGuiElement* buttons[] = {nullptr, &M().selectButton, &M().deleteButton, &M().propertiesButton};
    ClickControl(*buttons[tool]);
    ASSERT_EQ(M().tool, tool);
  }
  // Clicks the type's cell in the open palette's first page.
  void PickFromGrid(CObstaclePalettePanel& panel, const CObstacleDesc* type) {
    ASSERT_TRUE(panel.IsExpanded());
    const float cell = panel.margin + panel.cellWidth;
    Click(static_cast<int>(panel.x + panel.margin + cell * static_cast<float>(type->index) + 40),
          static_cast<int>(panel.y + panel.margin + 40));
    ASSERT_FALSE(panel.IsExpanded());
    ASSERT_NE(panel.selected, nullptr);
    ASSERT_EQ(panel.selected->obstacleDesc, type);
  }
  bool IsSelected(const CObstacle* o) const {
    for (const CObstacle* s : M().selection.Selected())
      if (s == o) return true;
    return false;
  }

  // Saves with Ctrl+S and reads the level file into a world of its own.
  std::vector<Stored> ReadBack() {
    Tap('S', KEY_CONTROL);
    std::vector<Stored> out;
    {
      CActionWorld fresh(nullptr);
      EXPECT_TRUE(fresh.LoadLevel("default", ""));
      for (int i = 0; i < fresh.GetObstacleCount(); ++i) {
        CObstacle* o = fresh.GetObstacle(i);
        out.push_back({o->GetDesc() != nullptr ? o->GetDesc()->GetName() : "", o->GetX(), o->GetY(),
                       o->GetHeading(), o->name});
      }
    }
    CActionWorld::Current = &EditWorld();
    return out;
  }

  CObstacleDesc* crate_ = nullptr;
  CObstacleDesc* rock_ = nullptr;
};

TEST_F(ObstacleModeTest, ThePanelStandsAlongTheTopAndLeavesWithTheMode) {
  struct Case {
    const CGuiElement* control;
    float x;
  };
  const Case cases[] = {{M().panels[0].get(), 340},   {M().panels[1].get(), 431},
                        {&M().selectButton, 522},      {&M().deleteButton, 562},
                        {&M().propertiesButton, 602}, {&M().outlineToggle, 662}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.control->x, c.x);
    EXPECT_FLOAT_EQ(c.control->y, 0);
    EXPECT_TRUE(Editor().Contains(c.control));
  }
  EXPECT_EQ(M().tool, ObstacleMode::kPlace);
  // Collapsed palettes of one 85-pixel cell, the first one active.
  EXPECT_FLOAT_EQ(M().panels[0]->width, 91);
  EXPECT_FLOAT_EQ(M().panels[1]->height, 91);
  EXPECT_EQ(M().activePanel, M().panels[0].get());
  // The tool buttons have no key letters: digits and letters leave the tool alone.
  for (int key : {'1', '2', '3', 'S', 'D', 'P'}) Tap(key);
  EXPECT_EQ(M().tool, ObstacleMode::kPlace);
  // A click on a tool button picks it and changes nothing in the level.
  ChooseTool(ObstacleMode::kDelete);
  ChooseTool(ObstacleMode::kSelect);
  EXPECT_EQ(Steps(), 0u);
  // Another tool leaves no palette active.
  EXPECT_EQ(M().activePanel, nullptr);
  EXPECT_TRUE(Editor().saved);
  Tap(KEY_F1);
  for (const Case& c : cases) EXPECT_FALSE(Editor().Contains(c.control));
  // Back in the mode, the tool chosen before.
  Tap(KEY_F3);
  for (const Case& c : cases) EXPECT_TRUE(Editor().Contains(c.control));
  EXPECT_EQ(M().tool, ObstacleMode::kSelect);
}

// The pointer's ground point exactly on a border: the view's middle column lies under the camera target.
TEST_F(ObstacleModeTest, PlacingNeedsAPointInsideTheLevelNotOnItsBorder) {
  struct Case {
    const char* name;
    float targetX, targetY;
    int sx, sy;
    bool placed;
  };
  const Case cases[] = {
      {"inside", 40, 40, 400, 300, true},
      {"on the left border", 0, 40, 400, 300, false},
      {"on the right border", 80, 40, 400, 300, false},
      {"left of the level", 0, 40, 200, 300, false},
      {"beyond the level's y = 0 edge", 40, 0, 400, -1, false},
      {"near the left border", 0, 40, 440, 300, true},
  };
  ASSERT_EQ(M().tool, ObstacleMode::kPlace);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor().cameraTarget[0] = c.targetX;
    Editor().cameraTarget[1] = c.targetY;
    // -1: a row on the y = 0 side of the camera target, below the palettes.
    DrawnFrame();
    const int sy = c.sy >= 0 ? c.sy : (Ground(400, 590).y < 0 ? 590 : 120);
    MoveTo(c.sx, sy);
    const float x = Editor().GroundX(static_cast<float>(c.sx)), y = Editor().GroundY(static_cast<float>(sy));
    if (c.sy < 0) {
      ASSERT_LT(y, 0);
    }
    if (c.sx == 400 && c.targetX != 40) {
      ASSERT_EQ(x, c.targetX);
    }
    const int before = EditWorld().GetObstacleCount();
    const std::size_t steps = Steps();
    Click(c.sx, sy);
    ASSERT_EQ(EditWorld().GetObstacleCount(), before + (c.placed ? 1 : 0));
    EXPECT_EQ(Steps(), steps + (c.placed ? 1 : 0));
    if (!c.placed) continue;
    const CObstacle* o = EditWorld().GetObstacle(before);
    EXPECT_EQ(o->GetDesc(), M().panels[0]->selected->obstacleDesc);
    EXPECT_NEAR(o->GetX(), x, 1e-4);
    EXPECT_NEAR(o->GetY(), y, 1e-4);
  }
  const std::vector<Stored> stored = ReadBack();
  ASSERT_EQ(stored.size(), 2u);
  for (const Stored& s : stored) {
    EXPECT_EQ(s.type, M().panels[0]->selected->obstacleDesc->GetName());
    EXPECT_GT(s.x, 0);
  }
}

// Picked from the open grid of the second palette: rocks turn at random, crates keep their heading.
TEST_F(ObstacleModeTest, OnlyARandomRotTypeGetsRandomHeadings) {
  CObstaclePalettePanel& second = *M().panels[1];
  ASSERT_EQ(second.items.size(), static_cast<std::size_t>(CObstacleDesc::Count()));
  ChooseTool(ObstacleMode::kSelect);
  EXPECT_EQ(M().activePanel, nullptr);
  // A first click makes the palette active and picks the place tool, a second opens it.
  ClickControl(second);
  EXPECT_EQ(M().tool, ObstacleMode::kPlace);
  EXPECT_EQ(M().activePanel, &second);
  ClickControl(second);
  PickFromGrid(second, rock_);
  const float defaultHeading = EditWorld().MakeObstacle(5, 5, rock_->index)->GetHeading();
  delete EditWorld().GetObstacle(0);
  std::vector<float> headings;
  for (int i = 0; i < 6; ++i) {
    Click(300 + 40 * i, 300);
    ASSERT_EQ(EditWorld().GetObstacleCount(), i + 1);
    const float heading = EditWorld().GetObstacle(i)->GetHeading();
    // One of 1001 steps of 6.283 / 1000.
    const float step = heading / 6.283f * 1000;
    EXPECT_NEAR(step, std::round(step), 1e-2) << heading;
    EXPECT_LE(heading, 6.283f);
    headings.push_back(heading);
  }
  std::sort(headings.begin(), headings.end());
  EXPECT_GT(std::unique(headings.begin(), headings.end()) - headings.begin(), 3);
  EXPECT_GT(headings.back(), defaultHeading + 0.01f);
  // Crates from the first palette keep their own heading.
  ClickControl(*M().panels[0]);
  EXPECT_EQ(M().activePanel, M().panels[0].get());
  ClickControl(*M().panels[0]);
  PickFromGrid(*M().panels[0], crate_);
  Click(300, 420);
  ASSERT_EQ(EditWorld().GetObstacleCount(), 7);
  EXPECT_EQ(EditWorld().GetObstacle(6)->GetDesc(), crate_);
  EXPECT_FLOAT_EQ(EditWorld().GetObstacle(6)->GetHeading(), EditWorld().MakeObstacle(5, 5, crate_->index)->GetHeading());
  int rocks = 0;
  for (const Stored& s : ReadBack()) rocks += s.type == "rock";
  EXPECT_EQ(rocks, 6);
}

TEST_F(ObstacleModeTest, TheOutlineToggleSwitchesTheWorldsObstacleOutlines) {
  EXPECT_FALSE(EditWorld().obstacleShapesShown);
  ClickControl(M().outlineToggle);
  EXPECT_TRUE(EditWorld().obstacleShapesShown);
  ClickControl(M().outlineToggle);
  EXPECT_FALSE(EditWorld().obstacleShapesShown);
}

// A first box takes a; then one more box, plain, with Ctrl or with Alt.
TEST_F(ObstacleModeTest, CtrlAddsAltRemovesAndAPlainBoxReplaces) {
  struct Case {
    const char* name;
    int modifier;
    bool aroundA;  // else around b
    bool aSelected, bSelected;
  };
  const Case cases[] = {
      {"plain box around b", 0, false, false, true},
      {"plain box on a", 0, true, true, false},
      {"Ctrl box around b", KEY_CONTROL, false, true, true},
      {"Alt box around a", KEY_ALT, true, false, false},
      {"Alt box around unselected b", KEY_ALT, false, true, false},
  };
  ChooseTool(ObstacleMode::kSelect);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M().selection.Clear();
    for (int i = EditWorld().GetObstacleCount() - 1; i >= 0; --i) delete EditWorld().GetObstacle(i);
    CObstacle* a = PlaceAt(300, 300);
    CObstacle* b = PlaceAt(500, 300);
    ASSERT_NE(b, nullptr);
    Box(260, 260, 340, 340);
    ASSERT_TRUE(IsSelected(a));
    ASSERT_FALSE(IsSelected(b));
    const std::size_t steps = Steps();
    if (c.aroundA)
      Box(250, 250, 350, 350, c.modifier);
    else
      Box(460, 260, 540, 340, c.modifier);
    EXPECT_EQ(IsSelected(a), c.aSelected);
    EXPECT_EQ(IsSelected(b), c.bSelected);
    EXPECT_EQ(a->selected, c.aSelected ? 1 : 0);
    EXPECT_EQ(a->Collides(), !c.aSelected);
    EXPECT_FALSE(M().selection.box.active);
    // Selecting is no change to the level.
    EXPECT_EQ(Steps(), steps);
  }
}

TEST_F(ObstacleModeTest, ADragMovesTheSelectionAsOneUndoStepAndShiftLeavesCopies) {
  struct Case {
    const char* name;
    int modifier;
    std::size_t count;
  };
  for (const Case& c : {Case{"drag", 0, 1}, Case{"Shift+drag", KEY_SHIFT, 2}}) {
    SCOPED_TRACE(c.name);
    M().selection.Clear();
    for (int i = EditWorld().GetObstacleCount() - 1; i >= 0; --i) delete EditWorld().GetObstacle(i);
    ChooseTool(ObstacleMode::kSelect);
    CObstacle* a = PlaceAt(300, 300);
    a->SetName("north_post");
    Editor().ClearHistory();
    const float x0 = a->GetX(), y0 = a->GetY();
    Box(260, 260, 340, 340);
    ASSERT_TRUE(IsSelected(a));
    const std::size_t steps = Steps();
    // Along a screen row, so the pointer's ground movement adds up exactly.
    Drag(CMouse::kLeft, 300, 300, 460, 300, c.modifier);
    const CVector3D start = Ground(300, 300), end = Ground(460, 300);
    EXPECT_NEAR(a->GetX(), x0 + end.x - start.x, 1e-3);
    EXPECT_NEAR(a->GetY(), y0 + end.y - start.y, 1e-3);
    EXPECT_GT(std::abs(a->GetX() - x0), 2);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(M().dragging);
    ASSERT_EQ(static_cast<std::size_t>(EditWorld().GetObstacleCount()), c.count);
    EXPECT_EQ(M().selection.Selected().size(), 1u);
    EXPECT_TRUE(IsSelected(a));
    if (c.count == 2) {
      CObstacle* copy = EditWorld().GetObstacle(0) == a ? EditWorld().GetObstacle(1) : EditWorld().GetObstacle(0);
      EXPECT_NEAR(copy->GetX(), x0, 1e-4);
      EXPECT_NEAR(copy->GetY(), y0, 1e-4);
      EXPECT_EQ(copy->selected, 0);
      EXPECT_TRUE(copy->Collides());
      EXPECT_EQ(copy->name, "north_post");
    }
    const std::vector<Stored> stored = ReadBack();
    ASSERT_EQ(stored.size(), c.count);
    int atEnd = 0, atStart = 0;
    for (const Stored& s : stored) {
      EXPECT_EQ(s.type, "crate");
      atEnd += std::abs(s.x - (x0 + end.x - start.x)) < 1e-3 && std::abs(s.y - (y0 + end.y - start.y)) < 1e-3;
      atStart += std::abs(s.x - x0) < 1e-3 && std::abs(s.y - y0) < 1e-3;
    }
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(atStart, static_cast<int>(c.count) - 1);
    // One undo puts everything back as it stood before the drag.
    ASSERT_TRUE(Editor().Undo());
    ASSERT_EQ(EditWorld().GetObstacleCount(), 1);
    EXPECT_NEAR(EditWorld().GetObstacle(0)->GetX(), x0, 1e-4);
    EXPECT_TRUE(M().selection.Selected().empty());
  }
}

TEST_F(ObstacleModeTest, ARightDragTurnsTheSelectionInPlaceAndShiftLeavesACopy) {
  ChooseTool(ObstacleMode::kSelect);
  CObstacle* a = PlaceAt(400, 300);
  const float x0 = a->GetX(), y0 = a->GetY(), heading0 = a->GetHeading();
  Box(360, 260, 440, 340);
  ASSERT_TRUE(IsSelected(a));
  Drag(CMouse::kRight, 400, 300, 440, 300, KEY_SHIFT);
  const float turned = (Ground(440, 300).x - Ground(400, 300).x) * ObstacleMode::kTurnPerUnit;
  ASSERT_GT(turned, 0.1f);
  EXPECT_NEAR(a->GetHeading(), std::fmod(heading0 + turned, 6.2831855f), 1e-4);
  EXPECT_NEAR(a->GetX(), x0, 1e-4);
  EXPECT_NEAR(a->GetY(), y0, 1e-4);
  EXPECT_EQ(Steps(), 1u);
  EXPECT_FALSE(M().rotating);
  const std::vector<Stored> stored = ReadBack();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NEAR(std::min(stored[0].heading, stored[1].heading), heading0, 1e-4);
  EXPECT_NEAR(std::max(stored[0].heading, stored[1].heading), heading0 + turned, 1e-4);
  // A right press off the selection turns nothing and records nothing.
  Box(360, 260, 440, 340);
  Drag(CMouse::kRight, 600, 300, 640, 300);
  EXPECT_EQ(Steps(), 1u);
}

TEST_F(ObstacleModeTest, DeletingIsOneUndoStepAndNothingSelectedRecordsNothing) {
  struct Case {
    const char* name;
    int tool;
    bool deleteKey;
  };
  for (const Case& c : {Case{"Delete key with the select tool", ObstacleMode::kSelect, true},
                        Case{"boxing with the delete tool", ObstacleMode::kDelete, false}}) {
    SCOPED_TRACE(c.name);
    ChooseTool(ObstacleMode::kSelect);
    for (int i = EditWorld().GetObstacleCount() - 1; i >= 0; --i) delete EditWorld().GetObstacle(i);
    PlaceAt(300, 300);
    PlaceAt(360, 300);
    CObstacle* kept = PlaceAt(600, 300);
    kept->SetName("kept");
    Editor().ClearHistory();
    // Nothing selected: the key records nothing.
    Tap(KEY_DELETE);
    EXPECT_EQ(Steps(), 0u);
    ChooseTool(c.tool);
    Box(250, 250, 420, 350);
    if (c.deleteKey) {
      EXPECT_EQ(M().selection.Selected().size(), 2u);
      Tap(KEY_DELETE);
    }
    EXPECT_TRUE(M().selection.Selected().empty());
    EXPECT_EQ(EditWorld().GetObstacleCount(), 1);
    EXPECT_EQ(Steps(), 1u);
    const std::vector<Stored> stored = ReadBack();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "kept");
    ASSERT_TRUE(Editor().Undo());
    EXPECT_EQ(EditWorld().GetObstacleCount(), 3);
  }
}

TEST_F(ObstacleModeTest, PropertiesOpenForTheObstacleUnderTheClickUnlessARequestIsPending) {
  ChooseTool(ObstacleMode::kProperties);
  CObstacle* a = PlaceAt(400, 300);
  a->SetName("gate");
  CObstacle* b = PlaceAt(560, 300);
  // Empty ground: nothing.
  Click(250, 450);
  EXPECT_EQ(Editor().requests, 0);
  EXPECT_EQ(Steps(), 0u);
  // A request pending (its dialog not made yet): a click on the obstacle is ignored.
  Editor().requests = CLevelEditor::kRequestObstacleProperties;
  Click(400, 300);
  EXPECT_EQ(Editor().obstacleDialog, nullptr);
  EXPECT_EQ(Steps(), 0u);
  Editor().requests = 0;
  // A right click opens the dialog for the obstacle, raises request 16 and records a step.
  MoveTo(400, 300);
  Button(CMouse::kRight, true);
  Button(CMouse::kRight, false);
  EXPECT_EQ(Editor().requests, CLevelEditor::kRequestObstacleProperties);
  CObstaclePropertiesDialog* dialog = Editor().obstacleDialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->obstacle, a);
  EXPECT_TRUE(Editor().Contains(dialog));
  EXPECT_FLOAT_EQ(dialog->x, (800 - dialog->width) / 2);
  EXPECT_FLOAT_EQ(dialog->y, (600 - dialog->height) / 2);
  EXPECT_EQ(Steps(), 1u);
  // While it is open a click on the other obstacle is ignored.
  Click(560, 300);
  EXPECT_EQ(Editor().obstacleDialog, dialog);
  EXPECT_EQ(Steps(), 1u);
  dialog->nameField.SetText("east_gate");
  dialog->nameField.CopyOut();
  dialog->result = kDialogOk;
  DrawnFrame();
  EXPECT_EQ(Editor().obstacleDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  EXPECT_EQ(a->name, "east_gate");
  EXPECT_EQ(b->name, "");
  bool renamed = false;
  for (const Stored& s : ReadBack()) renamed |= s.name == "east_gate";
  EXPECT_TRUE(renamed);
}

// ---- pixels ----

using Pixel = std::array<int, 4>;
Pixel At(int x, int y) { return ReadGlPixel(x, kHeight - 1 - y); }

TEST_F(ObstacleModeTest, TheCursorColumnIsRedWithTheDeleteToolAndBlueOtherwise) {
  struct Case {
    int tool;
    bool red;
  };
  for (const Case& c : {Case{ObstacleMode::kSelect, false}, Case{ObstacleMode::kDelete, true},
                        Case{ObstacleMode::kProperties, false}}) {
    SCOPED_TRACE(c.tool);
    ChooseTool(c.tool);
    MoveTo(400, 320);
    DrawnFrame();
    SavePng("obstacle_cursor_" + std::to_string(c.tool) + ".png");
    // The grey ground beside the column (its radius, 0.25, is a few pixels) in the same frame: the disc
    // under the pointer adds the tool's colour to it.
    const Pixel p = At(400, 320), ground = At(430, 320);
    EXPECT_TRUE(PixelsNear(ground, At(470, 320), 1));
    const int red = p[0] - ground[0], blue = p[2] - ground[2];
    if (c.red) {
      EXPECT_GT(red, 40) << red << " " << blue;
      EXPECT_LT(blue, red / 3);
    } else {
      EXPECT_GT(blue, 40) << red << " " << blue;
      EXPECT_LT(red, blue / 3);
    }
  }
}

TEST_F(ObstacleModeTest, TheSelectionBoxIsAWhiteLoopOnTheGroundUnderThePointer) {
  ChooseTool(ObstacleMode::kSelect);
  MoveTo(250, 200);
  Button(CMouse::kLeft, true);
  MoveTo(550, 420);
  DrawnFrame();
  ASSERT_TRUE(M().selection.box.active);
  SavePng("obstacle_selection_box.png");
  // Where a line lies within a pixel or two of the point.
  const auto whiteNear = [](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const Pixel p = At(x + dx, y + dy);
        if (p[0] > 240 && p[1] > 240 && p[2] > 240) return true;
      }
    return false;
  };
  // The corner where the drag began (the pointer's corner lies under the cursor column).
  EXPECT_TRUE(whiteNear(250, 200));
  // Inside the box and well outside it, no line.
  EXPECT_FALSE(whiteNear(400, 310));
  EXPECT_FALSE(whiteNear(150, 310));
  // The box follows the ground's x and y, so under the tilted camera its edges run from corner to corner
  // of the screen points the ground corners project to; the middle of each edge is found by projecting.
  const CLevelEditor& e = Editor();
  const CSelectionBox& box = M().selection.box;
  GLdouble model[16], proj[16];
  for (int i = 0; i < 16; ++i) {
    model[i] = EditWorld().GetCamera().modelview[i];
    proj[i] = EditWorld().GetCamera().projection[i];
  }
  GLint viewport[4] = {0, 0, 800, 600};
  const float midX = (box.minX + box.maxX) / 2, midY = (box.minY + box.maxY) / 2;
  const float edges[4][2] = {{midX, box.minY}, {midX, box.maxY}, {box.minX, midY}, {box.maxX, midY}};
  for (const auto& edge : edges) {
    GLdouble wx, wy, wz;
    ASSERT_TRUE(gluProject(edge[0], edge[1], e.cameraTarget[2], model, proj, viewport, &wx, &wy, &wz));
    EXPECT_TRUE(whiteNear(static_cast<int>(std::lround(wx)), kHeight - 1 - static_cast<int>(std::lround(wy))))
        << edge[0] << " " << edge[1];
  }
  Button(CMouse::kLeft, false);
  DrawnFrame();
  EXPECT_FALSE(M().selection.box.active);
  EXPECT_FALSE(whiteNear(250, 200));
}

// An obstacle that goes while the editor holds it (broken in play, deleted by a script): the selection
// forgets it and goes on with the rest, and the properties dialog opened for it writes nowhere.
TEST_F(ObstacleModeTest, AnObstacleGoneWhileSelectedAndEditedLeavesTheSelectionAndTheDialog) {
  CObstacle* kept = PlaceAt(400, 300);
  CObstacle* gone = PlaceAt(560, 300);
  ChooseTool(ObstacleMode::kSelect);
  Box(330, 230, 630, 370);
  ASSERT_TRUE(IsSelected(kept));
  ASSERT_TRUE(IsSelected(gone));
  ChooseTool(ObstacleMode::kProperties);
  Click(560, 300);
  CObstaclePropertiesDialog* dialog = Editor().obstacleDialog;
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->obstacle, gone);
  EditWorld().DeleteObject(gone);
  EXPECT_EQ(dialog->obstacle, nullptr);
  dialog->nameField.SetText("east_gate");
  dialog->nameField.CopyOut();
  DrawnFrame();
  dialog->result = kDialogOk;
  DrawnFrame();
  EXPECT_EQ(Editor().obstacleDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  EXPECT_EQ(kept->name, "");
  ASSERT_EQ(M().selection.Selected().size(), 1u);
  EXPECT_EQ(M().selection.Selected()[0], kept);
  // The rest of the selection is dragged and deleted as ever.
  ChooseTool(ObstacleMode::kSelect);
  const float x0 = kept->GetX();
  Drag(CMouse::kLeft, 400, 300, 460, 300);
  EXPECT_GT(kept->GetX(), x0);
  Tap(KEY_DELETE);
  EXPECT_EQ(EditWorld().GetObstacleCount(), 0);
}

}  // namespace
