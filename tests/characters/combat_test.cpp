// Close combat (the target sensor, turning, strikes and their objects), the body's animation blends and
// footsteps, and the character's interaction with what is around it (the three sensors, sparkles,
// examining).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "effects/explosion.h"
#include "effects/push_circle.h"
#include "objects/item.h"
#include "platform/audio_system.h"
#include "platform/message_box.h"
#include "render/model/model_desc.h"
#include "tests/characters/living_character_fixture.h"
#include "tests/support/class_unregistered.h"
#include "tests/platform/audio_mix.h"
#include "tests/platform/audio_wave_builder.h"
#include "tests/render/dam_writer.h"
#include "terrain/land_type.h"
#include "world/class_guids.h"
#include "world/world_bounds.h"

namespace {

constexpr float kPi = 3.14159265f;

class CombatTest : public lifetest::LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    character_->mask = 1;
    SetStat("ccrange", 1.5);
    SetStat("ccdamage", 10);
    SetStat("ccspeed", 1);
  }
  void TearDown() override {
    CModelDesc::ResetRegistry();
    LivingCharacterTest::TearDown();
  }

  // Another character of faction bits 2 standing at (x, y).
  CCharacter* MakeEnemy(float x, float y) {
    CCharacter* enemy = world_->MakeCharacter(0);
    enemy->stats.warnOnCreate = false;
    enemy->mask = 2;
    enemy->SetPosition(x, y);
    enemy->SetBaseHeight(0.0f);
    enemy->trackedPosition[0] = x;
    enemy->trackedPosition[1] = y;
    return enemy;
  }
  template <class T>
  std::vector<T*> Made(const GUID& guid) {
    std::vector<T*> out;
    if (CClassObjectList* list = world_->GetClassObjectList(guid))
      for (int i = 0; i < list->GetObjectCount(); ++i) out.push_back(dynamic_cast<T*>(list->GetObjectAt(i)));
    return out;
  }
  // A target stored as the sensor stores it.
  void SeeTarget(float x, float y) {
    CTargetSensor& sensor = character_->targetSensor;
    sensor.targetPoint[0] = x;
    sensor.targetPoint[1] = y;
    sensor.targetCountdown = 2;
  }
  float SensorRadius() const { return character_->targetSensor.GetCircle()->GetRadius(); }
  bool SensorOn() const {
    return character_->targetSensor.Collides() && character_->targetSensor.GetShape()->Collides();
  }
};

TEST_F(CombatTest, TheTargetSensorRunsOnlyWhileArmedAndItsRangeIsUsable) {
  struct Case {
    std::int32_t enemyMask;
    float strikeTimer;
    double range;
    bool on;
    float radius;
  };
  // A range of 0 or less would leave a sensor of size 0, which the next sizing divides by: the sensor
  // keeps its size, switched off, until the range is usable again.
  const Case cases[] = {{0, 0.5f, 3, false, 1.0f}, {2, 0.0f, 3, false, 1.0f}, {2, 0.5f, 0, false, 1.0f},
                        {2, 0.5f, -2, false, 1.0f}, {2, 0.5f, 3, true, 3.0f},  {2, 0.5f, 1.5, true, 1.5f}};
  for (const Case& c : cases) {
    character_->targetSensor.enemyMask = c.enemyMask;
    character_->targetSensor.strikeTimer = c.strikeTimer;
    SetStat("ccrange", c.range);
    character_->UpdateCombat(0.01f);
    EXPECT_EQ(SensorOn(), c.on) << c.enemyMask << " " << c.strikeTimer << " " << c.range;
    EXPECT_FLOAT_EQ(SensorRadius(), c.radius) << c.range;
    EXPECT_TRUE(std::isfinite(character_->targetSensor.GetSizeFactor()));
  }
  // It follows the character and sits in the character's collision world.
  EXPECT_EQ(character_->targetSensor.GetX(), 8.0f);
  EXPECT_EQ(character_->targetSensor.GetShape()->GetWorld(), character_->GetShape()->GetWorld());
}

TEST_F(CombatTest, TheCharacterTurnsToItsTarget) {
  struct Case {
    float dx, dy, heading;
  };
  for (const Case& c : {Case{1, 0, kPi / 2}, Case{0, 1, kPi}, Case{-1, 0, 3 * kPi / 2}, Case{0, -1, 0}}) {
    character_->targetSensor.strikeTimer = 0.5f;
    character_->SetSpin(2.0f);
    SeeTarget(8.0f + c.dx, 8.0f + c.dy);
    character_->UpdateCombat(0.01f);
    EXPECT_NEAR(std::fmod(character_->GetHeading() + 2 * kPi, 2 * kPi), c.heading, 1e-4f) << c.dx << "," << c.dy;
    EXPECT_EQ(character_->GetSpin(), 0.0f);
  }
}

TEST_F(CombatTest, AStrikeMakesAQuietBlastAndAPushAwayFromTheStriker) {
  SeeTarget(10.0f, 8.0f);
  character_->UpdateCombat(0.01f);
  const auto blasts = Made<CExplosion>(kExplosionClassGuid);
  const auto pushes = Made<CPushCircle>(kPushCircleClassGuid);
  ASSERT_EQ(blasts.size(), 1u);
  ASSERT_EQ(pushes.size(), 1u);
  const CExplosion& blast = *blasts[0];
  EXPECT_EQ(blast.GetX(), 10.0f);
  EXPECT_EQ(blast.GetY(), 8.0f);
  EXPECT_EQ(blast.maxRadius, 0.1f);
  EXPECT_EQ(blast.growthTime, 0.002f);
  EXPECT_EQ(blast.damage, 10.0f);
  EXPECT_EQ(blast.quiet, 1);
  EXPECT_EQ(blast.faction, 1);
  const CPushCircle& push = *pushes[0];
  EXPECT_EQ(push.GetX(), 10.0f);
  EXPECT_FLOAT_EQ(push.GetShapeSize(), 0.2f);
  // Along +x, level ground: the unit vector times 7.5 x damage.
  EXPECT_FLOAT_EQ(push.push[0], 75.0f);
  EXPECT_NEAR(push.push[1], 0.0f, 1e-5f);
  EXPECT_NEAR(push.push[2], 0.0f, 1e-4f);
  EXPECT_EQ(push.marksOff, 1);
  EXPECT_EQ(push.ignoredShape, character_->GetShape());
  EXPECT_FLOAT_EQ(character_->targetSensor.strikeTimer, 1.0f - 0.01f);

  // A target where the striker stands is pushed along +x.
  character_->targetSensor.strikeTimer = 0.0f;
  SeeTarget(8.0f, 8.0f);
  character_->SetBaseHeight(world_->GetTerrain().GetGroundHeight(8.0f, 8.0f));
  character_->UpdateCombat(0.01f);
  EXPECT_FLOAT_EQ(Made<CPushCircle>(kPushCircleClassGuid).back()->push[0], 75.0f);
}

TEST_F(CombatTest, StrikeDamageSpreadsOnlyWithADamageRange) {
  struct Case {
    bool spread;
    float low, high;
  };
  for (const Case& c : {Case{false, 10, 10}, Case{true, 8, 12}}) {
    if (c.spread) SetStat("ccdamagerange", 4);
    float least = 1e9f, most = -1e9f;
    for (int i = 0; i < 200; ++i) {
      character_->targetSensor.strikeTimer = 0.0f;
      SeeTarget(9.0f, 8.0f);
      character_->UpdateCombat(0.01f);
      const float damage = Made<CExplosion>(kExplosionClassGuid).back()->damage;
      least = std::min(least, damage);
      most = std::max(most, damage);
    }
    EXPECT_GE(least, c.low);
    EXPECT_LE(most, c.high);
    // Two hundred draws reach near both ends.
    EXPECT_LT(least, c.low + (c.spread ? 0.5f : 0.0f) + 1e-5f);
    EXPECT_GT(most, c.high - (c.spread ? 0.5f : 0.0f) - 1e-5f);
  }
}

TEST_F(CombatTest, StrikesComeNoFasterThanTheStrikeSpeed) {
  struct Case {
    double speed;
    std::vector<int> strikeFrames;
  };
  // Frames of 1/8 s (exact in floats) with the target seen before each: "ccspeed" 2 strikes every
  // 0.5 s, 4 every 0.25 s, 0 once.
  const Case cases[] = {{2, {0, 4, 8, 12, 16}}, {4, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}}, {0, {0}}};
  for (const Case& c : cases) {
    SetStat("ccspeed", c.speed);
    character_->targetSensor.strikeTimer = 0.0f;
    std::vector<int> frames;
    std::size_t before = Made<CExplosion>(kExplosionClassGuid).size();
    for (int frame = 0; frame < 20; ++frame) {
      SeeTarget(9.0f, 8.0f);
      character_->UpdateCombat(0.125f);
      const std::size_t now = Made<CExplosion>(kExplosionClassGuid).size();
      if (now != before) frames.push_back(frame);
      before = now;
    }
    EXPECT_EQ(frames, c.strikeFrames) << c.speed;
  }
  // "ccspeed" 0 struck once and never ends: the strike counts as done, so the body's attack weight is 0.
  EXPECT_EQ(character_->StrikeProgress(), 1.0f);
  EXPECT_EQ(CCharacter::AttackWeight(character_->StrikeProgress()), 0.0f);
}

// A strike's blast and push are the game's own: with the world holding the most explosions and push circles
// that scripts may make, a character still strikes with both, and they count, so that a script's make waits
// until they go.
TEST_F(CombatTest, AStrikeLandsWithTheWorldAtItsMostOfBlastsAndPushesAndCounts) {
  const int blasts = WorldMadeBound(EWorldMade::kExplosion).most + 2;
  const int pushes = WorldMadeBound(EWorldMade::kPushCircle).most + 2;
  const int strikes = std::max(blasts, pushes);
  for (int i = 0; i < strikes; ++i) {
    character_->targetSensor.strikeTimer = 0.0f;
    SeeTarget(9.0f, 8.0f);
    character_->UpdateCombat(0.01f);
  }
  EXPECT_EQ(Made<CExplosion>(kExplosionClassGuid).size(), static_cast<std::size_t>(strikes));
  EXPECT_EQ(Made<CPushCircle>(kPushCircleClassGuid).size(), static_cast<std::size_t>(strikes));
  EXPECT_EQ(world_->MadeCount(EWorldMade::kExplosion), strikes);
  EXPECT_EQ(world_->MadeCount(EWorldMade::kPushCircle), strikes);
  EXPECT_FALSE(world_->HasRoomFor(EWorldMade::kExplosion));
  EXPECT_FALSE(world_->HasRoomFor(EWorldMade::kPushCircle));
}

TEST_F(CombatTest, WithoutClassesAStrikeMakesNothingButStillTimes) {
  ScopedClassUnregistered unregistered(kExplosionClassGuid);
  character_->targetSensor.strikeSounds = {"hit.wav"};
  SeeTarget(9.0f, 8.0f);
  character_->UpdateCombat(0.01f);
  EXPECT_TRUE(Made<CExplosion>(kExplosionClassGuid).empty());
  EXPECT_FLOAT_EQ(character_->targetSensor.strikeTimer, 0.99f);
}

TEST_F(CombatTest, WithoutATargetTheSensorBlinksOnAfterAPause) {
  character_->targetSensor.enemyMask = 2;
  std::vector<int> on;
  for (int frame = 0; frame < 12; ++frame) {
    character_->UpdateCombat(0.1f);
    if (SensorOn()) on.push_back(frame);
  }
  // 0 -> -0.1 ... below -0.4 at frame 4, reset to 0.001: on for the frame after, then the pause again.
  EXPECT_EQ(on, (std::vector<int>{5, 10}));
}

TEST_F(CombatTest, AnArmedCharacterInTheWorldTurnsToAnEnemyAndStrikes) {
  character_->targetSensor.enemyMask = 2;
  CCharacter* enemy = MakeEnemy(9.0f, 8.0f);
  CCharacter* friendly = MakeEnemy(8.0f, 9.0f);
  friendly->mask = 1;
  // The real blows burn: the enemy lives through them.
  enemy->stats.Get("health").SetBase(1e6);
  // A blow's explosion lasts two frames: each is seen in the frame that made it.
  std::vector<float> struckAt;
  for (int frame = 0; frame < 30; ++frame) {
    world_->Update(1.0f / 30);
    for (const CExplosion* blast : Made<CExplosion>(kExplosionClassGuid))
      if (blast->elapsed == 0.0f) struckAt.push_back(blast->GetX());
  }
  EXPECT_NEAR(std::fmod(character_->GetHeading() + 2 * kPi, 2 * kPi), kPi / 2, 0.1f);
  ASSERT_FALSE(struckAt.empty());
  // The blow lands where the enemy stood, and its push circle kicks the enemy on along the blow.
  EXPECT_NEAR(struckAt[0], 9.0f, 0.2f);
  EXPECT_GT(enemy->GetX(), 9.2f);

  // Without enemy bits the sensor never comes on and nothing is struck.
  character_->targetSensor.enemyMask = 0;
  for (int frame = 0; frame < 60; ++frame) world_->Update(1.0f / 30);
  for (int frame = 0; frame < 60; ++frame) {
    world_->Update(1.0f / 30);
    EXPECT_TRUE(Made<CExplosion>(kExplosionClassGuid).empty()) << frame;
  }
  EXPECT_EQ(character_->targetSensor.targetCountdown, 0);
}

// ---- the body ----

class BodyAnimationTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    damtest::Model body = damtest::Cube(0.5f);
    for (const char* name : {"attack", "breathe", "runf", "runb", "runl", "runr"})
      damtest::AddAnimation(body, name, {{0, 1.0f}});
    Write("Data/models/body.dam", damtest::Write(body));
    CModelDesc::Request("body");
    CModelDesc::LoadRequested();
    ASSERT_NE(CModelDesc::Find("body"), nullptr);
    ASSERT_TRUE(CModelDesc::Find("body")->Link(&character_->bodyModel));
  }
  float Weight(const char* name) const {
    const CModel& model = character_->bodyModel;
    return model.GetAnimationState().tracks[static_cast<std::size_t>(model.GetAnimationIndex(name))].weight;
  }
  std::vector<float> RunWeights() const { return {Weight("breathe"), Weight("runf"), Weight("runb"), Weight("runl"), Weight("runr")}; }
};

TEST_F(BodyAnimationTest, TheAttackRisesHoldsAndFallsOverTheStrike) {
  struct Case {
    float progress, weight;
  };
  for (const Case& c : {Case{0.05f, 12.5f}, Case{0.5f, 25.0f}, Case{0.95f, 12.5f}, Case{1.0f, 0.0f}}) {
    EXPECT_NEAR(CCharacter::AttackWeight(c.progress), c.weight, 1e-4f) << c.progress;
    // Through the model: "ccspeed" 1, so the timer left is 1 - progress.
    character_->targetSensor.strikeTimer = 1.0f - c.progress;
    character_->UpdateBodyAnimation(0.01f);
    EXPECT_NEAR(Weight("attack"), c.progress < 1.0f ? c.weight : 0.0f, 1e-3f) << c.progress;
  }
}

TEST_F(BodyAnimationTest, TheRunTracksFollowTheMotionAcrossTheFacing) {
  struct Case {
    float vx, vy;
    std::vector<float> weights;  // breathe, runf, runb, runl, runr
  };
  // Heading 0 faces -y.
  const Case cases[] = {
      {0, 0, {1, 0, 0, 0, 0}},   {0, -2.5f, {0.5f, 0.5f, 0, 0, 0}}, {0, -7, {0, 1, 0, 0, 0}},
      {5, 0, {0, 0, 0, 0, 1}},   {-5, 0, {0, 0, 0, 1, 0}},          {0, 5, {0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    Body()->Velocity() = CPlaneVector(c.vx, c.vy);
    character_->UpdateBodyAnimation(0.01f);
    const std::vector<float> got = RunWeights();
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.weights[i], 1e-5f) << c.vx << "," << c.vy << " #" << i;
  }
  // A strike keeps the run weights as they were.
  character_->targetSensor.strikeTimer = 0.5f;
  Body()->Velocity() = CPlaneVector(0, 0);
  character_->UpdateBodyAnimation(0.01f);
  EXPECT_NEAR(Weight("runb"), 1.0f, 1e-5f);
  EXPECT_EQ(Weight("breathe"), 0.0f);
}

TEST_F(BodyAnimationTest, TheRunPhaseWrapsAndTheSideTracksRunTwiceAsFast) {
  // The model animates only while it is being drawn; undrawn, its track times stay as set.
  for (int i = 0; i < 2; ++i) character_->bodyModel.Update(0.0f);
  auto runrTime = [&] {
    return character_->bodyModel.GetAnimationTime(character_->bodyModel.GetAnimationIndex("runr"), true);
  };
  // Straight across the facing: "runr" takes t2 = 2 (runPhase - dt), clamped at 0 and wrapped past 1.
  Body()->Velocity() = CPlaneVector(5, 0);
  struct Case {
    float phase, dt, runr, phaseAfter;
  };
  const Case cases[] = {{0.1f, 0.2f, 0.0f, 0.35f}, {0.35f, 0.05f, 0.6f, 0.4125f}, {0.9f, 0.1f, 0.6f, 0.025f}};
  for (const Case& c : cases) {
    character_->runPhase = c.phase;
    character_->UpdateBodyAnimation(c.dt);
    EXPECT_NEAR(runrTime(), c.runr, 1e-5f) << c.phase;
    EXPECT_NEAR(character_->runPhase, c.phaseAfter, 1e-5f) << c.phase;
  }
  // Faster than 5 the cycle speeds up: 0.25 x 0.1 x 20.
  Body()->Velocity() = CPlaneVector(20, 0);
  character_->runPhase = 0.9f;
  character_->UpdateBodyAnimation(0.1f);
  EXPECT_NEAR(character_->runPhase, 0.4f, 1e-5f);
}

TEST_F(BodyAnimationTest, TheShapeTakesTheModelsHeight) {
  character_->UpdateBodyAnimation(0.01f);
  EXPECT_FLOAT_EQ(character_->GetShape()->GetHeight(), 1.0f);
}

// ---- footsteps ----

class FootstepTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    SetGlobalFloat("ch_step_interval", 0.3f);
    SetGlobalFloat("ch_sound_min_walk", 0.5f);
    SetGlobalFloat("ch_sound_step_range", 100.0f);
    // Grass underfoot everywhere (its footsteps are given by the test that listens to them).
    CTerrainMaps& terrain = world_->GetTerrain();
    for (int row = 0; row <= 16; ++row)
      for (int col = 0; col <= 16; ++col) terrain.SetLandType(row * 17 + col, CLandType::Find("grass")->GetIndex());
  }
};

TEST_F(FootstepTest, OneStepAFrameAtMostAndOnlyWhileMoving) {
  struct Case {
    float speed, dt, timerBefore, timerAfter;
  };
  const Case cases[] = {{3, 1.0f, 0, 0.7f}, {3, 0.1f, 0.7f, 0.5f}, {0.2f, 1.0f, 0, 0}, {0.3f, 0.2f, 0.2f, 0.1f}};
  for (const Case& c : cases) {
    Body()->Velocity() = CPlaneVector(c.speed, 0);
    character_->stepTimer = c.timerBefore;
    character_->UpdateFootsteps(c.dt);
    EXPECT_NEAR(character_->stepTimer, c.timerAfter, 1e-5f) << c.speed << " " << c.dt;
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FootstepTest, AMissingSettingIsReportedAndTheStepSkipped) {
  for (const char* missing : {"ch_step_interval", "ch_sound_min_walk"}) {
    JasGlobalStore.Remove(missing);
    // The store shows its box once per name in a run; this test wants to see it.
    msgbox::ResetOnceKeys();
    msgbox::ClearRecorded();
    Body()->Velocity() = CPlaneVector(3, 0);
    character_->stepTimer = 0.5f;
    character_->UpdateFootsteps(0.1f);
    ASSERT_FALSE(msgbox::Recorded().empty()) << missing;
    EXPECT_EQ(msgbox::Recorded()[0].text, std::string(missing) + " does not exist or is of the incorrect type.");
    EXPECT_FALSE(character_->footstepSound.IsPlaying());
    SetGlobalFloat(missing, missing == std::string("ch_step_interval") ? 0.3f : 0.5f);
  }
}

TEST_F(FootstepTest, AStepAtWalkingPaceIsQuieter) {
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  wavetest::WriteFile(Path("Data/sounds/step.wav").string(),
                      wavetest::PcmWave(1, 22050, 16, wavetest::Sine16(1, 22050, 440, 0.25)));
  CLandType::ClearAll();
  Write("Data/land_types/grass.jas", "*footstep_sounds = {\"step.wav\"};\n*footstep_volume = 1;\n");
  CLandType::Request("grass");
  CLandType::LoadRequested(&audio);

  // Full speed (6 and above) plays at 0; speed 3 at 0.5 + 0.5 x 3 / 6 = 0.75 of it: -2500.
  std::vector<double> levels;
  for (float speed : {6.0f, 3.0f}) {
    Body()->Velocity() = CPlaneVector(speed, 0);
    character_->stepTimer = 0.3f;
    character_->UpdateFootsteps(0.1f);
    ASSERT_TRUE(character_->footstepSound.IsPlaying()) << speed;
    audio.Update(1.0f);
    levels.push_back(audiotest::RenderLevel(audio, 0.1).both());
    audiotest::RenderLevel(audio, 0.3);
  }
  ASSERT_GT(levels[0], 300.0);
  EXPECT_NEAR(levels[1] / levels[0], std::pow(10.0, -2500.0 / 2000.0), 0.005);
  // The sounds go before the audio system.
  CLandType::ClearAll();
}

TEST_F(FootstepTest, ARollingBodyTurnsWithItsMotionAndStraightensWhenItStops) {
  character_->roll = 1;
  const float size = character_->GetShapeSize();
  Body()->Velocity() = CPlaneVector(0, -2);
  character_->UpdateFootsteps(0.1f);
  // Heading 0 of the motion: a turn of 2 x 0.1 / size about (1, 0, 0).
  const float angle = 2.0f * 0.1f / size;
  EXPECT_NEAR(character_->rollOrientation.w, std::cos(angle / 2), 1e-5f);
  EXPECT_NEAR(character_->rollOrientation.x, std::sin(angle / 2), 1e-5f);

  Body()->Velocity() = CPlaneVector(0, 0);
  character_->Rotate(1.0f - character_->GetHeading());
  for (int frame = 0; frame < 200; ++frame) character_->UpdateFootsteps(0.01f);
  EXPECT_NEAR(character_->rollOrientation.w, std::cos(0.5f), 1e-3f);
  EXPECT_NEAR(character_->rollOrientation.z, std::sin(0.5f), 1e-3f);
  EXPECT_NEAR(character_->rollOrientation.x, 0.0f, 1e-3f);
}

// ---- interaction ----

class InteractionTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    Write("Data/particles/sparkle_01.jas",
          "*width = 0.2;\n*height = 0.2;\n*min_life = 9;\n*max_life = 9;\n*texture = \"sky_01.tga\";\n");
  }
  int Particles() { return world_->GetParticles().ParticleCount(); }
};

TEST_F(InteractionTest, ACharacterSparklesOnlyWithSomethingToOffer) {
  struct Case {
    const char* action;
    const char* event;
    float probability;
    int bursts;
  };
  const Case cases[] = {{"avar(\"x\", 1);", "", 1.0f, 3}, {"", "#event", 1.0f, 3}, {"avar(\"x\", 1);", "", 0.0f, 0},
                        {"", "", 1.0f, 0}};
  for (const Case& c : cases) {
    character_->interactAction = c.action;
    character_->interactEvent = c.event;
    const int before = Particles();
    character_->Highlight(c.probability);
    EXPECT_EQ(Particles() - before, c.bursts) << c.action << "|" << c.event << " " << c.probability;
  }
}

TEST_F(InteractionTest, DistanceIsToTheShapesRim) {
  character_->SetBaseHeight(0.0f);
  character_->GetCircle()->SetRadius(0.5f);
  EXPECT_FLOAT_EQ(character_->GetDistance(CVector3D(8, 8, 2)), 1.5f);
  EXPECT_FLOAT_EQ(character_->GetDistance(CVector3D(8, 8, 0)), -0.5f);
}

TEST_F(InteractionTest, ExaminingRunsTheActionThenQueuesTheEvent) {
  struct Case {
    const char* action;
    const char* event;
    bool ran;
    const char* queued;
  };
  const Case cases[] = {{"avar(\"examined\", 1);", "#event\nhello", true, "#event\nhello"},
                        {"avar(\"examined\", 1);", "", true, ""},
                        {"", "", true, ""}};
  for (const Case& c : cases) {
    world_->pendingEvent = {};
    character_->interactAction = c.action;
    character_->interactEvent = c.event;
    EXPECT_EQ(character_->Examine(), c.ran) << c.action;
    EXPECT_EQ(world_->pendingEvent.text, c.queued) << c.action;
    EXPECT_FALSE(world_->pendingEvent.isFile);
  }
  // A script error is reported by the script runner; the run itself went ahead.
  character_->interactAction = "avar(\"examined\", ";
  character_->interactEvent = "#event\nhello";
  world_->pendingEvent = {};
  EXPECT_TRUE(character_->Examine());
  EXPECT_EQ(world_->pendingEvent.text, "#event\nhello");
  EXPECT_FALSE(msgbox::Recorded().empty());
}

TEST_F(InteractionTest, TheTargetNearestStraightAheadWins) {
  // Heading 0 faces -y; the first enemy stands 0.3 radian off to one side, the second off to the other.
  struct Case {
    float second;
    bool replaces;
  };
  CTargetSensor& sensor = character_->targetSensor;
  sensor.enemyMask = 2;
  sensor.SetPosition(8.0f, 8.0f);
  CCharacter* first = MakeEnemy(8.0f + std::sin(0.3f), 8.0f - std::cos(0.3f));
  for (const Case& c : {Case{0.25f, true}, Case{0.35f, true}, Case{0.45f, false}}) {
    sensor.targetCountdown = 0;
    CCharacter* second = MakeEnemy(8.0f - std::sin(c.second), 8.0f - std::cos(c.second));
    sensor.OnOverlap(first->GetShape());
    EXPECT_EQ(sensor.targetCountdown, 2);
    EXPECT_NEAR(sensor.OffAxisAngle(sensor.targetPoint[0], sensor.targetPoint[1]), 0.3f, 1e-4f);
    sensor.OnOverlap(second->GetShape());
    EXPECT_FLOAT_EQ(sensor.targetPoint[0], (c.replaces ? second : first)->GetX()) << c.second;
    world_->DeleteObject(second);
  }
  // The first seen is taken whatever its angle; the countdown runs out over two sensor updates.
  sensor.targetCountdown = 0;
  CCharacter* behind = MakeEnemy(8.0f, 9.0f);
  sensor.OnOverlap(behind->GetShape());
  EXPECT_FLOAT_EQ(sensor.targetPoint[1], 9.0f);
  sensor.Update(0.1f);
  sensor.Update(0.1f);
  EXPECT_EQ(sensor.targetCountdown, 0);
  sensor.Update(0.1f);
  EXPECT_EQ(sensor.targetCountdown, 0);
}

TEST_F(InteractionTest, TheTargetSensorIgnoresFriendsItselfAndTheUnarmed) {
  CTargetSensor& sensor = character_->targetSensor;
  CCharacter* other = MakeEnemy(8.5f, 8.0f);
  struct Case {
    std::int32_t enemyMask;
    std::int32_t otherMask;
    bool self;
    bool taken;
  };
  const Case cases[] = {{0, 2, false, false}, {2, 1, false, false}, {2, 2, true, false}, {3, 2, false, false},
                        {2, 3, false, true}};
  for (const Case& c : cases) {
    sensor.targetCountdown = 0;
    sensor.enemyMask = c.enemyMask;
    other->mask = c.otherMask;
    character_->mask = c.self ? c.otherMask : 1;
    sensor.OnOverlap((c.self ? character_ : other)->GetShape());
    EXPECT_EQ(sensor.targetCountdown, c.taken ? 2 : 0) << c.enemyMask << " " << c.otherMask << " " << c.self;
  }
}

TEST_F(InteractionTest, AttractedItemsArePulledInAndLiftedOnAnArc) {
  CAttractSensor& sensor = character_->attractSensor;
  sensor.SetPosition(8.0f, 8.0f);
  sensor.ScaleSize(4.0f);  // radius 4
  sensor.GetShape()->SetBaseHeight(1.0f);
  struct Case {
    float distance;
    std::int32_t attracted;
    float lift;  // vertical speed / 2 + item height
    float pull;  // x force per unit mass
  };
  // k = 1 - distance / 4: the lift is 1.8 sin(pi sqrt(k)).
  const Case cases[] = {{4.0f, 1, 1.0f, 100.0f}, {3.0f, 1, 2.8f, 100.0f}, {0.0f, 1, 1.0f, 0.0f},
                        {3.0f, 0, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    CItem item;
    item.desc.attracted = c.attracted;
    item.SetPosition(8.0f - c.distance, 8.0f);
    item.GetShape()->SetBaseHeight(0.0f);
    ASSERT_TRUE(item.SetMass(2.0f));
    CRigidBody* body = item.GetShape()->GetRigidBody();
    body->SetAirborne(false);
    sensor.OnOverlap(item.GetShape());
    EXPECT_NEAR(body->GetVerticalSpeed() / 2.0f, c.lift, 1e-4f) << c.distance << " " << c.attracted;
    EXPECT_NEAR(body->Force().x, c.pull * 2.0f, 1e-3f) << c.distance;
    EXPECT_EQ(body->IsAirborne(), c.attracted != 0);
  }
}

TEST_F(InteractionTest, ThingsInReachSparkleMoreSurelyTheNearerTheyAre) {
  // The sensor's reach (radius) is 1; the other character's circle is 0.1 across the rim.
  CInteractSensor& sensor = character_->interactSensor;
  sensor.SetPosition(8.0f, 8.0f);
  CCharacter* elder = MakeEnemy(8.0f, 8.0f);
  elder->interactAction = "avar(\"x\", 1);";
  const float rim = 0.5f * elder->GetShapeSize();
  struct Case {
    float distance;
    int bursts;
  };
  // At a quarter of the reach p = 1.5: certain. Beyond the reach p <= 0: never.
  for (const Case& c : {Case{0.25f, 3}, Case{0.5f, 3}, Case{1.0f, 0}, Case{1.5f, 0}}) {
    for (int i = 0; i < 20; ++i) {
      elder->SetPosition(8.0f + c.distance + rim, 8.0f);
      const int before = Particles();
      sensor.OnOverlap(elder->GetShape());
      EXPECT_EQ(Particles() - before, c.bursts) << c.distance;
    }
  }
}

}  // namespace
