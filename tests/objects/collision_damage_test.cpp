// Collision damage between two objects of a class of the tests' own (registered like items: a marker
// bit of the mask and casters for its damage and push parts), and the caster lists themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "collision/world_object.h"
#include "objects/damage_interfaces.h"
#include "tests/support/global_settings.h"
#include "world/factions.h"

namespace {

// Drives ApplyCollisionDamage with pairs of probe objects and checks both the amount it returns
// and the hits the struck probe recorded. A probe registers its casters as it is constructed, and
// through them the damage code gets from a collision shape back to the probe. The factor
// col_damage_mult lives in a global store shared by the tests, so the fixture restores it around
// each of its own. The last test looks at the caster lists themselves, in a process where no
// object has been made yet.
constexpr std::uint32_t kProbeBit = 0x40000;
// Two bits, 0x80 and 0x8000, and a shape needs both: with 0x80 alone no damage is dealt, as a case
// below checks.
constexpr std::uint32_t kDamageBits = 0x8080;

class CProbe;
CProbe* ProbeOf(CCollidable* c);
// Declared ahead of the class because its constructor names the casters as template arguments,
// while their bodies need the complete class.
CDamageTarget* ProbeDamage(CCollidable* c);
CPushTarget* ProbePush(CCollidable* c);

// Takes damage like an item: the amount as given, the direction recorded.
class CProbe : public CWorldObject, public CDamageTarget, public CPushTarget {
 public:
  CProbe(float x, float hardness, float ignore, float cap, bool body = true, std::uint32_t mask = kProbeBit | kDamageBits)
      : hardness_(hardness), ignore_(ignore), cap_(cap) {
    // Registered from the constructor, so the lists fill when the first probe is made; later
    // probes add no second entry.
    RegisterCasterOnce<CDamageTarget, &ProbeDamage>();
    RegisterCasterOnce<CPushTarget, &ProbePush>();
    SetMask(mask);
    AttachCircle(x, 0.0f, 0.5f);
    if (body) AddRigidBody();
  }
  // Returns the amount untouched, so what ApplyCollisionDamage returns can be compared with the
  // recorded hit.
  float TakeDamage(float amount, std::int32_t type, const CVector3D& direction) override {
    hits.push_back({amount, type, direction});
    return amount;
  }
  float ApplyDamage(float amount, std::int32_t) override { return amount; }
  float Heal(float) override { return 0; }
  float GetHardness() override { return hardness_; }
  float GetDamageIgnore() override { return ignore_; }
  float GetDamageCap() override { return cap_; }
  // Needs a rigid body: a probe made with body = false has none to set a speed on.
  void SetSpeed(float vx) { GetShape()->GetRigidBody()->Velocity() = CPlaneVector(vx, 0.0f); }

  struct Hit {
    float amount;
    std::int32_t type;
    CVector3D direction;
  };
  // An empty list means that nothing was applied, which is not the same as a recorded hit of 0.
  std::vector<Hit> hits;

 private:
  float hardness_, ignore_, cap_;
};

// The damage code hands over the shape, not the object, so the probe is reached through the
// circle's owner. Without the marker bit the answer is null even if the owner is a probe.
CProbe* ProbeOf(CCollidable* c) {
  if (c == nullptr || (c->GetMask() & kProbeBit) == 0) return nullptr;
  auto* circle = dynamic_cast<CAttachedCircle*>(c);
  return circle != nullptr ? dynamic_cast<CProbe*>(circle->GetOwner()) : nullptr;
}
// The conversion to the base class adjusts the pointer to that part of the probe and keeps null as
// null.
CDamageTarget* ProbeDamage(CCollidable* c) { return ProbeOf(c); }
CPushTarget* ProbePush(CCollidable* c) { return ProbeOf(c); }

class CollisionDamageTest : public ::testing::Test {
 protected:
  // Tests change or remove the factor, so it is set to 1 before and after each of them.
  void SetUp() override { SetGlobalFloat("col_damage_mult", 1.0f); }
  void TearDown() override { SetGlobalFloat("col_damage_mult", 1.0f); }
};

// The amount is sqrt(factor * striker's hardness * speed squared) less the struck object's
// threshold, then held to its cap. With 1, 4 and 10 that is 20, less 10 leaves 10; at speed 4 it
// is 8 - 10, below 0, and nothing is applied. A result of exactly 0 is still applied as a hit, but
// a striker of hardness 0 applies none.
TEST_F(CollisionDamageTest, AnItemStruckTakesTheRootOfHardnessFactorAndSpeedSquaredLessItsThreshold) {
  struct Case {
    const char* name;
    std::optional<float> mult;  // none: the setting is missing
    float hardness, speed;
    float ignore;
    std::optional<float> taken;  // none: nothing applied
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"between 0 and the cap", 1.0f, 4.0f, 10.0f, 10.0f, 10.0f},
      {"exactly the threshold applies 0", 1.0f, 4.0f, 5.0f, 10.0f, 0.0f},
      {"below the threshold", 1.0f, 4.0f, 4.0f, 10.0f, std::nullopt},
      {"above the cap", 10.0f, 400.0f, 10.0f, 10.0f, 500.0f},
      {"factor 0 and a threshold", 0.0f, 4.0f, 10.0f, 10.0f, std::nullopt},
      {"factor 0 without a threshold", 0.0f, 4.0f, 10.0f, 0.0f, 0.0f},
      {"missing factor", std::nullopt, 4.0f, 10.0f, 0.0f, 0.0f},
      {"negative factor", -1.0f, 4.0f, 10.0f, 0.0f, std::nullopt},
      {"negative factor and threshold", -1.0f, 4.0f, 10.0f, -5.0f, std::nullopt},
      {"not-a-number factor", nan, 4.0f, 10.0f, 0.0f, std::nullopt},
      {"infinite factor", std::numeric_limits<float>::infinity(), 4.0f, 10.0f, 0.0f, std::nullopt},
      {"a soft striker", 1.0f, 0.0f, 10.0f, 0.0f, std::nullopt},
      {"a negative hardness", 1.0f, -4.0f, 10.0f, 0.0f, std::nullopt},
      {"separating", 1.0f, 4.0f, -3.0f, 0.0f, 0.0f},
      {"separating past a threshold", 1.0f, 4.0f, -3.0f, 10.0f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets or removes the factor afresh, so none depends on the one before it.
    if (c.mult)
      SetGlobalFloat("col_damage_mult", *c.mult);
    else
      JasGlobalStore.Remove("col_damage_mult");
    CProbe item(0.0f, 1.0f, c.ignore, 500.0f);
    CProbe striker(1.0f, c.hardness, 10.0f, 500.0f);
    striker.SetSpeed(-c.speed);  // toward the item at c.speed
    // The struck object comes first and the striker second; the first takes the damage.
    const float d = ApplyCollisionDamage(item.GetShape(), striker.GetShape());
    if (!c.taken) {
      // The return value is 0 for a hit of 0 as well, so only the empty list shows that nothing
      // was applied.
      EXPECT_EQ(d, 0.0f);
      EXPECT_TRUE(item.hits.empty());
      continue;
    }
    EXPECT_NEAR(d, *c.taken, 1e-4f);
    ASSERT_EQ(item.hits.size(), 1u);
    EXPECT_NEAR(item.hits[0].amount, *c.taken, 1e-4f);
    EXPECT_EQ(item.hits[0].type, 0x40);
    // From the struck object toward the striker.
    EXPECT_EQ(item.hits[0].direction.x, 1.0f);
    EXPECT_EQ(item.hits[0].direction.y, 0.0f);
    EXPECT_EQ(item.hits[0].direction.z, 0.0f);
  }
}

TEST_F(CollisionDamageTest, OnlyTwoBodiedObjectsThatAdmitCollisionDamageDealIt) {
  struct Case {
    const char* name;
    bool selfBody, otherBody;
    std::uint32_t selfMask, otherMask;
  };
  const std::uint32_t probe = kProbeBit | kDamageBits;
  const Case cases[] = {
      {"no body struck", false, true, probe, probe},
      {"no body striking", true, false, probe, probe},
      {"a region: neither bit", true, true, probe, 0x2000},
      {"one bit of two", true, true, probe, kProbeBit | 0x80},
      {"no class of its own", true, true, probe, kDamageBits},
  };
  // The numbers would deal 20 if both sides qualified (hardness 4, speed 10, no threshold), so a 0
  // here comes from the missing body or bit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbe self(0.0f, 1.0f, 0.0f, 500.0f, c.selfBody, c.selfMask);
    CProbe other(1.0f, 4.0f, 0.0f, 500.0f, c.otherBody, c.otherMask);
    if (c.otherBody) other.SetSpeed(-10.0f);
    EXPECT_EQ(ApplyCollisionDamage(self.GetShape(), other.GetShape()), 0.0f);
    EXPECT_TRUE(self.hits.empty());
  }
}

TEST_F(CollisionDamageTest, BothSidesOfOneContactTakeTheOthersHardnessWithTheirOwnLimits) {
  CProbe a(0.0f, 9.0f, 1.0f, 500.0f);
  CProbe b(1.0f, 4.0f, 2.0f, 7.0f);
  a.SetSpeed(2.0f);
  b.SetSpeed(-3.0f);  // closing at 5
  // a takes sqrt(4 * 25) = 10 from b's hardness, less its own threshold of 1. For b it is sqrt(9 *
  // 25) = 15, less 2, and the cap comes last: capping first would give 5 and not 7.
  EXPECT_NEAR(ApplyCollisionDamage(a.GetShape(), b.GetShape()), 5.0f * 2.0f - 1.0f, 1e-4f);
  EXPECT_NEAR(ApplyCollisionDamage(b.GetShape(), a.GetShape()), 7.0f, 1e-4f);  // 15 - 2, capped at 7
  ASSERT_EQ(b.hits.size(), 1u);
  EXPECT_EQ(b.hits[0].direction.x, -1.0f);
}

// The lists belong to the program's first objects, so they are looked at in a fresh run of this program.
TEST(InterfaceCasters, ListsAreEmptyBeforeAnyObjectAndFollowTheOrderOfFirstConstruction) {
  // In this style the child process runs the program anew rather than going on from a fork, which
  // would inherit the lists filled by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first probe puts its caster at index 0 and the character adds one at index 1, while the
  // second probe adds none. The checks are joined into one flag, and the exit code carries it back
  // to the parent.
  EXPECT_EXIT(
      {
        bool ok = CDamageTarget::GetCasters().empty() && CPushTarget::GetCasters().empty() &&
                  CInteractTarget::GetCasters().empty() && CFaction::GetCasters().empty();
        CCollidable* nobody = nullptr;
        ok = ok && CastInterface<CDamageTarget>(nobody) == nullptr;
        { CProbe first(0.0f, 1.0f, 0.0f, 1.0f); }
        ok = ok && CDamageTarget::GetCasters().size() == 1 && CPushTarget::GetCasters().size() == 1;
        {
          CCharacter character(0);
          CProbe again(0.0f, 1.0f, 0.0f, 1.0f);
          ok = ok && CDamageTarget::GetCasters().size() == 2 && CFaction::GetCasters().size() == 1 &&
               CastInterface<CDamageTarget>(again.GetShape()) == &again &&
               CDamageTarget::GetCasters()[0]->Cast(again.GetShape()) == &again &&
               CDamageTarget::GetCasters()[1]->Cast(character.GetShape()) == &character &&
               CDamageTarget::GetCasters()[0]->Cast(character.GetShape()) == nullptr;
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
