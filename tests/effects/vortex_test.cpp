// Vortices: the built-in, the fade, the two states and their switches, the pushes and lifts, the bursts,
// and the level record with its corrupt forms.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "collision/circle_shape.h"
#include "collision/rigid_body.h"
#include "effects/vortex.h"
#include "platform/binary_stream.h"
#include "render/particles/particle.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"
#include "world/class_guids.h"

namespace {

using runtime_test::EvalNumber;

// Tests CVortex in a world of its own, both through the vortex_make built-in and through direct
// calls. The fixture writes the two particle scripts the vortices name and makes its world the
// current one, after which Make runs the built-in and hands back the newest vortex. Tests of time
// step the world or the vortex; tests of forces set reversed, stateTimer and other fields by hand,
// pass a Body to OnOverlap and read the rigid body's motion. The record tests save and load a
// vortex, then damage a good record.
class VortexTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world_->NewLevel("field", 32, 32);
    // Minimum and maximum life are equal and far longer than the 0.02 steps taken here, so
    // particles counted after an update have not aged out.
    Write("Data/particles/whisp_01.jas", "*width = 1; *height = 1; *min_life = 10; *max_life = 10;\n");
    Write("Data/particles/dust_02.jas", "*width = 1; *height = 1; *min_life = 10; *max_life = 10;\n");
    // vortex_make needs a current world; with none set it reports an error instead, as the last
    // test checks.
    CActionWorld::Current = world_.get();
    for (const char* name : {"col_time", "update_time"}) SetGlobalFloat(name, 0.0f);
    msgbox::ClearRecorded();
  }
  // The arguments are pasted into the script as they stand, so a string argument needs its own
  // quotes. The new vortex is taken from the end of its class list; a missing or empty list gives
  // null.
  CVortex* Make(const std::string& args) {
    EXPECT_EQ(EvalNumber("vortex_make(" + args + ")"), 1);
    CClassObjectList* list = world_->GetClassObjectList(kVortexClassGuid);
    return list != nullptr && list->GetObjectCount() > 0
               ? dynamic_cast<CVortex*>(list->GetObjectAt(list->GetObjectCount() - 1))
               : nullptr;
  }
  int Vortices() {
    CClassObjectList* list = world_->GetClassObjectList(kVortexClassGuid);
    return list != nullptr ? list->GetObjectCount() : 0;
  }
  int Particles() { return world_->GetParticles().ParticleCount(); }
};

// A free circle with a body, as the pair pass hands one over.
struct Body {
  // The body is built with the address of the shape it is then attached to, and nothing in this
  // struct deletes it.
  Body(float x, float y, float mass = 1.0f) {
    shape.SetCentre(x, y);
    shape.SetRigidBody(new CRigidBody(mass, 0, 0, &shape));
  }
  CRigidBody& Rigid() { return *shape.GetRigidBody(); }
  CCircleShape shape;
};

TEST_F(VortexTest, TheBuiltInSetsEveryFieldAndTheFadeFollowsTheLife) {
  CVortex* v = Make("4, 5, 3, 10, 20, 0.5, 0.25, 2");
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->GetX(), 4.0f);
  EXPECT_FLOAT_EQ(v->GetY(), 5.0f);
  // The third argument is 3 and the size comes back as 6, twice as much.
  EXPECT_FLOAT_EQ(v->GetShapeSize(), 6.0f);
  EXPECT_EQ(v->GetShape()->GetMask(), CVortex::kMask);
  EXPECT_EQ(v->radialStrength, 10.0f);
  EXPECT_EQ(v->tangentialStrength, 20.0f);
  EXPECT_EQ(v->lift, 0.5f);
  EXPECT_EQ(v->duty, 0.25f);
  EXPECT_EQ(v->life, 2.0f);
  // The fade takes the last 0.8 of the life: 0.8 x 2 = 1.6.
  EXPECT_FLOAT_EQ(v->fadeTime, 1.6f);
  EXPECT_EQ(v->effectName, "whisp_01");
  EXPECT_EQ(v->effectsOff, 0);
  // A new vortex starts reversed with its timer already run out, so its first update switches it
  // to normal.
  EXPECT_EQ(v->reversed, 1);
  EXPECT_EQ(v->stateTimer, -1.0f);
  // Full strength for the first 0.4 s, then falling linearly to 0 at the end of its life.
  const struct {
    float life, factor;
  } fades[] = {{2, 1}, {1.6f, 1}, {0.8f, 0.5f}, {0.4f, 0.25f}, {0, 0}};
  for (const auto& f : fades) {
    // Only the life changes, so fadeTime stays 1.6 and the factor is life / 1.6, held at 1 above
    // that: 0.8 / 1.6 = 0.5.
    v->life = f.life;
    EXPECT_NEAR(v->FadeFactor(), f.factor, 1e-6f) << f.life;
  }
  // The life is still 0 from the last row, so a plain division would be 0 / 0; a fade time of 0
  // has to give full strength.
  v->fadeTime = 0;
  EXPECT_EQ(v->FadeFactor(), 1.0f);
  EXPECT_EQ(Make("0, 0, 1, 0, 0, 0, 0, 1, \"dust_02\"")->effectName, "dust_02");
  EXPECT_EQ(Make("0, 0, 1, 0, 0, 0, 0, 1, \"\"")->effectsOff, 1);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(VortexTest, AVortexIsRemovedByTheUpdateThatEndsItsLifeAndDeletedAtTheNext) {
  CVortex* v = Make("4, 5, 1, 0, 0, 0, 0.5, 0.05, \"\"");
  ASSERT_NE(v, nullptr);
  world_->Update(0.02f);  // inserted, life 0.03
  world_->Update(0.02f);  // 0.01
  EXPECT_EQ(Vortices(), 1);
  EXPECT_FALSE(v->ShouldRemove());
  // v must not be read after this update, so only the count is asked.
  world_->Update(0.02f);  // below 0: flagged, and the collision world deletes it at the end of its update
  EXPECT_EQ(Vortices(), 0);
}

TEST_F(VortexTest, ANewVortexSwitchesToNormalAtOnceWithASwirlAndEightyParticles) {
  for (const char* effect : {"\"whisp_01\"", "\"\""}) {
    SCOPED_TRACE(effect);
    // Marks and particles left by the previous pass would otherwise be added to the counts below.
    world_->GetTerrain().ClearPendingMarks();
    world_->GetParticles().KillAllParticles();
    CVortex* v = Make(std::string("16, 16, 2, 0, 0, 0, 0.5, 100, ") + effect);
    ASSERT_NE(v, nullptr);
    world_->Update(0.02f);
    EXPECT_EQ(v->reversed, 0);
    EXPECT_GT(v->stateTimer, 0.0f);
    const bool on = std::strcmp(effect, "\"\"") != 0;
    EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), on ? 1u : 0u);
    EXPECT_EQ(Particles(), on ? 80 : 0);
    // Deleted so that the next pass steps its own vortex alone.
    world_->DeleteLevelObject(v);
  }
  world_->GetTerrain().ClearPendingMarks();
}

// The reversed period is 0.575 x duty and the normal period is 1.15 less that: duty 0.5 gives
// 0.2875 reversed. The duration falls anywhere from a quarter of the period to all of it, so each
// case is tried twenty times against its bounds.
TEST_F(VortexTest, EachStateLastsAQuarterToAllOfItsPeriod) {
  const struct {
    float duty;
    int reversedBefore;
    float low, high;
  } cases[] = {
      {1, 1, 0.575f * 0.25f, 0.575f},  // to normal: 1.15 - 0.575
      {1, 0, 0.575f * 0.25f, 0.575f},  // to reversed: 0.575
      {0, 1, 1.15f * 0.25f, 1.15f},
      {0, 0, 0, 0},  // the reversed state of duty 0 lasts no time
      {0.5f, 0, 0.2875f * 0.25f, 0.2875f},
  };
  CVortex* v = Make("16, 16, 1, 0, 0, 0, 0, 100, \"\"");
  ASSERT_NE(v, nullptr);
  for (const auto& c : cases) {
    for (int i = 0; i < 20; ++i) {
      v->duty = c.duty;
      v->reversed = static_cast<std::uint8_t>(c.reversedBefore);
      // A timer of 0 makes the switch due again on every try.
      v->stateTimer = 0;
      static_cast<CWorldObject*>(v)->Update(0.01f);
      EXPECT_EQ(v->reversed, c.reversedBefore != 0 ? 0 : 1);
      EXPECT_GE(v->stateTimer, c.low - 1e-6f) << c.duty;
      EXPECT_LE(v->stateTimer, c.high + 1e-6f) << c.duty;
    }
  }
  // Duty 0: in the reversed state's own update (timer 0) the pushes go the normal way, and the next update
  // switches back.
  v->radialStrength = 2;
  v->reversed = 1;
  v->stateTimer = 0;
  Body body(17, 16);
  v->OnOverlap(&body.shape);
  // The hundred updates of 0.01 above took the life from 100 to about 99, still over the fade time
  // of 80, so the push arrives whole.
  EXPECT_FLOAT_EQ(body.Rigid().Velocity().x, 2.0f);
  static_cast<CWorldObject*>(v)->Update(0.01f);
  EXPECT_EQ(v->reversed, 0);
}

// Round is the outward direction turned a quarter, (x, y) to (y, -x), and the two pushes add up.
// For the body at (16, 15) out is (0, -1): 3 times that is (0, -3), 5 times the round direction
// (-1, 0) is (-5, 0), together (-5, -3).
TEST_F(VortexTest, PushesGoOutwardsAndAroundReversedWhileTheStateIs) {
  CVortex* v = Make("16, 16, 2, 3, 5, 0, 0.5, 100, \"\"");
  ASSERT_NE(v, nullptr);
  const struct {
    float x, y;
    int reversed;
    float timer;
    CPlaneVector velocity;
  } cases[] = {
      {16, 16, 0, 1, {5, 3}},    // at the centre: out along (0, 1), round along (1, 0)
      {17, 16, 0, 1, {3, -5}},   // out along (1, 0), round along (0, -1)
      {17, 16, 1, 1, {-3, 5}},   // reversed
      {17, 16, 1, 0, {3, -5}},   // reversed, but the switch is due
      {16, 15, 0, 1, {-5, -3}},
  };
  for (const auto& c : cases) {
    v->reversed = static_cast<std::uint8_t>(c.reversed);
    // The reversed flag turns the pushes only while the timer is above 0, which the third and
    // fourth rows tell apart.
    v->stateTimer = c.timer;
    Body body(c.x, c.y);
    v->OnOverlap(&body.shape);
    EXPECT_NEAR(body.Rigid().Velocity().x, c.velocity.x, 1e-5f) << c.x << "," << c.y;
    EXPECT_NEAR(body.Rigid().Velocity().y, c.velocity.y, 1e-5f) << c.x << "," << c.y;
  }
  Body bodiless(16, 16);
  // The shape keeps its rigid body but no longer collides. At the centre a push would give an x
  // velocity of 5, so 0 shows that it was left out.
  bodiless.shape.SetCollides(false);
  v->OnOverlap(&bodiless.shape);
  EXPECT_EQ(bodiless.Rigid().Velocity().x, 0.0f);
}

TEST_F(VortexTest, OnlyLightBodiesNearTheGroundAreLiftedAndOnlyLiftedOnesPressedDown) {
  CVortex* v = Make("16, 16, 2, 0, 0, 0, 0.5, 100, \"\"");
  ASSERT_NE(v, nullptr);
  // The change of vertical speed is lift / mass x this frame time; no update runs here to set it.
  v->lastFrameTime = 0.5f;
  // The vortex is still in its starting reversed state, now with time left, yet a lift of 1 raises
  // the body: the state does not turn the lift.
  v->stateTimer = 1;
  const struct {
    float lift, mass, height;
    bool airborne;
    float speed;
    bool airborneAfter;
  } cases[] = {
      {1, 2, 0, false, 1 / 2.0f * 0.5f, true},  // 1 > 2 x 0.333
      {0.6f, 2, 0, false, 0, false},            // less than a third of the mass
      {1, 2, 2.9f, false, 0.25f, true},
      {1, 2, 3, false, 0, false},               // 3 above the ground
      {-1, 2, 1, true, -0.25f, true},
      {-1, 2, 1, false, 0, false},              // nothing to press down
  };
  for (const auto& c : cases) {
    v->lift = c.lift;
    Body body(16.5f, 16, c.mass);
    // Height counts from the ground under the body, not from 0, so the limit of 3 holds on uneven
    // terrain too.
    body.shape.SetBaseHeight(world_->GetTerrain().GetGroundHeight(16.5f, 16) + c.height);
    body.Rigid().SetAirborne(c.airborne);
    v->OnOverlap(&body.shape);
    EXPECT_NEAR(body.Rigid().GetVerticalSpeed(), c.speed, 1e-6f) << c.lift << " " << c.height;
    EXPECT_EQ(body.Rigid().IsAirborne(), c.airborneAfter) << c.lift << " " << c.height;
  }
}

TEST_F(VortexTest, EachOverlapThrowsOneParticleUpAndRound) {
  CVortex* v = Make("16, 16, 2, 100, 0, 0, 0.5, 100");
  ASSERT_NE(v, nullptr);
  v->reversed = 0;
  v->stateTimer = 1;
  Body body(18, 16);
  v->OnOverlap(&body.shape);
  ASSERT_EQ(Particles(), 1);
  // Spawned directly at a known place, after the overlap's own particle has been counted, so that
  // its velocity can be compared.
  CParticleRef p = v->SpawnParticle(CVector3D(17, 16, 0));
  ASSERT_NE(p.GetParticle(), nullptr);
  EXPECT_EQ(p.GetParticle()->position, CVector3D(17, 16, 0));
  EXPECT_NEAR(p.GetParticle()->velocity.x, 0.3f, 1e-6f);
  EXPECT_EQ(p.GetParticle()->velocity.z, 5.0f);
  EXPECT_LE(std::fabs(p.GetParticle()->spin), 15.0f);
  v->reversed = 1;
  // The reversed state turns the sideways velocity round and halves it: 0.3 becomes -0.15.
  EXPECT_NEAR(v->SpawnParticle(CVector3D(17, 16, 0)).GetParticle()->velocity.x, -0.15f, 1e-6f);
}

// The record after the 16 class bytes: the world object's 41 bytes, five floats, the state byte, two
// floats, the effect name with its NUL, the effects-off byte and a 0.
TEST_F(VortexTest, AVortexRoundTripsThroughTheLevelBody) {
  CVortex* v = Make("4, 5, 3, 10, -20, 0.5, 0.25, 2, \"dust_02\"");
  ASSERT_NE(v, nullptr);
  // Neither value is the one a new vortex starts with (-1 and 1), so a field left out of the
  // record would show after loading.
  v->stateTimer = 0.75f;
  v->reversed = 0;
  const std::string body = BodyBytes();
  const unsigned char guid[16] = {0x8D, 0x2E, 0xCD, 0x9A, 0x12, 0x7E, 0xB4, 0x41,
                                  0x9E, 0xE1, 0xCE, 0x80, 0xAB, 0x7C, 0x4B, 0x88};
  const std::size_t at = body.find(std::string(reinterpret_cast<const char*>(guid), 16));
  ASSERT_NE(at, std::string::npos);
  std::istringstream record(body.substr(at + 16 + CWorldObject::kRecordSize));
  float f[8];
  // The third and fourth floats, and the second of the later pair, are read only to move the
  // stream on; lift, duty and fade time are compared on the reloaded vortex.
  ASSERT_TRUE(ReadLeFloat(record, f[0]) && ReadLeFloat(record, f[1]) && ReadLeFloat(record, f[2]) &&
              ReadLeFloat(record, f[3]) && ReadLeFloat(record, f[4]));
  EXPECT_EQ(f[0], 10.0f);
  EXPECT_EQ(f[1], -20.0f);
  EXPECT_EQ(f[4], 0.75f);
  EXPECT_EQ(record.get(), 0);
  ASSERT_TRUE(ReadLeFloat(record, f[5]) && ReadLeFloat(record, f[6]));
  EXPECT_EQ(f[5], 2.0f);
  std::string name;
  ASSERT_TRUE(ReadCString(record, name));
  EXPECT_EQ(name, "dust_02");
  EXPECT_EQ(record.get(), 0);
  EXPECT_EQ(record.get(), 0);

  // Reading the body replaces the level's objects, so one vortex remains rather than two, and v is
  // not used from here on.
  std::istringstream in(body);
  ASSERT_TRUE(world_->ReadLevelBody(in));
  ASSERT_EQ(Vortices(), 1);
  auto* read = dynamic_cast<CVortex*>(world_->GetClassObjectList(kVortexClassGuid)->GetObjectAt(0));
  EXPECT_FLOAT_EQ(read->GetX(), 4.0f);
  EXPECT_FLOAT_EQ(read->GetShapeSize(), 6.0f);
  EXPECT_EQ(read->tangentialStrength, -20.0f);
  EXPECT_EQ(read->lift, 0.5f);
  EXPECT_EQ(read->duty, 0.25f);
  EXPECT_EQ(read->stateTimer, 0.75f);
  EXPECT_EQ(read->reversed, 0);
  EXPECT_FLOAT_EQ(read->fadeTime, 1.6f);
  EXPECT_EQ(read->effectName, "dust_02");
  // Saving again must give the same bytes, which also covers what is not compared field by field.
  EXPECT_EQ(BodyBytes(), body);
}

TEST_F(VortexTest, CorruptRecordsFailToLoad) {
  CVortex made;
  made.effectName = "whisp_01";
  std::ostringstream out;
  ASSERT_TRUE(made.Save(out));
  const std::string record = out.str();
  // 81 bytes in all; the offsets used below rest on this layout.
  ASSERT_EQ(record.size(), 41u + 20 + 1 + 8 + 9 + 1 + 1);
  {
    // The intact record loads, so the failures below come from the damage alone.
    CVortex v;
    std::istringstream in(record);
    EXPECT_TRUE(v.Load(in));
  }
  // Every shorter prefix must fail, from the empty one to the one lacking only the closing byte.
  for (std::size_t cut = 0; cut < record.size(); ++cut) {
    CVortex v;
    std::istringstream in(record.substr(0, cut));
    EXPECT_FALSE(v.Load(in)) << "cut at " << cut;
  }
  const std::size_t nameAt = 41 + 20 + 1 + 8;
  std::string noNul = record.substr(0, nameAt) + "whisp_01";
  std::string endByte = record;
  endByte.back() = 1;
  std::string notANumber = record;
  const float nan = std::nanf("");
  // Offset 41 is the first float after the world object's bytes.
  std::memcpy(&notANumber[41], &nan, 4);
  for (const std::string* bad : {&noNul, &endByte, &notANumber}) {
    CVortex v;
    std::istringstream in(*bad);
    EXPECT_FALSE(v.Load(in));
  }
  // In a level: the read fails and leaves no vortex behind.
  ASSERT_NE(Make("4, 5, 3, 10, -20, 0.5, 0.25, 2"), nullptr);
  std::string body = BodyBytes();
  // From the start of the name, 9 skips its eight letters and the NUL, and 1 more the effects-off
  // byte, which lands on the closing 0.
  const std::size_t end = body.find(std::string("whisp_01") + '\0') + 9 + 1;
  body[end] = 7;
  std::istringstream in(body);
  EXPECT_FALSE(world_->ReadLevelBody(in));
  EXPECT_EQ(Vortices(), 0);
}

TEST_F(VortexTest, BadCallsAndNoWorldReportAndMakeNothing) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"vortex_make(1, 2, 3, 4, 5, 6, 7)", "JAS vortex_make: Requires 8 To 9 Args."},
      {"vortex_make(1, 2, 3, 4, 5, 6, 7, 8, 9)", "JAS vortex_make: Arg 9 Must Be A String."},
      {"vortex_make(1, 2, 3, 4, 5, 6, 7, \"8\")", "JAS vortex_make: Arg 8 Must Be A Number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Run as a plain statement, because Make would expect the call to return 1.
    runtime_test::RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  // Only the current pointer is cleared; world_ still exists, so the vortices in it can be counted
  // afterwards.
  CActionWorld::Current = nullptr;
  runtime_test::RunScript("vortex_make(1, 2, 3, 4, 5, 6, 7, 8);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS vortex_make: No Action World Specified."});
  EXPECT_EQ(Vortices(), 0);
}

}  // namespace
