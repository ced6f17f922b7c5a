// The interact skill: the probe it drops within reach, what it examines and who it stops.
#include "skills/interact_skill.h"

#include <gtest/gtest.h>

#include <sstream>

#include "collision/rigid_body.h"
#include "runtime/action_scripts.h"
#include "tests/skills/skill_world_fixture.h"
#include "world/class_guids.h"

namespace {

// Drives the skill in slot 0 of a character at (8, 8) and counts, through script variables, which
// characters nearby get examined. Click only sets the aim and raises the request; a skill update
// must follow to drop the probe, and a collision update to let the probe meet what lies under it
// and go. The variables belong to no test object, so set-up clears them before each test.
class InteractTest : public skilltest::SkillWorldTest {
 protected:
  void SetUp() override {
    SkillWorldTest::SetUp();
    LoadSkill<CInteractSkillDesc>("interact", "*activation_scheme = \"hold\";");
    character_->name = "player";
    ActionScripts::ActionVars().Clear();
  }
  CSkill* Interact() const { return character_->skills[0]; }
  // An NPC that records its examinations in the action variable of its name.
  CCharacter* Sign(const std::string& name, float x, float y) {
    CCharacter* sign = MakeAt(name, x, y);
    // For "post" this runs avar("post", add(avar("post"), 1)), so a second examination would show
    // as 2 and not pass unseen.
    sign->interactAction = "avar(\"" + name + "\", add(avar(\"" + name + "\"), 1));";
    return sign;
  }
  double Count(const std::string& name) { return ActionScripts::ActionVars().GetNumber(name); }
  void Click(float x, float y) {
    character_->aimPoint[0] = x;
    character_->aimPoint[1] = y;
    Interact()->activationRequested = 1;
  }
};

// The fixture sets the range to 6, so the reach is 5: the post at 13 - 8 = 5.0 is examined, the
// one at 13.5 - 8 = 5.5 is not.
TEST_F(InteractTest, TheReachIsTheRangeLessOneInclusive) {
  Sign("post", 13.0f, 8.0f);
  Sign("far_post", 8.0f, 13.5f);
  Frames(1, 0.02f);
  Click(13.0f, 8.0f);  // 5.0 away
  Frames(2, 0.02f);
  EXPECT_EQ(Count("post"), 1);
  Frames(1, 0.02f);  // released
  Click(8.0f, 13.5f);  // 5.5 away
  Frames(2, 0.02f);
  EXPECT_EQ(Count("far_post"), 0);
  EXPECT_TRUE(Objects<CInteractPoint>().empty());
}

TEST_F(InteractTest, AnExaminationStopsThePlayerAndTheProbeIsGoneAfterOneUpdate) {
  Sign("post", 10.0f, 8.0f);
  character_->steering.moveMode = 1;
  character_->steering.moveX = 1;
  Body()->Velocity() = CPlaneVector(3, 0);
  Click(10.0f, 8.0f);
  character_->UpdateSkills(0.02f);
  ASSERT_EQ(Objects<CInteractPoint>().size(), 1u);
  world_->GetCollisionWorld().Update(0.02f);
  EXPECT_EQ(Count("post"), 1);
  EXPECT_EQ(character_->steering.moveMode, 0);
  EXPECT_EQ(character_->steering.moveX, 0);
  EXPECT_EQ(Body()->Velocity().x, 0);
  EXPECT_TRUE(Objects<CInteractPoint>().empty());
  // Nothing examinable under the probe: gone all the same, nobody stopped.
  Body()->Velocity() = CPlaneVector(3, 0);
  character_->aimPoint[0] = 6.0f;
  // The skill is still active from the first click; a new request alone would just hold it, and no
  // second probe would drop.
  Interact()->Deactivate();
  Interact()->activationRequested = 1;
  character_->UpdateSkills(0.02f);
  world_->GetCollisionWorld().Update(0.02f);
  EXPECT_TRUE(Objects<CInteractPoint>().empty());
  EXPECT_EQ(Body()->Velocity().x, 3);
}

TEST_F(InteractTest, AProbeReadFromALevelRemovesItself) {
  auto* point = dynamic_cast<CInteractPoint*>(world_->CreateObject(kInteractPointClassGuid));
  ASSERT_NE(point, nullptr);
  std::ostringstream out;
  EXPECT_TRUE(point->Save(out));
  EXPECT_TRUE(out.str().empty());
  std::istringstream in;
  EXPECT_TRUE(point->Load(in));
  world_->GetCollisionWorld().Update(0.02f);
  EXPECT_TRUE(Objects<CInteractPoint>().empty());
}

TEST_F(InteractTest, WithoutARangeNothingIsWithinReach) {
  // The fixture sets this to 6; without it even a post 1.0 away is out of reach and no probe is
  // made.
  JasGlobalStore.Remove("ch_int_detect_range");
  Sign("post", 9.0f, 8.0f);
  Click(9.0f, 8.0f);
  character_->UpdateSkills(0.02f);
  EXPECT_TRUE(Objects<CInteractPoint>().empty());
}

}  // namespace
