// The player's steering: keys to a unit move, walks to a point, turning toward the look point, and the
// "human" control that runs them.
#include <cmath>

#include "controls/steering_input.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "tests/characters/living_character_fixture.h"

namespace {

using lifetest::LivingCharacterTest;

class SteeringTest : public LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    // Ground without a land type: the move is scaled by speed and mass alone.
    world_->GetTerrain().Create(16, 16, 1.0f, 1.0f, nullptr, 0.0f, 290.0f);
    SetStat("speed", 1.0);
    SetStat("rot_speed", 2.0);
    Body()->SetAirborne(false);
    keys_.Clear();
  }
  // The impulse one read-and-apply adds with these keys down.
  CPlaneVector Push(std::initializer_list<int> down) {
    keys_.Clear();
    for (int key : down) keys_.now[key] = 1;
    Body()->Force() = CPlaneVector();
    steering_.ReadPlayerInput(character_, keys_, mouse_);
    steering_.Apply(character_);
    return Body()->Force();
  }

  CKeyboard keys_;
  CMouse mouse_;
  CSteeringInput steering_;
};

TEST_F(SteeringTest, StartsStillAndTurnsNothing) {
  const CSteeringInput fresh;
  EXPECT_EQ(fresh.moveMode, 0);
  EXPECT_EQ(fresh.turnMode, 1);
  EXPECT_EQ(fresh.moveScale, 1.0f);
  EXPECT_EQ(fresh.turnScale, 1.0f);
}

TEST_F(SteeringTest, KeysGiveAUnitMoveAndOppositeKeysCancel) {
  struct Case {
    std::initializer_list<int> keys;
    float x, y;
  };
  const float d = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {{'W', 'S'}, 0.0f, 0.0f},        {{'A', 'W'}, -d, -d},           {{KEY_RIGHT}, 1.0f, 0.0f},
      {{KEY_DOWN, 'D'}, d, d},         {{'A', 'D', KEY_UP}, 0.0f, -1.0f}, {{}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const CPlaneVector push = Push(c.keys);
    EXPECT_NEAR(push.x, c.x, 1e-6f);
    EXPECT_NEAR(push.y, c.y, 1e-6f);
  }
}

TEST_F(SteeringTest, AWalkToAPointGoesOnWithoutKeysAndKeysEndIt) {
  steering_.moveMode = CSteeringInput::kMoveToPoint;
  steering_.moveX = 11.0f;
  steering_.moveY = 12.0f;
  const CPlaneVector walk = Push({});
  EXPECT_EQ(steering_.moveMode, CSteeringInput::kMoveToPoint);
  EXPECT_NEAR(walk.x, 0.6f, 1e-6f);  // (3, 4) / 5
  EXPECT_NEAR(walk.y, 0.8f, 1e-6f);
  const CPlaneVector keyed = Push({KEY_LEFT});
  EXPECT_EQ(steering_.moveMode, CSteeringInput::kMoveAlong);
  EXPECT_NEAR(keyed.x, -1.0f, 1e-6f);
  // Arrival: within 0.5 the walk ends.
  steering_.moveMode = CSteeringInput::kMoveToPoint;
  steering_.moveX = 8.3f;
  steering_.moveY = 8.3f;
  const CPlaneVector arrived = Push({});
  EXPECT_EQ(steering_.moveMode, CSteeringInput::kMoveAlong);
  EXPECT_EQ(arrived.x, 0.0f);
  EXPECT_EQ(arrived.y, 0.0f);
}

TEST_F(SteeringTest, TurningPullsTowardTheLookPointByTheShortWay) {
  struct Case {
    float lookX, lookY;  // relative to the character
    float heading;
    float torque;        // d x rot_speed
  };
  const float pi = 3.14159265f;
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f, pi / 2 * 2.0f},          // facing -y, looking +x: a quarter turn
      {0.0f, -1.0f, 0.5f, (2 * pi - 0.5f - 2 * pi) * 2.0f},  // angle 2 pi from 0.5: the short way back
      {0.0f, 0.0f, 0.0f, (3 * pi / 2 - 2 * pi) * 2.0f},      // the centre itself: angle 3 pi / 2
  };
  for (const Case& c : cases) {
    character_->Rotate(c.heading - character_->GetHeading());
    character_->SetSpin(0.0f);
    character_->SetDrag(0.0f);
    character_->SetRollingFriction(0.0f);
    steering_.moveMode = CSteeringInput::kMoveAlong;
    steering_.moveX = steering_.moveY = 0.0f;
    steering_.turnMode = CSteeringInput::kTurnToLook;
    steering_.lookX = character_->GetX() + c.lookX;
    steering_.lookY = character_->GetY() + c.lookY;
    steering_.Apply(character_);
    character_->UpdateMotion(1.0f);
    EXPECT_NEAR(character_->GetSpin(), c.torque, 1e-3f);
  }
}

TEST_F(SteeringTest, TheHumanControlDrivesItsCharacterFromTheProgramsKeys) {
  character_->requests.emplace_back(CControlRequest::kPush, "human", "", true);
  Keyboard().Clear();
  Keyboard().now[int{'D'}] = 1;
  Body()->Force() = CPlaneVector();
  character_->Update(0.05f);
  Keyboard().Clear();
  ASSERT_EQ(character_->controls.size(), 1u);
  EXPECT_EQ(character_->controls.back()->name, "human");
  // The push east is in the body's impulse; the collision world's step turns it into motion.
  EXPECT_GT(Body()->Force().x, 0.0f);
  EXPECT_EQ(Body()->Force().y, 0.0f);
}

TEST_F(SteeringTest, ARightClickWalksToTheGroundUnderTheMouseUnlessItIsWithinHalfAUnit) {
  mouse_.x = 400;
  mouse_.y = 300;
  // Wherever the camera puts the mouse's ground point (without a window, the map's corner), it is the aim
  // point and what a click walks to.
  Push({});
  const CVector3D g(character_->aimPoint[0], character_->aimPoint[1], 0.0f);
  struct Case {
    float offset;  // of the character from the clicked point, along x
    int mode;
  };
  for (const Case& c : {Case{0.4f, CSteeringInput::kMoveAlong}, Case{3.0f, CSteeringInput::kMoveToPoint}}) {
    SCOPED_TRACE(c.offset);
    steering_ = CSteeringInput();
    character_->SetPosition(g.x + c.offset, g.y);
    mouse_.right = 1;
    mouse_.lastRight = 0;
    const CPlaneVector push = Push({});
    EXPECT_EQ(steering_.moveMode, c.mode);
    EXPECT_NEAR(character_->aimPoint[0], g.x, 1e-4f);
    EXPECT_NEAR(character_->aimPoint[1], g.y, 1e-4f);
    if (c.mode == CSteeringInput::kMoveAlong) {
      EXPECT_EQ(push.x, 0.0f);  // set and ended by the same call
    } else {
      EXPECT_NEAR(push.x, -1.0f, 1e-5f);  // a unit move toward the point
      // Let go, the walk goes on.
      mouse_.lastRight = 1;
      mouse_.right = 0;
      Push({});
      EXPECT_EQ(steering_.moveMode, CSteeringInput::kMoveToPoint);
      EXPECT_NEAR(steering_.moveX, g.x, 1e-4f);
    }
  }
}

}  // namespace
