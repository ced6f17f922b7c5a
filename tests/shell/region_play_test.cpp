// The demo level's regions in the real game's frame loop (the start level made by the level maker, the
// demo data and settings): the camp's gate greets the player with a chime and a conversation, the spring
// fires once a second under whoever stands in it, the notice board stops the player like a wall and a right
// click on it within reach reads it through the interact skill.
#include "frame_test_support.h"

#include <cmath>
#include <string>

#include "characters/character.h"
#include "controls/steering_input.h"
#include "collision/rigid_body.h"
#include "objects/region.h"
#include "platform/camera.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/sys/events.h"
#include "platform/sys/input.h"
#include "runtime/action_scripts.h"
#include "runtime/action_state.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace frametest {
namespace {

class RegionPlayTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (started_) EnterNewGame();
  }
  // Frames of 20 ms.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      g_nowMs += 20.0;
      RunFrames(1);
    }
  }
  CRegion* Region(const std::string& source) const {
    CClassObjectList* list = CActionWorld::Current->GetClassObjectList(kRegionClassGuid);
    for (int i = 0; list != nullptr && i < list->GetObjectCount(); ++i)
      if (auto* region = dynamic_cast<CRegion*>(list->GetObjectAt(i)); region && region->sourceName == source)
        return region;
    return nullptr;
  }
  // Puts the player standing at (x, y).
  void Place(CCharacter* player, float x, float y) {
    player->SetPosition(x, y);
    player->SetBaseHeight(CActionWorld::Current->GetTerrain().GetGroundHeight(x, y));
    if (CRigidBody* body = player->GetBody()) body->Velocity() = CPlaneVector();
  }
  static double Avar(const char* name) { return ActionScripts::ActionVars().GetNumber(name); }
};

TEST_F(RegionPlayTest, TheDemoLevelsRegionsGreetCountAndStopThePlayer) {
  Step(5);
  CActionWorld* world = CActionWorld::Current;
  ASSERT_NE(world, nullptr);
  CCharacter* player = world->FindCharacter("player");
  ASSERT_NE(player, nullptr);
  CRegion* gate = Region("camp_gate");
  CRegion* spring = Region("meadow/spring");
  CRegion* board = Region("notice_board");
  ASSERT_TRUE(gate != nullptr && spring != nullptr && board != nullptr);
  EXPECT_TRUE(board->IsPhysical());
  EXPECT_FALSE(gate->IsPhysical() || spring->IsPhysical());

  // The spring, before anyone else comes near it: once in the first frame, then once a second.
  const double visits = Avar("spring_visits");
  const CVector2D middle = spring->GetCentre();
  Place(player, middle.x, middle.y);
  Step(1);
  EXPECT_EQ(Avar("spring_visits"), visits + 1);
  Step(124);  // 2.5 s in all
  EXPECT_EQ(Avar("spring_visits"), visits + 3);

  // The gate: walking south into it from the camp.
  Place(player, 32.0f, 36.3f);
  Step(2);
  const std::size_t sounds = ActionScripts::State().sounds.size();
  ASSERT_FALSE(world->IsEventOpen());
  input::test::InjectKeys({'S'});
  for (int i = 0; i < 150 && !world->IsEventOpen(); ++i) Step(1);
  input::test::InjectKeys({});
  EXPECT_TRUE(world->IsEventOpen());
  EXPECT_GT(player->GetY(), 37.0f);  // its circle reaches over the gate's north edge at 37.5
  EXPECT_EQ(ActionScripts::State().sounds.size(), sounds + 1);
  world->EndEvent();
  Step(2);

  // The notice board: holding D against its west face.
  Place(player, 32.4f, 27.1f);
  Step(2);
  input::test::InjectKeys({'D'});
  float furthest = 0;
  for (int i = 0; i < 100; ++i) {
    Step(1);
    furthest = std::max(furthest, player->GetX());
  }
  input::test::InjectKeys({});
  EXPECT_GT(furthest, 32.6f);
  EXPECT_LT(furthest + 0.5f * player->GetShapeSize(), 33.4f + 0.05f);
}

// The gate greets once a game: answered, the greeting is not shown again at the next pass.
TEST_F(RegionPlayTest, TheCampGateGreetsOnceAGame) {
  Step(5);
  CActionWorld* world = CActionWorld::Current;
  ASSERT_NE(world, nullptr);
  CCharacter* player = world->FindCharacter("player");
  ASSERT_NE(player, nullptr);
  const auto walkIntoTheGate = [&] {
    Place(player, 32.0f, 36.3f);
    Step(2);
    EXPECT_FALSE(world->IsEventOpen());
    const float from = player->GetY();
    input::test::InjectKeys({'S'});
    for (int i = 0; i < 150 && !world->IsEventOpen() && player->GetY() < from + 1.5f; ++i) Step(1);
    input::test::InjectKeys({});
  };
  walkIntoTheGate();
  ASSERT_TRUE(world->IsEventOpen());
  EXPECT_EQ(world->GetConversationWindow().Event().Choices().size(), 1u);
  // "Thanks.", the only answer (the one selected), as a left button let go in the conversation takes it.
  CMouse click;
  click.OnButton(CMouse::kLeft, true);
  click.RollOver(0.0f);
  click.OnButton(CMouse::kLeft, false);
  world->GetConversationWindow().HandleMouse(click, 0.0f, 0.0f);
  Step(2);
  ASSERT_FALSE(world->IsEventOpen());
  EXPECT_EQ(Avar("camp_greeted"), 1);

  walkIntoTheGate();
  EXPECT_GT(player->GetY(), 37.0f);  // into the gate again
  Step(5);
  EXPECT_FALSE(world->IsEventOpen());
}

// S held from the camp into its gate until the greeting holds the world, and the greeting answered. A key
// let go while the greeting waits is let go for the player too: after the answer it stands where the
// greeting found it, however fast it walked into the gate. A key held on through the answer walks it on.
TEST_F(RegionPlayTest, AKeyLetGoWhileTheGreetingWaitsLeavesThePlayerStandingAfterTheAnswer) {
  Step(5);
  CActionWorld* world = CActionWorld::Current;
  ASSERT_NE(world, nullptr);
  CCharacter* player = world->FindCharacter("player");
  ASSERT_NE(player, nullptr);
  // The elder walks the camp's southern edge through the gate, and would shove whoever stands there.
  CCharacter* elder = world->FindCharacter("elder");
  ASSERT_NE(elder, nullptr);
  world->DeleteObject(elder);
  const struct {
    const char* name;
    bool heldOn;
  } cases[] = {{"let go while the greeting waits", false}, {"held on through the answer", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Greeted afresh.
    ActionScripts::ActionVars().Remove("camp_greeted");
    Place(player, 32.0f, 36.3f);
    Step(2);
    ASSERT_FALSE(world->IsEventOpen());
    input::test::InjectKeys({'S'});
    for (int i = 0; i < 150 && !world->IsEventOpen(); ++i) Step(1);
    ASSERT_TRUE(world->IsEventOpen());
    const CRigidBody* body = player->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_GT(std::hypot(body->Velocity().x, body->Velocity().y), 1.0f) << "walking into the gate";
    if (!c.heldOn) input::test::InjectKeys({});
    Step(10);
    const float x = player->GetX(), y = player->GetY();
    CMouse click;
    click.OnButton(CMouse::kLeft, true);
    click.RollOver(0.0f);
    click.OnButton(CMouse::kLeft, false);
    world->GetConversationWindow().HandleMouse(click, 0.0f, 0.0f);
    Step(25);
    input::test::InjectKeys({});
    ASSERT_FALSE(world->IsEventOpen());
    const float moved = std::hypot(player->GetX() - x, player->GetY() - y);
    if (c.heldOn) {
      EXPECT_GT(player->GetY() - y, 0.3f) << "walks on south";
    } else {
      EXPECT_LT(moved, 0.01f) << "walked on " << player->GetX() - x << ", " << player->GetY() - y;
    }
    Step(2);
  }
}

TEST_F(RegionPlayTest, ARightClickWithinReachReadsTheNoticeBoard) {
  Step(5);
  CActionWorld* world = CActionWorld::Current;
  ASSERT_NE(world, nullptr);
  CCharacter* player = world->FindCharacter("player");
  CRegion* board = Region("notice_board");
  ASSERT_TRUE(player != nullptr && board != nullptr);
  // Four units west of the board: within reach, and far enough that the skill's probe (a circle of radius
  // 1 on the aim point) does not touch the player, who can be examined too.
  Place(player, 30.0f, 27.1f);
  Step(3);  // the camera follows the player there
  // The screen point whose ground point (as the mouse aims at it) lies nearest the board's middle.
  const CVector2D middle = board->GetCentre();
  int bestX = -1, bestY = -1;
  float best = 1e9f;
  for (int y = 0; y < CCamera3D::GetScreenHeight(); y += 2)
    for (int x = 0; x < CCamera3D::GetScreenWidth(); x += 2) {
      CVector3D g;
      GroundUnderPixel(*player, x, y, g);
      const float d = (g.x - middle.x) * (g.x - middle.x) + (g.y - middle.y) * (g.y - middle.y);
      if (board->ContainsPoint(g.x, g.y) && d < best) {
        best = d;
        bestX = x;
        bestY = y;
      }
    }
  ASSERT_GE(bestX, 0) << "the board is not on the screen";
  ASSERT_FALSE(world->IsEventOpen());
  Mouse().OnMove(bestX, bestY);
  events_test::PushMouseButton(MouseButton::Right, true, 1);
  for (int i = 0; i < 20 && !world->IsEventOpen(); ++i) {
    Mouse().OnMove(bestX, bestY);
    Step(1);
  }
  events_test::PushMouseButton(MouseButton::Right, false, 1);
  Step(1);
  EXPECT_TRUE(world->IsEventOpen());
}

}  // namespace
}  // namespace frametest
