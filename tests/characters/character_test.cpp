// The character object: its defaults, its teardown out of every list it joined, the interface casts and
// the light settings it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/character.h"
#include "collision/replication/view_handler.h"
#include "collision/rigid_body.h"
#include "objects/damage_interfaces.h"
#include "skills/skill_desc.h"
#include "tests/characters/character_fixture.h"

namespace {

using chartest::CharacterTest;

// A view handler that sends nothing anywhere.
class QuietHandler : public CViewHandler {
 public:
  using CViewHandler::SetHost;
  // Messages end here, so a test can register a character with a handler and switch the host flag
  // without any socket. The using line above makes SetHost callable from the tests.
  void Send(const CViewMessage* message, std::int32_t peer) override {}
};

// The character is built on its own, outside any world, so what is read here comes from its
// constructor and the global settings. That is also why the world is null and the world index is
// -1.
TEST_F(CharacterTest, ANewCharacterHasTheDefaults) {
  CCharacter ch(7);
  EXPECT_EQ(ch.name, "Fennick");
  EXPECT_EQ(ch.playerId, 7u);
  ASSERT_NE(ch.GetCircle(), nullptr);
  EXPECT_FLOAT_EQ(ch.GetX(), -100.0f);
  EXPECT_FLOAT_EQ(ch.GetY(), -100.0f);
  EXPECT_FLOAT_EQ(ch.GetCircle()->GetRadius(), 0.1f);
  EXPECT_NE(ch.GetShape()->GetRigidBody(), nullptr);
  EXPECT_TRUE(ch.DeletesOnRemove());
  // The object and its circle shape each hold a mask, and the two have to agree. The value
  // includes 0x8000 and 0x80, the bits that collision damage asks for on both sides.
  EXPECT_EQ(ch.GetMask(), 0x10c283u);
  EXPECT_EQ(ch.GetShape()->GetMask(), 0x10c283u);
  // This is 0x40000 + 0x800 + 0x40. The 0x40 is the bit the three sensors' shapes carry; without
  // it the character would no longer ignore its own sensors.
  EXPECT_EQ(ch.GetIgnoreMask(), 0x40840u);
  EXPECT_TRUE(ch.controls.empty());
  EXPECT_TRUE(ch.requests.empty());
  EXPECT_EQ(ch.selectedSkill, 0);
  ASSERT_NE(ch.skills[0], nullptr);
  EXPECT_EQ(CCharacter::GetSkillName(ch.skills[0]), "interact");
  EXPECT_EQ(ch.skills[0]->selected, 1);
  EXPECT_FLOAT_EQ(ch.modelRot, 180.0f);
  EXPECT_EQ(ch.GetWorld(), nullptr);
  EXPECT_EQ(ch.GetWorldIndex(), -1);
  // The sensors only overlap, and the character ignores them.
  CWorldObject* sensors[] = {&ch.targetSensor, &ch.attractSensor, &ch.interactSensor};
  for (CWorldObject* sensor : sensors) {
    EXPECT_EQ(sensor->GetShape()->GetMask(), 0x40u);
    EXPECT_FALSE(sensor->DeletesOnRemove());
    EXPECT_EQ(sensor->GetShape()->GetRigidBody(), nullptr);
    EXPECT_TRUE(ch.IgnoresMask(sensor->GetMask()));
  }
  EXPECT_FLOAT_EQ(ch.targetSensor.GetCircle()->GetRadius(), 1.0f);
  EXPECT_FLOAT_EQ(ch.interactSensor.GetCircle()->GetRadius(), 2.0f);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(CharacterTest, TheNumberOfSkillSlotsFollowsTheSettingWithThreeWhenItIsMissingOrBelowOne) {
  struct Case {
    const char* setting;  // null: missing
    float value;
    std::size_t slots;
  };
  // The float is cut, not rounded, so 2.9 gives 2 slots. 1 is the lowest value taken as it stands;
  // 0 and -2 give 3, just as a missing setting does.
  const Case cases[] = {{"ch_max_skills", 5, 5}, {"ch_max_skills", 1, 1}, {"ch_max_skills", 0, 3},
                        {"ch_max_skills", -2, 3}, {"ch_max_skills", 2.9f, 2}, {nullptr, 0, 3}};
  for (const Case& c : cases) {
    // Each case starts without the setting. Otherwise the null case would still see the 2.9 of the
    // case before it and get 2 slots instead of 3.
    JasGlobalStore.Remove("ch_max_skills");
    if (c.setting) SetGlobalFloat(c.setting, c.value);
    CCharacter ch(0);
    EXPECT_EQ(ch.skills.size(), c.slots) << (c.setting ? c.value : -1);
    EXPECT_EQ(ch.selectedSkill, 0);
  }
  EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(CharacterTest, TheLightSettingsAreReadWithTheirGuards) {
  struct Case {
    float start, max, brackets;
    float light, maxLight;
    int wantBrackets;
  };
  const Case cases[] = {
      {50, 100, 5, 50, 100, 5},
      {-5, 100, 5, 0, 100, 5},      // no negative light
      {10, 0, 5, 10, 100, 5},       // a maximum of 0 keeps the default
      {10, 0.0001f, 4, 10, 100, 4},
      {10, 80, 0, 10, 80, 1},       // fewer than one bracket counts as one
      {10, 80, -3, 10, 80, 1},
  };
  for (const Case& c : cases) {
    SetGlobalFloat("ch_light_start", c.start);
    SetGlobalFloat("ch_light_max", c.max);
    SetGlobalFloat("ch_light_brackets", c.brackets);
    // The constructor reads the light settings, so all three have to be in the store before this
    // line.
    CCharacter ch(0);
    EXPECT_FLOAT_EQ(ch.lightSpirits.light, c.light);
    EXPECT_FLOAT_EQ(ch.lightSpirits.totalLight, c.light);
    EXPECT_FLOAT_EQ(ch.lightSpirits.maxLight, c.maxLight);
    // The bracket count and size are static, shared by the whole class, and each construction here
    // writes them again. A maximum of 100 in 4 brackets gives 25 each; a count of 0 or -3 becomes
    // 1, which keeps the division defined: 80 / 1 = 80.
    EXPECT_EQ(CCharacter::lightBrackets, c.wantBrackets);
    EXPECT_FLOAT_EQ(CCharacter::lightPerBracket, c.maxLight / static_cast<float>(c.wantBrackets));
  }
  CCharacter ch(0);
  EXPECT_FLOAT_EQ(ch.lightSpirits.range, 25);
  EXPECT_FLOAT_EQ(ch.lightSpirits.height, 6);
  EXPECT_FLOAT_EQ(ch.lightSpirits.glowLevel, 10);
  EXPECT_FLOAT_EQ(ch.lightSpirits.lamp.exponent, 2);
  EXPECT_TRUE(ch.lightSpirits.lamp.spot);
  // The character has several base classes, so the stored owner is compared with the character's
  // CRenderable part.
  EXPECT_EQ(ch.lightSpirits.ownerRenderable, static_cast<CRenderable*>(&ch));
  EXPECT_FLOAT_EQ(ch.lightSpirits.spiritColour.g, 0.9f);
}

TEST_F(CharacterTest, TheInteractionSensorFallsBackToRadiusOne) {
  // NaN and infinity need more than a test for a range of zero or less: both would pass such a
  // test and end up as the radius of the sensor's circle.
  for (float range : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SetGlobalFloat("ch_int_detect_range", range);
    CCharacter ch(0);
    EXPECT_FLOAT_EQ(ch.interactSensor.GetCircle()->GetRadius(), 1.0f) << range;
  }
  // The boxes recorded so far and the once keys are cleared, so that nothing left over from the
  // loop above can add to or hold back the one message compared below.
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  JasGlobalStore.Remove("ch_int_detect_range");
  JasGlobalStore.DeclareInt("ch_int_detect_range", 0);  // an int: the wrong type
  CCharacter ch(0);
  EXPECT_FLOAT_EQ(ch.interactSensor.GetCircle()->GetRadius(), 1.0f);
  // The whole list is compared, so exactly one box is expected for this construction, and the
  // fallback radius of 1 is used all the same.
  EXPECT_EQ(RecordedBoxTexts(),
            std::vector<std::string>{"ch_int_detect_range does not exist or is of the incorrect type."});
}

TEST_F(CharacterTest, TeardownInTheMiddleOfTheListMovesTheLastCharacterIn) {
  CCharacter* a = Make();
  CCharacter* b = Make();
  CCharacter* c = Make();
  ASSERT_EQ(world_->GetCharacterCount(), 3);
  EXPECT_EQ(b->GetWorldIndex(), 1);
  // a, b and c stand at 0, 1 and 2. Once b is gone, c has to fill slot 1, so a loop that deletes
  // while counting up would step over the character that moved in.
  ASSERT_TRUE(world_->DeleteObject(b));
  ASSERT_EQ(world_->GetCharacterCount(), 2);
  EXPECT_EQ(world_->GetCharacter(0), a);
  EXPECT_EQ(world_->GetCharacter(1), c);
  // A character stores its own place in the list, so the move has to rewrite it. A stale 2 would
  // point past the end of a list of two.
  EXPECT_EQ(c->GetWorldIndex(), 1);
  EXPECT_EQ(c->GetWorld(), world_.get());
}

TEST_F(CharacterTest, TeardownLeavesTheCameraListAndDetachesItsIndicators) {
  CCharacter* a = Make();
  CCharacter* b = Make();
  CCharacter* c = Make();
  CCameraController& camera = world_->GetCamera();
  for (CCharacter* ch : {a, b, c}) camera.Add(ch);
  // The anchors live on the test's stack and outlive b. Its teardown has to let go of them, or
  // they would keep a pointer to a deleted registry.
  CIndicatorAnchor first, second;
  // CCharacter is itself a CIndicatorRegistry, and the qualified name picks the Add of that base.
  b->CIndicatorRegistry::Add(&first);
  b->CIndicatorRegistry::Add(&second);
  ASSERT_EQ(first.GetAnchorRegistry(), static_cast<CIndicatorRegistry*>(b));
  world_->DeleteObject(b);
  ASSERT_EQ(camera.GetSize(), 2);
  EXPECT_EQ(camera.GetMember(0), static_cast<CCameraFollowTarget*>(a));
  EXPECT_EQ(camera.GetMember(1), static_cast<CCameraFollowTarget*>(c));
  // This index belongs to the camera target part of the character and is separate from its world
  // index, hence the cast. It goes from 2 to 1 when b leaves.
  EXPECT_EQ(static_cast<CCameraFollowTarget*>(c)->GetIndex(), 1);
  for (CIndicatorAnchor* anchor : {&first, &second}) {
    EXPECT_EQ(anchor->GetAnchorRegistry(), nullptr);
    EXPECT_EQ(anchor->GetIndex(), -1);
  }
}

TEST_F(CharacterTest, TeardownLeavesTheWorldsServicesAndTheViewHandler) {
  // The handler is destroyed only at the end of the test, after the character has been deleted.
  // The character therefore has to leave it during teardown, or the handler would be left with an
  // entry for an object that is gone.
  QuietHandler handler;
  CCharacter* ch = Make();
  ASSERT_TRUE(handler.AddReplicatedObject(ch));
  EXPECT_NE(ch->GetTerrain(), nullptr);
  EXPECT_NE(ch->GetScene(), nullptr);
  EXPECT_NE(ch->GetBodyRegistry(), nullptr);
  EXPECT_NE(ch->lightSpirits.GetManager(), nullptr);
  CViewBase* view = ch->CreateView();
  ASSERT_NE(view, nullptr);
  // Outside any connection the view sends nothing but the player id a Create carries.
  EXPECT_EQ(view->PackCreate()->Size(), 4u);
  EXPECT_EQ(view->PackUpdate(), nullptr);
  // CreateView hands over a new view that the test owns, and it is deleted before the character it
  // was made for.
  delete view;
  // The count is taken as a difference, so other model bodies in the world do not matter; the
  // character accounts for exactly one.
  const int before = world_->GetModelBodies().GetSize();
  world_->DeleteObject(ch);
  EXPECT_EQ(world_->GetModelBodies().GetSize(), before - 1);
  EXPECT_EQ(world_->GetLightSpirits().GetSize(), 0);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

// The character bit in a shape's mask is not enough for the lookup; the shape's owner must be a
// character as well. The bit on a plain object's shape gives null, and so does the bit on a shape
// with no owner.
TEST_F(CharacterTest, FromCollidableKnowsOnlyCharactersShapes) {
  CCharacter* ch = Make();
  EXPECT_EQ(CCharacter::FromCollidable(ch->GetShape()), ch);
  EXPECT_EQ(CCharacter::FromCollidable(nullptr), nullptr);
  // An item's shape: another class marker.
  CWorldObject item;
  item.SetMask(0x40000 | 0x8080);
  item.AttachCircle(0, 0, 1);
  EXPECT_EQ(CCharacter::FromCollidable(item.GetShape()), nullptr);
  // The character marker on another object's shape, and on a shape without owner.
  CWorldObject impostor;
  impostor.SetMask(CCharacter::kCharacterBit);
  impostor.AttachCircle(0, 0, 1);
  EXPECT_EQ(CCharacter::FromCollidable(impostor.GetShape()), nullptr);
  CAttachedCircle orphan;
  orphan.SetMask(CCharacter::kCharacterBit);
  EXPECT_EQ(CCharacter::FromCollidable(&orphan), nullptr);
  // The character object itself is not its shape.
  EXPECT_EQ(CCharacter::FromCollidable(static_cast<CWorldObject*>(ch)), nullptr);
  // The four interfaces find it from its shape.
  EXPECT_EQ(CastInterface<CDamageTarget>(ch->GetShape()), static_cast<CDamageTarget*>(ch));
  EXPECT_EQ(CastInterface<CPushTarget>(ch->GetShape()), static_cast<CPushTarget*>(ch));
  EXPECT_EQ(CastInterface<CFaction>(ch->GetShape()), static_cast<CFaction*>(ch));
  EXPECT_EQ(CastInterface<CInteractTarget>(ch->GetShape()), static_cast<CInteractTarget*>(ch));
  // The item's mask has the damage bits 0x8080, yet they alone do not make it a damage target.
  EXPECT_EQ(CastInterface<CDamageTarget>(item.GetShape()), nullptr);
  // One caster per interface knows a character, however many characters were made. The lists are the
  // program's: the classes made before in the same run have theirs in them too.
  Make();
  const auto knowing = [ch](const auto& casters) {
    // A caster that does not know the shape returns null, so this counts the ones that recognise
    // the character. If each new character registered casters of its own, the count would grow
    // past 1.
    return std::count_if(casters.begin(), casters.end(), [ch](auto* caster) { return caster->Cast(ch->GetShape()) != nullptr; });
  };
  EXPECT_EQ(knowing(CDamageTarget::GetCasters()), 1);
  EXPECT_EQ(knowing(CPushTarget::GetCasters()), 1);
  EXPECT_EQ(knowing(CFaction::GetCasters()), 1);
  EXPECT_EQ(knowing(CInteractTarget::GetCasters()), 1);
}

TEST_F(CharacterTest, CollisionDamageOnTheHostUsesTheStrikersHardnessAndOwnLimits) {
  SetGlobalFloat("col_damage_mult", 1);
  QuietHandler handler;
  CCharacter* struck = Make();
  CCharacter* striker = Make();
  // Only the struck character joins the handler, because it is the one that takes the damage and
  // whose host state matters.
  ASSERT_TRUE(handler.AddReplicatedObject(struck));
  struck->SetPosition(0, 0);
  striker->SetPosition(1, 0);
  striker->hardness = 4;
  struck->colDamIgnore = 2;
  struck->colDamCap = 500;
  // The striker stands at x = 1 and the struck character at x = 0, so a velocity of -5 is an
  // approach at speed 5.
  striker->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(-5, 0);
  struck->OnCollide(striker->GetShape());
  // s = 5, d = sqrt(4 x 1 x 25) - 2 = 8.
  EXPECT_FLOAT_EQ(struck->damage, 8);
  // Off the host nothing is taken.
  handler.SetHost(false);
  // The same collision again: if the damage were taken a second time, the total would be 16.
  struck->OnCollide(striker->GetShape());
  EXPECT_FLOAT_EQ(struck->damage, 8);
  // The store is global, so the multiplier is taken out again instead of being left for whatever
  // runs next.
  JasGlobalStore.Remove("col_damage_mult");
}

TEST_F(CharacterTest, PushControlQueuesAPushRequestAtTheBack) {
  CCharacter ch(0);
  // PushControl makes no control by itself. It only appends a request that an update handles
  // later, so the first call has to stay at index 0 for the controls to be made in the order they
  // were asked for.
  ch.PushControl("human", "", true);
  ch.PushControl("script", "*x=1;", false);
  ASSERT_EQ(ch.requests.size(), 2u);
  EXPECT_EQ(ch.requests[0].kind, CControlRequest::kPush);
  EXPECT_EQ(ch.requests[0].name, "human");
  EXPECT_TRUE(ch.requests[0].flag);
  EXPECT_EQ(ch.requests[1].source, "*x=1;");
  EXPECT_FALSE(ch.requests[1].flag);
}

TEST_F(CharacterTest, FactionPositionAndDistanceComeFromTheShape) {
  CCharacter ch(0);
  ch.SetPosition(3, 4);
  ch.SetBaseHeight(2);
  const CVector3D p = ch.GetFactionPosition();
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_FLOAT_EQ(p.y, 4);
  EXPECT_FLOAT_EQ(p.z, 2);
  // The distance runs to the edge of the circle, not to its centre, so at the centre it is 0 - 0.1
  // = -0.1. Callers have to expect negative values for points inside.
  EXPECT_FLOAT_EQ(ch.GetDistance(CVector3D(3, 4, 2)), -0.1f);
  // The offset is (3, 4) at the same height, so the centre is 5 away and the edge 5 - 0.1 = 4.9.
  EXPECT_FLOAT_EQ(ch.GetDistance(CVector3D(6, 8, 2)), 4.9f);
}

}  // namespace

namespace {

TEST_F(CharacterTest, CollisionDamageFollowsSpeedHardnessThresholdAndCap) {
  struct Case {
    float strikerSpeed;  // towards the struck character
    float hardness;
    float mult;
    float ignore;
    float cap;
    float want;
  };
  // Speed 5, hardness 4 and multiplier 1 make 10 before the threshold. A threshold of 2 leaves 8,
  // one of 20 would leave -10 and so gives 0, and a cap of 3 cuts the 8 down to 3.
  const Case cases[] = {
      {5, 4, 1, 2, 500, 8},     // 5 x sqrt(4 x 1) - 2
      {5, 4, 1, 20, 500, 0},    // below the threshold: nothing
      {5, 4, 1, 2, 3, 3},       // capped
      {-5, 4, 1, 0, 500, 0},    // separating: a damage of 0 is still applied
      {5, 0, 1, 0, 500, 0},     // a striker without hardness deals nothing
      {5, 4, 0, 0, 500, 0},     // no multiplier
  };
  for (const Case& c : cases) {
    SetGlobalFloat("col_damage_mult", c.mult);
    CCharacter struck(0), striker(0);
    struck.SetPosition(0, 0);
    striker.SetPosition(1, 0);
    striker.hardness = c.hardness;
    struck.colDamIgnore = c.ignore;
    struck.colDamCap = c.cap;
    striker.GetShape()->GetRigidBody()->Velocity() = CPlaneVector(-c.strikerSpeed, 0);
    // The function is called directly, with no handler involved, and returns the amount it
    // applied. Both characters are new in each case, so the struck one starts at 0 and its total
    // must equal that amount.
    EXPECT_FLOAT_EQ(ApplyCollisionDamage(struck.GetShape(), striker.GetShape()), c.want) << c.strikerSpeed;
    EXPECT_FLOAT_EQ(struck.damage, c.want);
  }
  // Without the damage bits on either side, or without a body, nothing at all.
  CCharacter struck(0), striker(0);
  striker.hardness = 4;
  striker.SetPosition(1, 0);
  striker.GetShape()->GetRigidBody()->Velocity() = CPlaneVector(-5, 0);
  striker.RemoveMask(0x8000);
  EXPECT_EQ(ApplyCollisionDamage(struck.GetShape(), striker.GetShape()), 0);
  CWorldObject bodiless;
  bodiless.SetMask(0x8080);
  bodiless.AttachCircle(1, 0, 1);
  EXPECT_EQ(ApplyCollisionDamage(struck.GetShape(), bodiless.GetShape()), 0);
  EXPECT_EQ(struck.damage, 0);
  JasGlobalStore.Remove("col_damage_mult");
}

TEST(LightHolder, TheLightIsNeverNegativeAndTheMaximumNeverNearZero) {
  CLightSpiritSet set;
  set.SetLight(30);
  EXPECT_FLOAT_EQ(set.totalLight, 30);
  // SetLight replaces the value and does not add to it: -5 turns the 30 into 0, in light and
  // totalLight alike.
  set.SetLight(-5);
  EXPECT_FLOAT_EQ(set.light, 0);
  EXPECT_FLOAT_EQ(set.totalLight, 0);
  for (float bad : {0.0f, 0.0001f, -3.0f}) {
    // The guard sits in the setter. The field is public, and writing it directly goes round this
    // check.
    set.SetMaxLight(bad);
    EXPECT_FLOAT_EQ(set.maxLight, 100);
  }
  // 0.001 is accepted while 0.0001 is refused, so the limit lies between them or at 0.001 itself.
  set.SetMaxLight(0.001f);
  EXPECT_FLOAT_EQ(set.maxLight, 0.001f);
}

TEST_F(CharacterTest, HealingLowersDamageButNeverBelowZero) {
  CCharacter ch(0);
  ch.TakeDamage(10, kDamageBlunt, CVector3D(1, 0, 0));
  EXPECT_FLOAT_EQ(ch.damage, 10);
  EXPECT_FLOAT_EQ(ch.Heal(4), 4);
  EXPECT_FLOAT_EQ(ch.damage, 6);
  // The amount given comes back, not what was left to heal.
  EXPECT_FLOAT_EQ(ch.Heal(20), 20);
  // 6 - 20 would be -14; the damage stops at 0, so healing cannot build up a reserve against later
  // hits.
  EXPECT_FLOAT_EQ(ch.damage, 0);
}

}  // namespace
