// A click of the editor that picks one object picks what is drawn under the pointer: for every obstacle
// type and every character of the demo, standing near each side and corner of the view on level ground and
// on a slope, a click on the middle of the screen box its model fills selects the obstacle (or deletes it
// with the delete tool, or deletes the character with a right click), and a click on the bare ground beside
// it picks nothing. Light and spawn markers, drawn flat on the ground level the editor looks at, are picked
// the same way where they are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "characters/character.h"
#include "editor/editor_class_lists.h"
#include "editor/pointer_pick.h"
#include "effects/light_object.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "render/scene.h"
#include "terrain/terrain_maps.h"
#include "tests/editor/demo_editor_fixture.h"
#include "tests/support/box_texts.h"

namespace {

using editortest::ScreenBox;
constexpr int kWidth = editortest::EditorGlTest::kWidth;
constexpr int kViewLeft = editortest::EditorGlTest::kViewLeft;

enum class Ground { kLevel, kSlope };
enum class Kind { kObstacle, kCharacter, kLight, kSpawn };

struct PickCase {
  Ground ground;
  Kind kind;
  const char* name;
};

std::string CaseName(const ::testing::TestParamInfo<PickCase>& info) {
  return std::string(info.param.ground == Ground::kLevel ? "Level" : "Slope") + "_" + info.param.name;
}

// Where the objects stand on the screen: near each side and each corner of the view.
struct ScreenSpot {
  const char* where;
  int x, y;
};
constexpr ScreenSpot kSpots[] = {
    {"top left", 150, 210},    {"top", 430, 210},    {"top right", 700, 210}, {"left", 150, 370},
    {"right", 700, 370},       {"bottom left", 150, 530}, {"bottom", 430, 530}, {"bottom right", 700, 530},
};

class DrawnPickTest : public editortest::DemoEditorTest, public ::testing::WithParamInterface<PickCase> {
 protected:
  void SetUp() override {
    DemoEditorTest::SetUp();
    if (GetParam().ground == Ground::kSlope) {
      // Rising to the east and to the south, some fifteen units across the level.
      CTerrainMaps& terrain = EditWorld().GetTerrain();
      for (int r = 0; r <= terrain.GetRows(); ++r)
        for (int c = 0; c <= terrain.GetCols(); ++c)
          terrain.SetGround(c, r, 500.0f * (2.0f + 0.12f * static_cast<float>(c) + 0.08f * static_cast<float>(r)));
    }
    Editor().cameraTarget[2] = EditWorld().GetTerrain().GetGroundHeight(40, 40);
    const Kind kind = GetParam().kind;
    Tap(kind == Kind::kObstacle ? KEY_F3 : kind == Kind::kLight ? KEY_F6 : KEY_F4);
    DrawnFrame();
    msgbox::ClearRecorded();
  }
  // The ground point that shows at the screen point: the editor's plane point, moved to the height of the
  // ground found there until the two agree.
  CVector3D GroundShownAt(int sx, int sy) const {
    float z = Editor().cameraTarget[2];
    CVector3D p;
    for (int i = 0; i < 20; ++i) {
      p = Editor().PointAtHeight(sx, sy, z);
      z = EditWorld().GetTerrain().GetGroundHeight(p.x, p.y);
    }
    return p;
  }

  bool Stands() const {
    switch (GetParam().kind) {
      case Kind::kObstacle: return obstacle_ != nullptr;
      case Kind::kCharacter: return character_ != nullptr;
      default: return Count() == 1;
    }
  }
  // Whether the ground point lies on the object, where a pick at the ground point would take it.
  bool Contains(float x, float y) const {
    switch (GetParam().kind) {
      case Kind::kObstacle: return obstacle_->ContainsPoint(x, y);
      case Kind::kCharacter: return character_->ContainsPoint(x, y);
      case Kind::kLight: return Editor().lightMode.FindLightAt(x, y) != nullptr;
      case Kind::kSpawn: return EditWorld().IsNearSpawn(x, y, 0.0f);
    }
    return false;
  }
  // How many objects of the case's kind the level holds.
  int Count() const {
    switch (GetParam().kind) {
      case Kind::kObstacle: return EditWorld().GetObstacleCount();
      case Kind::kCharacter: return EditWorld().GetCharacterCount();
      case Kind::kLight: return EditorClassList<CLightObject, CLightObjectFactory>(&EditWorld()).GetSize();
      case Kind::kSpawn: return static_cast<int>(EditWorld().GetSpawns().size());
    }
    return 0;
  }
  // Draws the case's object, or leaves it out of the frame.
  void Show(bool shown) {
    CScene& scene = EditWorld().GetScene();
    switch (GetParam().kind) {
      case Kind::kObstacle:
      case Kind::kCharacter: {
        CRenderable* drawn = obstacle_ != nullptr ? static_cast<CRenderable*>(obstacle_) : character_;
        if (shown)
          scene.AddRenderable(drawn);
        else
          scene.Unregister(drawn);
        break;
      }
      case Kind::kLight: Editor().viewSwitches[CLevelEditor::kLight] = shown; break;
      case Kind::kSpawn: Editor().viewSwitches[CLevelEditor::kCharacter] = shown; break;
    }
  }

  // The object of the case, standing where the screen point shows the ground; markers are placed by the
  // mode's own click.
  void Make(const ScreenSpot& spot) {
    const CVector3D p = GroundShownAt(spot.x, spot.y);
    switch (GetParam().kind) {
      case Kind::kObstacle: {
        const CObstacleDesc* desc = CObstacleDesc::Find(GetParam().name);
        ASSERT_NE(desc, nullptr);
        obstacle_ = EditWorld().MakeObstacle(p.x, p.y, desc->index);
        ASSERT_NE(obstacle_, nullptr);
        break;
      }
      case Kind::kCharacter:
        character_ = EditWorld().MakeCharacter(0);
        character_->SetPosition(p.x, p.y);
        character_->SetBaseHeight(0);
        ASSERT_TRUE(character_->LoadNpc(GetParam().name));
        character_->controlsActive = 0;
        break;
      case Kind::kLight:
        Editor().lightMode.tool = CLightEditMode::kPlace;
        ClickWith(CMouse::kLeft, spot.x, spot.y);
        break;
      case Kind::kSpawn:
        Editor().characterMode.tool = CCharacterEditMode::kSpawns;
        ClickWith(CMouse::kLeft, spot.x, spot.y);
        break;
    }
    DrawnFrame();
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  }

  // The screen box the object's model (or marker) fills: the pixels that change when it is drawn, on
  // black ground.
  ScreenBox DrawnBox() {
    Editor().viewSwitches[CLevelEditor::kLand] = false;
    MoveTo(kWidth - 5, kHeight - 5);
    Show(false);
    DrawnFrame();
    const std::vector<unsigned char> without = ReadGlFrame(0, 0, kWidth, kHeight);
    Show(true);
    DrawnFrame();
    const std::vector<unsigned char> with = ReadGlFrame(0, 0, kWidth, kHeight);
    Editor().viewSwitches[CLevelEditor::kLand] = true;
    DrawnFrame();
    return ChangedBox(without, with);
  }

  // A point of bare ground at the height of the box's middle, beside the box on the side with more room,
  // whose ground point lies off the object's outline.
  bool BareGroundBeside(const ScreenBox& box, int& x, int& y) const {
    y = box.CentreY();
    const bool right = kWidth - box.x1 > box.x0 - kViewLeft;
    for (int gap = 15; gap < 300; gap += 5) {
      x = right ? box.x1 + gap : box.x0 - gap;
      if (x <= kViewLeft || x >= kWidth - 1) return false;
      const CVector3D g = Editor().GroundPoint(x, y);
      if (!Contains(g.x, g.y) && DrawnObstacleAt(Editor(), x, y) == nullptr &&
          DrawnCharacterAt(Editor(), x, y) == nullptr)
        return true;
    }
    return false;
  }

  CObstacleEditMode& Obstacles() const { return Editor().obstacleMode; }
  void ChooseTool(CGuiElement& button) {
    ClickWith(CMouse::kLeft, static_cast<int>(button.x + button.width / 2), static_cast<int>(button.y + button.height / 2));
  }

  CObstacle* obstacle_ = nullptr;
  CCharacter* character_ = nullptr;
};

TEST_P(DrawnPickTest, AClickOnTheMiddleOfWhatIsDrawnPicksItAndOneOnTheGroundBesideItDoesNot) {
  const Kind kind = GetParam().kind;
  if (kind == Kind::kObstacle) {
    ChooseTool(Obstacles().selectButton);
    ASSERT_EQ(Obstacles().tool, CObstacleEditMode::kSelect);
  }
  for (const ScreenSpot& spot : kSpots) {
    SCOPED_TRACE(spot.where);
    Make(spot);
    if (!Stands()) continue;
    const ScreenBox drawn = DrawnBox();
    ASSERT_FALSE(drawn.Empty()) << "not drawn";
    EXPECT_GT((drawn.x1 - drawn.x0) * (drawn.y1 - drawn.y0), 100);
    int bx = 0, by = 0;
    ASSERT_TRUE(BareGroundBeside(drawn, bx, by)) << "no bare ground beside the box " << drawn.x0 << "," << drawn.y0
                                                  << " - " << drawn.x1 << "," << drawn.y1;
    const std::string where = "clicked at " + std::to_string(drawn.CentreX()) + "," + std::to_string(drawn.CentreY()) +
                              " in the box " + std::to_string(drawn.x0) + "," + std::to_string(drawn.y0) + " - " +
                              std::to_string(drawn.x1) + "," + std::to_string(drawn.y1);
    const int count = Count();
    if (kind == Kind::kObstacle) {
      ClickWith(CMouse::kLeft, bx, by);
      EXPECT_TRUE(Obstacles().selection.Selected().empty()) << "the ground beside it picked it";
      ClickWith(CMouse::kLeft, drawn.CentreX(), drawn.CentreY());
      ASSERT_EQ(Obstacles().selection.Selected().size(), 1u) << where;
      EXPECT_EQ(Obstacles().selection.Selected().front().Get(), obstacle_);
      Obstacles().Cancel();
      // The delete tool takes the same click, where the obstacle is drawn now (a loose one on the slope
      // may have slid once it collided again).
      Obstacles().tool = CObstacleEditMode::kDelete;
      const ScreenBox now = DrawnBox();
      ASSERT_FALSE(now.Empty()) << "not drawn";
      ClickWith(CMouse::kLeft, now.CentreX(), now.CentreY());
      EXPECT_EQ(Count(), count - 1) << "not deleted at " << now.CentreX() << "," << now.CentreY();
      Obstacles().tool = CObstacleEditMode::kSelect;
    } else {
      // Characters and spawn points go with a right click, lights with the light mode's delete tool.
      const CMouse::Button button = kind == Kind::kLight ? CMouse::kLeft : CMouse::kRight;
      if (kind == Kind::kLight) Editor().lightMode.tool = CLightEditMode::kDelete;
      ClickWith(button, bx, by);
      ASSERT_EQ(Count(), count) << "the ground beside it took it";
      ClickWith(button, drawn.CentreX(), drawn.CentreY());
      EXPECT_EQ(Count(), count - 1) << where;
    }
    if (Count() == count) {
      if (obstacle_ != nullptr) EditWorld().DeleteObject(obstacle_);
      if (character_ != nullptr) EditWorld().DeleteObject(character_);
      if (kind == Kind::kSpawn) EditWorld().RemoveSpawn(EditWorld().GetSpawns().front().x, EditWorld().GetSpawns().front().y);
      ASSERT_NE(kind, Kind::kLight) << "a light left standing";
    }
    obstacle_ = nullptr;
    character_ = nullptr;
  }
}

std::vector<PickCase> Cases() {
  std::vector<PickCase> cases;
  for (Ground ground : {Ground::kLevel, Ground::kSlope}) {
    for (const char* type : {"bush", "crate", "crate_small", "lamp", "pillar", "wall"})
      cases.push_back({ground, Kind::kObstacle, type});
    for (const char* name : {"player", "elder", "boar", "piglet", "sign", "raider", "roller", "pusher", "turret", "sack"})
      cases.push_back({ground, Kind::kCharacter, name});
  }
  // The markers lie on the ground level the editor looks at; on a slope the ground under them is elsewhere.
  cases.push_back({Ground::kSlope, Kind::kLight, "light"});
  cases.push_back({Ground::kSlope, Kind::kSpawn, "spawn"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(DemoObjects, DrawnPickTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
