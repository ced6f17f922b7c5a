// Damage, death and the death sequence.
#include <cmath>

#include "controls/do_nothing_control.h"
#include "effects/floating_text.h"
#include "objects/item.h"
#include "objects/item_desc.h"
#include "tests/characters/living_character_fixture.h"

// Puts a character through hits, healing and the stages of dying, and checks the numbers each
// leaves behind. ApplyDamage and TakeDamage return the health really lost, add it to the damage
// field and put a floating number in the world. A hit that uses up the health sets deathState, and
// from there repeated UpdateDeath calls carry the body to its removal. Several death tests set
// deathState by hand to enter the sequence at a chosen stage.
const char* DamageTypeName(std::int32_t typeBits);

namespace {

using lifetest::LivingCharacterTest;

// With 100 health and a resistance of 1, a hit of n costs n health unless a test changes the
// stats.
class CharacterDamageTest : public LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    SetStat("health", 100.0);
    SetStat("res", 1.0);
    SetGlobalFloat("ch_pop_mult", 0.15f);
  }
  // Returns a fresh copy on each call, so a result kept from before a hit does not show the text
  // that hit adds.
  std::vector<CFloatingText> Texts() {
    const auto& texts = world_->GetFloatingTexts().Texts();
    return {texts.begin(), texts.end()};
  }
  // Counts just the pushes of the do-nothing control with an empty source and the flag set; other
  // requests in the queue are ignored.
  int DoNothingRequests() const {
    int n = 0;
    for (const CControlRequest& r : character_->requests)
      n += r.kind == CControlRequest::kPush && r.name == kDoNothingControl && r.source.empty() && r.flag ? 1 : 0;
    return n;
  }
};

TEST_F(CharacterDamageTest, ResistanceDividesTheHitAndTheNumberShowsIt) {
  SetStat("res", 2.0);
  EXPECT_EQ(character_->ApplyDamage(10.0f, 0x40), 5.0f);
  EXPECT_EQ(character_->damage, 5.0f);
  ASSERT_EQ(Texts().size(), 1u);
  // The number shows the loss after resistance, 10 / 2 = 5, not the raw hit.
  EXPECT_EQ(Texts()[0].text, "-5");
  EXPECT_EQ(Texts()[0].velocity, CVector3D(0, 0, 2));
  // A world text that lives 1.25 s, fading in and out over a quarter second each.
  EXPECT_TRUE(Texts()[0].world);
  EXPECT_EQ(Texts()[0].duration, 1.25f);
  EXPECT_EQ(Texts()[0].remaining, 1.25f);
  EXPECT_EQ(Texts()[0].fadeIn, 0.25f);
  EXPECT_EQ(Texts()[0].fadeOut, 0.25f);
  // The text may start up to 0.375 to either side of x = 8, so the position is checked as a range.
  EXPECT_NEAR(Texts()[0].position.x, 8.0f, 0.375f);
  // 95 of 100 left: mostly green.
  EXPECT_NEAR(Texts()[0].colour.g, 0.95f, 1e-5f);
  // 12.4 shows -13.
  EXPECT_EQ(character_->TakeDamage(24.8f, 0, CVector3D()), 12.4f);
  // 24.8 / 2 = 12.4 is returned unrounded; only the shown number is rounded up. The newest text is
  // the last one.
  EXPECT_EQ(Texts().back().text, "-13");
}

TEST_F(CharacterDamageTest, ATinyHitDoesNothingAndAMissingResCountsAsOne) {
  EXPECT_EQ(character_->ApplyDamage(0.0001f, 0), 0.0f);
  EXPECT_TRUE(Texts().empty());
  // Removes the stat altogether, which is a different case from a resistance of 1: the hit must
  // still come through whole.
  character_->stats.stats.erase("res");
  EXPECT_EQ(character_->ApplyDamage(3.0f, 0), 3.0f);
  EXPECT_EQ(character_->damage, 3.0f);
}

TEST_F(CharacterDamageTest, TheDisplayDamageStatHidesTheNumberOnlyAtZero) {
  SetStat("display damage", 0.0);
  character_->ApplyDamage(5.0f, 0);
  EXPECT_TRUE(Texts().empty());
  SetStat("display damage", 1.0);
  character_->ApplyDamage(5.0f, 0);
  // One text after two hits: the first hit's number was never made, rather than held back until
  // the stat rose.
  EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(CharacterDamageTest, PaintTakesTheHitFirst) {
  character_->model.grasperModel.paintAmount = 30.0f;
  character_->model.grasperModel.paintRefillTimer = 4.0f;
  // The paint absorbs all 20, leaving 30 - 20 = 10. Nothing is lost from health, so the result is
  // 0, yet the number still shows the full -20.
  EXPECT_EQ(character_->ApplyDamage(20.0f, 0), 0.0f);
  EXPECT_EQ(Texts().back().text, "-20");
  EXPECT_EQ(character_->model.grasperModel.paintAmount, 10.0f);
  // Any hit on the paint sets the running refill timer back from 4 to 0.
  EXPECT_EQ(character_->model.grasperModel.paintRefillTimer, 0.0f);
  EXPECT_EQ(character_->damage, 0.0f);

  character_->model.grasperModel.paintAmount = 30.0f;
  // Paint of 30 takes its share and the other 50 - 30 = 20 reaches the health.
  EXPECT_EQ(character_->ApplyDamage(50.0f, 0), 20.0f);
  EXPECT_EQ(character_->model.grasperModel.paintAmount, 0.0f);
  EXPECT_EQ(character_->damage, 20.0f);
}

TEST_F(CharacterDamageTest, TheDamageScriptCanUndoPartOfTheHit) {
  // The script sees the health after the hit: 100 - 12 = 88, raised to 93, so the hit counts as 7.
  character_->onDamageScript = "*health = add(*health, 5);";
  EXPECT_EQ(character_->ApplyDamage(12.0f, 0), 7.0f);
  EXPECT_EQ(character_->damage, 7.0f);
  // Writing the same value back must change nothing; the damage then grows from 7 to 7 + 12 = 19.
  character_->onDamageScript = "*health = *health;";
  EXPECT_EQ(character_->ApplyDamage(12.0f, 0), 12.0f);
  EXPECT_EQ(character_->damage, 19.0f);
}

// 0x41 holds bits 0x01 and 0x40 and is named for 0x01; 0x06 holds 0x02 and 0x04 and is named for
// 0x02. No bits, or only 0x100, gives an empty string, not null.
TEST_F(CharacterDamageTest, TheLowestTypeBitNamesTheHit) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0x41, "heat"}, {0, ""}, {0x80, "concussive"}, {0x20, "piercing"}, {0x06, "cold"}, {0x100, ""}};
  for (const auto& [bits, name] : cases) EXPECT_STREQ(DamageTypeName(bits), name) << bits;
}

TEST_F(CharacterDamageTest, TheKillingHitPopsTheBodyAndQueuesOneDoNothing) {
  struct Case {
    float hit;
    float pop;
  };
  // 100 health: the gentle hit only just kills.
  for (const Case& c : {Case{1.0f, 7.0f}, Case{1000.0f, 23.0f}}) {
    SCOPED_TRACE(c.hit);
    // Leaves half a point of health, so even the hit of 1 kills.
    character_->damage = 99.5f;
    // The previous case left the character dying, and a hit on a dying character does not start a
    // second death.
    character_->deathState = 0;
    character_->deathMode = 3;
    character_->requests.clear();
    // Starts from a nonzero mask so that the check below proves death cleared it.
    character_->targetSensor.enemyMask = 5;
    Body()->SetAirborne(false);
    character_->ApplyDamage(c.hit, 0);
    // The state entered on death is the character's deathMode.
    EXPECT_EQ(character_->deathState, 3);
    EXPECT_EQ(character_->dyingTimer, 1.0f);
    EXPECT_TRUE(Body()->IsAirborne());
    // A hit a thousand times harder lifts the body only from 7 to 23, so the pop does not grow in
    // proportion.
    EXPECT_EQ(Body()->GetVerticalSpeed(), c.pop);
    EXPECT_EQ(character_->targetSensor.enemyMask, 0);
    EXPECT_EQ(DoNothingRequests(), 1);
    // A further hit on the dying body must not queue the control again.
    character_->ApplyDamage(5.0f, 0);
    EXPECT_EQ(DoNothingRequests(), 1);
  }
}

TEST_F(CharacterDamageTest, HealingStopsAtNoDamage) {
  character_->damage = 3.0f;
  // Returns the amount asked for, 5, although only 3 points of damage were there to remove.
  EXPECT_EQ(character_->Heal(5.0f), 5.0f);
  EXPECT_EQ(character_->damage, 0.0f);
}

TEST_F(CharacterDamageTest, DamageParticlesComeOncePerBleedRate) {
  Write("Data/particles/blood.jas", "*width = 0.2;\n*height = 0.2;\n*min_life = 9;\n*max_life = 9;\n*texture = \"sky_01.tga\";\n");
  character_->damageParticles = {"blood"};
  character_->bleedRate = 5.0f;
  character_->ApplyDamage(12.0f, 0);
  EXPECT_EQ(world_->GetParticles().ParticleCount(), 3);  // 12 / 5 truncated, plus 1
}

class CharacterDeathTest : public CharacterDamageTest {};

TEST_F(CharacterDeathTest, AFlatteningCharacterWaitsInTheAirAndLeavesItsImprintOnLanding) {
  character_->deathMode = 1;
  character_->ApplyDamage(200.0f, 0);
  ASSERT_EQ(character_->deathState, 1);
  // Two seconds of updates: the squash stops at 0.95, and the state stays 1 because the killing
  // hit threw the body into the air.
  for (int i = 0; i < 20; ++i) character_->UpdateDeath(0.1f);
  EXPECT_FLOAT_EQ(character_->squash, 0.95f);
  EXPECT_EQ(character_->deathState, 1);
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 0u);
  // Landing is what lets the next update move to state 2 and leave the mark; the update after that
  // marks the character for removal.
  Body()->SetAirborne(false);
  character_->UpdateDeath(0.1f);
  EXPECT_EQ(character_->deathState, 2);
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 1u);
  character_->UpdateDeath(0.1f);
  EXPECT_TRUE(character_->IsMarkedForRemoval());
}

TEST_F(CharacterDeathTest, ABurstMakesTwentyFourParticlesOfItsNames) {
  Write("Data/particles/red.jas", "*width = 0.2;\n*height = 0.2;\n*min_life = 9;\n*max_life = 9;\n*texture = \"sky_01.tga\";\n");
  Write("Data/particles/blue.jas", "*width = 0.2;\n*height = 0.2;\n*min_life = 9;\n*max_life = 9;\n*texture = \"sky_01.tga\";\n");
  character_->damageParticles = {"red", "blue"};
  // Entering the state directly avoids a killing hit, whose own damage particles would add to the
  // 24.
  character_->deathState = 3;
  character_->UpdateDeath(0.02f);
  CParticleManager& particles = world_->GetParticles();
  EXPECT_EQ(particles.ParticleCount(), 24);
  for (int i = 0; i < particles.ParticleCount(); ++i) {
    const std::string& kind = particles.GetParticle(i)->GetDesc()->name;
    // Either name is accepted for each particle; the share of each is not checked.
    EXPECT_TRUE(kind == "red" || kind == "blue") << kind;
  }
  EXPECT_TRUE(character_->IsMarkedForRemoval());
}

TEST_F(CharacterDeathTest, ExperienceGoesToThePlayerOnlyWhenTheDeadHadSome) {
  CCharacter* player = world_->MakeCharacter(0);
  player->name = "player";
  player->stats.warnOnCreate = false;
  player->stats.Get("exp").SetBase(5);
  character_->deathState = 2;
  character_->UpdateDeath(0.02f);
  EXPECT_EQ(player->stats.Get("exp").GetValue(), 5);
  // The update must look the stat up without creating it; Get would add a missing one.
  EXPECT_EQ(character_->stats.Find("exp"), nullptr);

  CCharacter* other = world_->MakeCharacter(0);
  other->stats.warnOnCreate = false;
  other->stats.Get("exp").SetBase(7);
  other->deathState = 2;
  other->UpdateDeath(0.02f);
  // The 5 the player had plus the 7 of the dead character.
  EXPECT_EQ(player->stats.Get("exp").GetValue(), 12);
}

TEST_F(CharacterDeathTest, TheInventoryFallsAroundTheBodyAndPopsUp) {
  CActionWorld::Current = world_.get();
  CCharacter* carrier = world_->MakeCharacter(0);
  carrier->GetCircle()->SetRadius(2.0f);
  carrier->SetPosition(6.0f, 6.0f);
  for (const char* file : {"a", "b", "c"}) {
    CItemDesc desc;
    desc.fileName = file;
    carrier->inventory.push_back(desc);
  }
  carrier->deathState = 2;
  carrier->UpdateDeath(0.02f);
  // Cleared before the checks so that the global pointer does not outlive the world, which the
  // fixture owns.
  CActionWorld::Current = nullptr;

  std::vector<CItem*> made;
  for (int i = 0; i < world_->GetLevelObjectCount(); ++i)
    if (auto* item = dynamic_cast<CItem*>(world_->GetLevelObject(i))) made.push_back(item);
  ASSERT_EQ(made.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const CItem* item = made[i];
    // The items must appear in inventory order: a, b, c.
    EXPECT_EQ(item->desc.fileName, std::string(1, static_cast<char>('a' + i)));
    // The limit is 0.75 * 4 = 3 units from the body's centre at (6, 6), with a little room for
    // rounding.
    EXPECT_LE(std::hypot(item->GetX() - 6.0f, item->GetY() - 6.0f), 0.75f * 4.0f + 1e-4f);
    const float vz = item->GetShape()->GetRigidBody()->GetVerticalSpeed();
    EXPECT_GE(vz, 0.0f);
    EXPECT_LE(vz, 5.0f);
  }
}

}  // namespace
