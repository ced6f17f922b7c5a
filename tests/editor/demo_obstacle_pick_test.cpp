// The demo's own obstacle types in the obstacle mode, as a designer meets them: each placed on the ground,
// box-selected, and then pressed where its model is drawn (the middle of the box its pixels fill on the
// screen) to drag it, turn it, copy it with Shift and open its properties. And the collision outlines the
// mode shows are drawn on the ground the obstacles stand on, raised here above the plane z = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

#include "editor/obstacle_properties_dialog.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "render/model/model_desc.h"
#include "terrain/physics_gravity.h"
#include "terrain/terrain_maps.h"
#include "tests/editor/editor_gl_fixture.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace {

namespace fs = worldtest::fs;

constexpr int kWidth = editortest::EditorGlTest::kWidth;
constexpr int kHeight = editortest::EditorGlTest::kHeight;
// Every obstacle type the demo ships.
constexpr const char* kTypes[] = {"bush", "crate", "crate_small", "lamp", "pillar", "wall"};

using editortest::ScreenBox;

class DemoObstaclePickTest : public editortest::EditorGlTest {
 protected:
  void SetUp() override {
    EditorGlTest::SetUp();
    // The shipped tilt, at which the pointer meets the ground some way behind a tall model's middle.
    SetGlobalFloat("cam_tilt", 30.0f);
    // The game's gravity: a loose crate let go after a drag stays on the ground it is pressed on.
    savedGravity_ = PhysicsGravity;
    PhysicsGravity = -9.81f;
    CModelDesc::ResetRegistry();
    ResetResourceCatalogueForTests();
    const fs::path source = fs::path(MORVANE_SOURCE_DIR) / "Data";
    for (const char* folder : {"obstacles", "models"})
      for (const auto& entry : fs::directory_iterator(source / folder))
        if (entry.is_regular_file()) Write(std::string("Data/") + folder + "/" + entry.path().filename().string(), ReadFile(entry.path().string()));
    Write("Data/textures/stroke_01.tga", ReadFile((source / "textures" / "stroke_01.tga").string()));
    for (const char* model : {"rock_01", "crate_01", "barrel_01", "bush_01", "lamp_01"})
      Write(std::string("Data/textures/models/") + model + ".tga",
            ReadFile((source / "textures" / "models" / (std::string(model) + ".tga")).string()));
    OpenEditor();
    Editor().cameraTarget[0] = Editor().cameraTarget[1] = 40;
    Tap(KEY_F3);
    DrawnFrame();
    ASSERT_EQ(Editor().enteredMode, &Editor().obstacleMode);
    // The ground hidden: the models stand on black.
    Editor().viewSwitches[CLevelEditor::kLand] = false;
  }
  void TearDown() override {
    PhysicsGravity = savedGravity_;
    EditorGlTest::TearDown();
    CModelDesc::ResetRegistry();
    ResetResourceCatalogueForTests();
  }

  CObstacleEditMode& M() const { return Editor().obstacleMode; }
  void ChooseTool(CGuiElement& button, int tool) {
    Click(static_cast<int>(button.x + button.width / 2), static_cast<int>(button.y + button.height / 2));
    ASSERT_EQ(M().tool, tool);
  }
  // The screen box the obstacles' models fill: the pixels that change when the obstacles are shown, below
  // the tool panel and right of the mode column.
  ScreenBox DrawnBox() {
    MoveTo(kWidth - 5, kHeight - 5);
    Editor().viewSwitches[CLevelEditor::kObstacle] = false;
    DrawnFrame();
    const std::vector<unsigned char> without = ReadGlFrame(0, 0, kWidth, kHeight);
    Editor().viewSwitches[CLevelEditor::kObstacle] = true;
    DrawnFrame();
    return ChangedBox(without, ReadGlFrame(0, 0, kWidth, kHeight));
  }
  // The obstacle of the type standing on the ground under the middle of the screen, selected with a box
  // drawn round its drawn model.
  CObstacle* PlaceAndSelect(const char* type, ScreenBox& drawn) {
    const CObstacleDesc* desc = CObstacleDesc::Find(type);
    EXPECT_NE(desc, nullptr) << type;
    if (desc == nullptr) return nullptr;
    const CVector3D p = Editor().GroundPoint(kWidth / 2, kHeight / 2);
    CObstacle* o = EditWorld().MakeObstacle(p.x, p.y, desc->index);
    EXPECT_NE(o, nullptr) << type;
    if (o == nullptr) return nullptr;
    DrawnFrame();
    drawn = DrawnBox();
    EXPECT_FALSE(drawn.Empty()) << type << " is not drawn";
    if (drawn.Empty()) return nullptr;
    EXPECT_GT((drawn.x1 - drawn.x0) * (drawn.y1 - drawn.y0), 100) << type;
    Drag(CMouse::kLeft, drawn.x0 - 30, drawn.y0 - 30, drawn.x1 + 30, drawn.y1 + 30);
    EXPECT_EQ(M().selection.Selected().size(), 1u) << type;
    return o;
  }
  float savedGravity_ = 0;

  // Every obstacle gone, the level empty for the next type.
  void Clear() {
    M().Cancel();
    while (EditWorld().GetObstacleCount() > 0) EditWorld().DeleteObject(EditWorld().GetObstacle(0));
    DrawnFrame();
  }
};

TEST_F(DemoObstaclePickTest, APressOnTheMiddleOfEachDrawnTypeDragsTurnsCopiesAndOpensIt) {
  ChooseTool(M().selectButton, CObstacleEditMode::kSelect);
  for (const char* type : kTypes) {
    SCOPED_TRACE(type);
    ScreenBox drawn;
    CObstacle* o = PlaceAndSelect(type, drawn);
    if (o == nullptr) continue;
    const int cx = drawn.CentreX(), cy = drawn.CentreY();

    // Drag: the obstacle follows the pointer's ground movement.
    const float x0 = o->GetX(), y0 = o->GetY();
    const CVector3D from = Editor().GroundPoint(cx, cy), to = Editor().GroundPoint(cx + 60, cy);
    Drag(CMouse::kLeft, cx, cy, cx + 60, cy);
    EXPECT_NEAR(o->GetX() - x0, to.x - from.x, 0.05f) << "not dragged";
    EXPECT_NEAR(o->GetY() - y0, to.y - from.y, 0.05f);

    // Turn: a right-button drag from the middle of where it is drawn now.
    drawn = DrawnBox();
    const float heading = o->GetHeading();
    Drag(CMouse::kRight, drawn.CentreX(), drawn.CentreY(), drawn.CentreX() + 40, drawn.CentreY());
    EXPECT_GT(std::fabs(o->GetHeading() - heading), 0.1f) << "not turned";

    // Copy: Shift and a drag leave a copy where it stood.
    drawn = DrawnBox();
    const int count = EditWorld().GetObstacleCount();
    const float x1 = o->GetX();
    Drag(CMouse::kLeft, drawn.CentreX(), drawn.CentreY(), drawn.CentreX() - 60, drawn.CentreY(), KEY_SHIFT);
    EXPECT_EQ(EditWorld().GetObstacleCount(), count + 1) << "not copied";
    EXPECT_LT(o->GetX(), x1 - 0.5f) << "not dragged with Shift";

    // Properties: a click on the middle of where it is drawn opens its dialog (the copy gone first).
    for (int i = EditWorld().GetObstacleCount() - 1; i >= 0; --i)
      if (EditWorld().GetObstacle(i) != o) EditWorld().DeleteObject(EditWorld().GetObstacle(i));
    drawn = DrawnBox();
    M().Cancel();
    ChooseTool(M().propertiesButton, CObstacleEditMode::kProperties);
    Click(drawn.CentreX(), drawn.CentreY());
    ASSERT_NE(Editor().obstacleDialog, nullptr) << "no properties";
    EXPECT_EQ(Editor().obstacleDialog->obstacle->GetDesc(), o->GetDesc());
    Editor().obstacleDialog->result = kDialogCancel;
    DrawnFrame();
    DrawnFrame();
    EXPECT_EQ(Editor().obstacleDialog, nullptr);
    ChooseTool(M().selectButton, CObstacleEditMode::kSelect);
    Clear();
  }
}

// A player walks into what it sees, and a press on the ground beside a model's foot meets the outline:
// every point of each type's standing model lies on its outline.
TEST_F(DemoObstaclePickTest, EachTypesOutlineCoversItsModelsFootprint) {
  for (const char* type : kTypes) {
    SCOPED_TRACE(type);
    const CObstacleDesc* desc = CObstacleDesc::Find(type);
    ASSERT_NE(desc, nullptr);
    ASSERT_NE(desc->model, nullptr);
    ASSERT_FALSE(desc->model->frames.empty());
    CObstacle* o = EditWorld().MakeObstacle(40, 40, desc->index);
    ASSERT_NE(o, nullptr);
    int outside = 0;
    float farthest = 0;
    for (const CVector3D& v : desc->model->frames[0].vertices.positions) {
      const float x = v.x * desc->vis_res_model_scale, y = v.y * desc->vis_res_model_scale;
      if (o->ContainsPoint(o->GetX() + x, o->GetY() + y)) continue;
      ++outside;
      farthest = std::max(farthest, std::hypot(x, y));
    }
    EXPECT_EQ(outside, 0) << "model points off the outline, the farthest " << farthest << " from its centre";
    EditWorld().DeleteObject(o);
  }
}

// The outline's points, seen through the camera at the ground's height, are where its lines are drawn;
// at z = 0, three units under the ground, nothing is.
TEST_F(DemoObstaclePickTest, OutlinesAreDrawnOnTheGroundTheObstaclesStandOn) {
  CTerrainMaps& terrain = EditWorld().GetTerrain();
  for (int r = 0; r <= terrain.GetRows(); ++r)
    for (int c = 0; c <= terrain.GetCols(); ++c) terrain.SetGround(c, r, 1500.0f);
  const float ground = terrain.GetGroundHeight(40, 40);
  ASSERT_GT(ground, 1.0f);
  Click(static_cast<int>(M().outlineToggle.x + M().outlineToggle.width / 2),
        static_cast<int>(M().outlineToggle.y + M().outlineToggle.height / 2));
  ASSERT_TRUE(EditWorld().obstacleShapesShown);
  // Neither model nor ground drawn: only the outlines on black.
  Editor().viewSwitches[CLevelEditor::kObstacle] = false;
  const CObstacleDesc* wall = CObstacleDesc::Find("wall");
  ASSERT_NE(wall, nullptr);
  CObstacle* o = EditWorld().MakeObstacle(40, 40, wall->index);
  ASSERT_NE(o, nullptr);
  for (int i = 0; i < 4; ++i) DrawnFrame();
  MoveTo(kWidth - 5, kHeight - 5);
  ASSERT_NEAR(o->StandingHeight(), ground, 1e-3f);
  const std::vector<unsigned char> frame = ReadGlFrame(0, 0, kWidth, kHeight);
  // The outline's colour is the obstacle's, white: a white pixel within two of the point.
  const auto whiteNear = [&](double sx, double sy) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = static_cast<int>(std::lround(sx)) + dx, y = static_cast<int>(std::lround(sy)) + dy;
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        const unsigned char* p = &frame[4 * (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x)];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) return true;
      }
    return false;
  };
  const std::vector<CObstacleVertex>& outline = wall->vertices;
  ASSERT_GE(outline.size(), 3u);
  int onGround = 0, atZero = 0;
  for (const CObstacleVertex& v : outline) {
    const float x = o->GetX() + v.x, y = o->GetY() + v.y;
    double gx = 0, gy = 0, zx = 0, zy = 0;
    ToScreen(CVector3D(x, y, ground), gx, gy);
    ToScreen(CVector3D(x, y, 0), zx, zy);
    ASSERT_GT(std::hypot(gx - zx, gy - zy), 10) << "the test cannot tell the heights apart";
    onGround += whiteNear(gx, gy) ? 1 : 0;
    atZero += whiteNear(zx, zy) ? 1 : 0;
  }
  SavePng("editor_obstacle_outlines.png");
  EXPECT_EQ(onGround, static_cast<int>(outline.size()));
  EXPECT_LT(atZero, static_cast<int>(outline.size()) / 2);
}

}  // namespace
