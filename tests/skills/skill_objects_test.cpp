// The skills that put objects into the world: boom's bombs and blasts, doofus's streaks, flare's flares
// and demons, and what a level file keeps of them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "collision/rigid_body.h"
#include "skills/boom_skill.h"
#include "skills/doofus_skill.h"
#include "skills/flare_skill.h"
#include "skills/interact_skill.h"
#include "tests/skills/skill_world_fixture.h"
#include "world/class_guids.h"

namespace {

// Checks the objects that skills leave in the world, from their making to their removal. Objects
// come either from a skill activated in slot 1 or straight from a class GUID with their fields set
// by hand. A test then steps the collision world alone, steps the whole world, or calls an overlap
// or collide handler directly. What is left is found by walking the level's object list, so an
// object merely marked for removal still shows there until an update takes it out.
constexpr const char* kBoom =
    "*activation_scheme = \"custom\"; *damage = 30; *boom_rad = 4; *grow_time = 0.5; *start_height = 10;"
    "*fall_speed = 5; *mass = 400;";

class SkillObjectTest : public skilltest::SkillWorldTest {
 protected:
  void SetUp() override {
    SkillWorldTest::SetUp();
    character_->name = "player";
    SetStat("health", 1000);
  }
  // Slot 1 holds the skill, selected; the character aims at (x, y).
  CSkill* Hold(const std::string& id, float aimX, float aimY) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(character_->SetSkill(1, id));
    character_->SelectSkill(1);
    character_->aimPoint[0] = aimX;
    character_->aimPoint[1] = aimY;
    return character_->skills[1];
  }
  // A health of 1000 is far above the damage dealt here, at most 30, so the target lives on and
  // its damage member can be read afterwards.
  CCharacter* Victim(float x, float y) {
    CCharacter* npc = MakeAt("boar", x, y);
    npc->stats.Get("health").SetBase(1000);
    return npc;
  }
};

// ---- boom ----

TEST_F(SkillObjectTest, ABombLowEnoughGoesOffAtOnceAndAHighOneAfterItsFall) {
  auto* desc = LoadSkill<CBoomSkillDesc>("boom", kBoom);
  // LoadSkill returns the registered description itself, so a change here applies to bombs made
  // after it. A start of 0.4 is already below the 0.5 at which a bomb goes off, so one update is
  // enough.
  desc->startHeight = 0.4f;
  Hold("boom", 4, 4)->Activate();
  ASSERT_EQ(Objects<CBomb>().size(), 1u);
  world_->GetCollisionWorld().Update(0.02f);
  EXPECT_TRUE(Objects<CBomb>()[0]->goneOff);
  EXPECT_EQ(Objects<CBombBlast>().size(), 1u);

  desc->startHeight = 10;
  character_->skills[1]->Activate();
  // The first bomb stays in the world after its blast, so the new one is the last in the list.
  CBomb* high = Objects<CBomb>().back();
  EXPECT_EQ(high->GetX(), 4.0f);
  int frame = 0;
  // The frame limit ends the loop if the bomb never goes off; the time check below then fails, as
  // 200 frames are 4 s.
  while (!high->goneOff && frame < 200) {
    world_->GetCollisionWorld().Update(0.02f);
    ++frame;
  }
  // 10 at 5 a second drops below 0.5 after 1.9 s (frame 95 or 96 of 0.02 s, by the rounding of 95 steps).
  EXPECT_NEAR(static_cast<float>(frame) * 0.02f, 1.9f, 0.021f);
  EXPECT_TRUE(high->GetShape()->Collides());
  // The last 0.5 takes about 5 frames at 5 a second. Ten frames would carry the bomb below the
  // ground if the height were not held at 0.
  for (int i = 0; i < 10; ++i) world_->GetCollisionWorld().Update(0.02f);
  EXPECT_EQ(high->height, 0.0f);
}

TEST_F(SkillObjectTest, TheBlastHurtsEachTargetOnceOnlyOnceGrown) {
  auto* desc = LoadSkill<CBoomSkillDesc>("boom", kBoom);
  // A start this low makes the bomb go off in the first frame, so the time measured is nearly all
  // the blast's 0.5 s of growth.
  desc->startHeight = 0.1f;
  CCharacter* boar = Victim(5.0f, 4.0f);
  Hold("boom", 4, 4)->Activate();
  float seconds = 0;
  float hurtAt = -1;
  for (int i = 0; i < 60; ++i) {
    world_->Update(0.02f);
    seconds += 0.02f;
    if (hurtAt < 0 && boar->damage > 0) hurtAt = seconds;
  }
  EXPECT_GT(hurtAt, 0.5f);
  EXPECT_LT(hurtAt, 0.6f);
  // The boar stands 1 from the centre, well inside the radius of 4. A total of exactly 30 after 60
  // frames shows a single dose, not one for each frame of contact.
  EXPECT_FLOAT_EQ(boar->damage, 30.0f);
  EXPECT_TRUE(Objects<CBombBlast>().empty());
  EXPECT_EQ(Objects<CBomb>().size(), 1u);
}

TEST_F(SkillObjectTest, TheBlastPushesCircularBodiesAndDamagesByMask) {
  // Made without a bomb and never updated: the handler is called by hand, so growth plays no part
  // and just the push and the damage are seen.
  auto* blast = dynamic_cast<CBombBlast*>(world_->CreateObject(kBombBlastClassGuid));
  ASSERT_NE(blast, nullptr);
  blast->SetCentre(4, 4);
  blast->damage = 10;
  blast->blastRadius = 3;
  CCharacter* boar = Victim(5.0f, 4.0f);
  CCharacter* centred = Victim(4.0f, 4.0f);
  CCircleShape bodyOnly;  // a body without the damage bit: pushed only
  bodyOnly.SetCentre(4, 6);
  bodyOnly.SetRigidBody(new CRigidBody(1, 0, 0, &bodyOnly));
  CCircleShape bare;  // neither body nor bit
  // With no body to push and no bit to damage, the handler must pass this shape by without
  // reaching for a null body.
  bare.SetMask(0);
  for (CCollidable* other : {boar->GetShape(), centred->GetShape(), static_cast<CCollidable*>(&bodyOnly),
                             static_cast<CCollidable*>(&bare)})
    blast->OnOverlap(other);
  EXPECT_FLOAT_EQ(boar->damage, 10.0f);
  EXPECT_FLOAT_EQ(centred->damage, 10.0f);
  const float r = boar->GetCircle()->GetRadius();
  // The push is the shape's radius times 10000 times its offset from the centre, so it grows with
  // distance: offset 1 here, 2 for the bare body. The centred character has offset 0 and gets no
  // push, with no division by zero.
  EXPECT_FLOAT_EQ(boar->GetBody()->Force().x, r * 10000.0f * 1.0f);
  EXPECT_EQ(centred->GetBody()->Force().x, 0.0f);
  EXPECT_EQ(centred->GetBody()->Force().y, 0.0f);
  EXPECT_FLOAT_EQ(bodyOnly.GetRigidBody()->Force().y, 1.0f * 10000.0f * 2.0f);
  // Spent: pushes still, hurts no more.
  blast->damage = -10;
  blast->OnOverlap(boar->GetShape());
  EXPECT_FLOAT_EQ(boar->damage, 10.0f);
  // No step runs between the two calls, so the forces add up to twice the first push.
  EXPECT_FLOAT_EQ(boar->GetBody()->Force().x, 2 * r * 10000.0f);
}

// ---- doofus ----

TEST_F(SkillObjectTest, DoofusSpraysRofTimesASecondFromTheFirstActiveFrame) {
  LoadSkill<CDoofusSkillDesc>("doofus",
                              "*activation_scheme = \"hold\"; *damage = 1; *speed = 20; *rof = 10; *spread = 0;"
                              "*natural_life = 5;");
  CSkill* skill = Hold("doofus", 18, 8);
  std::vector<std::size_t> counts;
  for (int i = 0; i < 5; ++i) {
    skill->activationRequested = 1;
    // Just the skills are updated, so the streaks do not move or age, and the first is still where
    // it was made, about half a unit from the character towards the aim.
    character_->UpdateSkills(0.05f);
    counts.push_back(Objects<CDoofus>().size());
  }
  // Ten a second is one every 0.1 s, that is every second frame of 0.05 s, starting with the
  // first.
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 2, 2, 3}));
  CDoofus* first = Objects<CDoofus>()[0];
  EXPECT_NEAR(first->GetCX(), 8.55f, 1e-5f);
  EXPECT_FLOAT_EQ(first->GetRigidBody()->Velocity().x, 20.0f);
  EXPECT_EQ(first->damage, 1.0f);
}

TEST_F(SkillObjectTest, ARateNotAboveZeroSpraysNothingAndAMissingWorldOnlyLowersTheAccumulator) {
  // One over a rate of 0 is no finite interval, so the update has to leave before it spaces
  // streaks by it.
  auto* desc = LoadSkill<CDoofusSkillDesc>("doofus", "*activation_scheme = \"hold\"; *rof = 0; *speed = 1;");
  CSkill* skill = Hold("doofus", 18, 8);
  skill->activationRequested = 1;
  character_->UpdateSkills(0.05f);  // ends
  EXPECT_TRUE(Objects<CDoofus>().empty());
  desc->rof = 10;
  CCharacter loner(0);  // in no world
  loner.stats.warnOnCreate = false;
  auto* alone = static_cast<CDoofusSkill*>(desc->MakeSkill(&loner));
  alone->Activate();
  alone->OnUpdate(0.05f);
  // The accumulator falls by the frame time as usual, but with no world no streak is made and no
  // interval is added back.
  EXPECT_FLOAT_EQ(alone->accumulator, -0.05f);
  delete alone;
}

TEST_F(SkillObjectTest, TheStreakGrowsWithItsAgeAndDiesOnTouch) {
  auto* doofus = dynamic_cast<CDoofus*>(world_->CreateObject(kDoofusClassGuid));
  ASSERT_NE(doofus, nullptr);
  // Long enough that setting the age to 1 below does not end the streak.
  doofus->naturalLife = 10;
  doofus->SetCentre(2, 2);
  doofus->GetRigidBody()->Velocity() = CPlaneVector(0, 8);
  auto length = [&] { return std::hypot(doofus->head.x - doofus->tail.x, doofus->head.y - doofus->tail.y); };
  // A time step of 0 works out the ends without ageing the streak. At speed 8 the length is 0.025
  // * 8 = 0.2 at age 0 and 0.2 + 0.1 * 8 = 1.0 at age 1.
  doofus->UpdateLive(0.0f);
  EXPECT_NEAR(length(), 0.025f * 8, 1e-5f);
  doofus->age = 1.0f;
  doofus->UpdateLive(0.0f);
  EXPECT_NEAR(length(), 0.025f * 8 + 0.1f * 8, 1e-5f);
  // A swept hit on a damage target deals the damage; an overlap only ends the streak.
  CCharacter* boar = Victim(2, 4);
  doofus->damage = 3;
  doofus->OnOverlap(boar->GetShape());
  EXPECT_TRUE(doofus->ShouldRemove());
  EXPECT_EQ(boar->damage, 0.0f);
  doofus->OnCollide(boar->GetShape());
  EXPECT_FLOAT_EQ(boar->damage, 3.0f);
  EXPECT_TRUE(doofus->IgnoresMask(CCharacter::kCharacterMask));
}

// ---- flare ----

TEST_F(SkillObjectTest, AFlareFliesFasterTheFartherTheAimAndCountsItself) {
  LoadSkill<CFlareSkillDesc>("flare",
                             "*activation_scheme = \"custom\"; *flare_rad = 10; *flare_height = 3; *flare_softness = 2;"
                             "*flare_model = \"\"; *flare_demon = 0;");
  // Declared anew at 0, so the count at the end is of this test's three flares alone.
  JasGlobalStore.Remove("debug_flares");
  JasGlobalStore.DeclareInt("debug_flares", 0);
  struct Case {
    float aimX, aimY, speed, dirY;
  };
  // Aims 0.2 and 0 away both give 1.25, the least speed, and an aim 20 away gives 12.5. An aim on
  // the character itself has no direction, so the flare goes along +y.
  for (const Case& c : {Case{8.2f, 8, 1.25f, 0}, Case{28, 8, 12.5f, 0}, Case{8, 8, 1.25f, 1}}) {
    Hold("flare", c.aimX, c.aimY)->Activate();
    CFlare* flare = Objects<CFlare>().back();
    const CPlaneVector v = flare->GetShape()->GetRigidBody()->Velocity();
    EXPECT_NEAR(std::hypot(v.x, v.y), c.speed, 1e-4f) << c.aimX;
    EXPECT_NEAR(v.y, c.dirY * c.speed, 1e-4f) << c.aimX;
    // The spin differs from flare to flare, so only its range is checked.
    EXPECT_GE(flare->GetSpin(), 6.0f);
    EXPECT_LE(flare->GetSpin(), 18.0f);
    EXPECT_EQ(flare->light.light, 100.0f);
    EXPECT_EQ(flare->light.range, 10.0f);
  }
  EXPECT_EQ(*JasGlobalStore.Get<std::int32_t>("debug_flares"), 3);
}

TEST_F(SkillObjectTest, ADemonEatsOnlyALandedFlareAndBothGoInOneFrame) {
  LoadSkill<CFlareSkillDesc>("flare",
                             "*activation_scheme = \"custom\"; *flare_rad = 10; *flare_height = 3; *flare_softness = 2;"
                             "*flare_model = \"\"; *flare_demon = 1;");
  Hold("flare", 8, 8.3f)->Activate();
  ASSERT_EQ(Objects<CFlareDemon>().size(), 1u);
  CFlare* flare = Objects<CFlare>()[0];
  CFlareDemon* demon = Objects<CFlareDemon>()[0];
  EXPECT_EQ(demon->GetTarget(), character_);
  const float x = demon->GetX(), y = demon->GetY();
  // The demon starts on one of the four edges of the 16 x 16 world; which one is not fixed, so any
  // will do.
  EXPECT_TRUE(x == 0 || y == 0 || x == 16 || y == 16) << x << " " << y;
  demon->OnOverlap(flare->GetShape());
  EXPECT_FALSE(flare->GetShape()->ShouldRemove());  // still in the air
  flare->height = 0;
  demon->OnOverlap(flare->GetShape());
  EXPECT_TRUE(flare->GetShape()->ShouldRemove());
  // The overlap only marks the flare; this update is what takes both objects out of the world.
  world_->GetCollisionWorld().Update(0.02f);
  EXPECT_TRUE(Objects<CFlare>().empty());
  EXPECT_TRUE(Objects<CFlareDemon>().empty());
}

TEST_F(SkillObjectTest, ADemonWhoseTargetLeftTheWorldGoes) {
  CCharacter* thrower = MakeAt("thrower", 3, 3);
  auto* demon = dynamic_cast<CFlareDemon*>(world_->CreateObject(kFlareDemonClassGuid));
  ASSERT_NE(demon, nullptr);
  demon->SetTarget(thrower);
  // An update with the target still present, to show that the demon does not leave for some other
  // reason.
  world_->GetCollisionWorld().Update(0.02f);
  ASSERT_EQ(Objects<CFlareDemon>().size(), 1u);
  world_->DeleteObject(thrower);
  world_->GetCollisionWorld().Update(0.02f);
  EXPECT_TRUE(Objects<CFlareDemon>().empty());
}

// ---- level records ----

TEST_F(SkillObjectTest, ALevelKeepsOnlyItsBombsAndFlaresWhichSaveAndLoadAlike) {
  CActionWorld source(nullptr);
  source.NewLevel("skills", 16, 16);
  // One object of each class, with nothing set, so the level holds their starting values.
  for (const GUID& guid : {kInteractPointClassGuid, kBombClassGuid, kBombBlastClassGuid, kDoofusClassGuid,
                           kFlareClassGuid, kFlareDemonClassGuid})
    ASSERT_NE(source.CreateObject(guid), nullptr);
  std::stringstream first;
  ASSERT_TRUE(source.WriteLevelBody(first));

  CActionWorld loaded(nullptr);
  loaded.NewLevel("skills", 16, 16);
  ASSERT_TRUE(loaded.ReadLevelBody(first));
  // Loading brings back all six records; the four kinds a level does not keep go in the first
  // update after it.
  EXPECT_EQ(loaded.GetLevelObjectCount(), 6);
  loaded.Update(0.02f);
  ASSERT_EQ(loaded.GetLevelObjectCount(), 2);
  auto* bomb = dynamic_cast<CBomb*>(loaded.GetLevelObject(0));
  auto* flare = dynamic_cast<CFlare*>(loaded.GetLevelObject(1));
  // The order of the two that remain is not promised, so either may come first.
  if (bomb == nullptr) {
    bomb = dynamic_cast<CBomb*>(loaded.GetLevelObject(1));
    flare = dynamic_cast<CFlare*>(loaded.GetLevelObject(0));
  }
  ASSERT_NE(bomb, nullptr);
  ASSERT_NE(flare, nullptr);
  EXPECT_TRUE(bomb->goneOff);
  EXPECT_EQ(bomb->damage, 0.0f);
  EXPECT_EQ(bomb->GetX(), 0.0f);
  EXPECT_EQ(flare->light.light, 100.0f);

  std::stringstream second, third;
  ASSERT_TRUE(loaded.WriteLevelBody(second));
  CActionWorld again(nullptr);
  again.NewLevel("skills", 16, 16);
  ASSERT_TRUE(again.ReadLevelBody(second));
  ASSERT_TRUE(again.WriteLevelBody(third));
  // The second text is compared with the third, as the first still held six objects. The reloaded
  // world is not updated before it is written, so any difference comes from saving or loading.
  EXPECT_EQ(second.str(), third.str());
}

}  // namespace
