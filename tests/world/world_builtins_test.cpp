// The script built-ins that act on the current world: their argument checks and reports, and what each
// does to the world.
#include <cmath>
#include <string>
#include <vector>

#include "render/particles/particle.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"

namespace {

using runtime_test::EvalNumber;
using worldtest::WorldTest;

// Runs script calls against a fresh world and checks three things: the number a call returns, the
// message boxes it leaves, and the change in the world. The built-ins find their world through
// CActionWorld::Current, so SetUp points it at the fixture's world, and a test can clear it while
// still inspecting world_. Recorded boxes are shared between calls: TakeBoxTexts empties the
// record so each case starts clean, while RecordedBoxTexts is read at the end to show that nothing
// was reported.
class WorldBuiltinsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeLevel("start");
    // Equal shortest and longest lives leave no chance in how long a spark lasts.
    Write("Data/particles/spark.jas",
          "*width = 1; *height = 1; *min_life = 10; *max_life = 10; *texture = \"sky_01.tga\";\n");
    CActionWorld::Current = world_.get();
    // Clears last, so that boxes recorded during the set-up are not counted against a test's first
    // call.
    msgbox::ClearRecorded();
  }

  CParticleManager& Particles() { return world_->GetParticles(); }
};

// Every call here has valid arguments, because those are checked before the world and a bad one
// would give a different message.
TEST_F(WorldBuiltinsTest, EachBuiltInWithoutAWorldReportsItAndDoesNothing) {
  CActionWorld::Current = nullptr;
  const struct {
    const char* call;
    const char* name;
  } cases[] = {
      {"run_event(\"#prompt \\\"a\\\";\")", "run_event"},
      {"load_event(\"greeting\")", "load_event"},
      {"get_land_height(1, 2)", "get_land_height"},
      {"get_water_height(1, 2)", "get_water_height"},
      {"particle_make(\"spark\", 1, 2, 3)", "particle_make"},
      {"light_set_ambient(255)", "light_set_ambient"},
  };
  const CColorRGBA ambient = world_->ambientColour;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    runtime_test::RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{std::string("JAS ") + c.name + ": No Vell World Specified."});
  }
  // world_ still exists although Current is null, so it can show that no call reached it by
  // another way.
  EXPECT_EQ(world_->pendingEvent.text, "");
  EXPECT_EQ(Particles().ParticleCount(), 0);
  EXPECT_EQ(world_->ambientColour.r, ambient.r);
}

// A bad call shows one message in the order of the checks (the arguments before the world) and leaves the
// world as it was.
TEST_F(WorldBuiltinsTest, BadCallsReportTheirFirstProblemOnce) {
  // particle_make has two separate count checks: 9 arguments fall outside 4 to 8, while 5 or 6 lie
  // inside that range but would give an incomplete velocity, so they get the message naming 4, 7
  // or 8.
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"run_event()", "JAS run_event: Requires Exactly 1 Arg."},
      {"run_event(\"a\", \"b\")", "JAS run_event: Requires Exactly 1 Arg."},
      {"run_event(1)", "JAS run_event: Arg 1 Must Be A String."},
      {"load_event(2)", "JAS load_event: Arg 1 Must Be A String."},
      {"get_land_height(1)", "JAS get_land_height: Requires Exactly 2 Args."},
      {"get_water_height(1, \"y\")", "JAS get_water_height: Arg 2 Must Be A Number."},
      {"particle_make(\"spark\", 1, 2, 3, 4)", "JAS particle_make: Requires 4, 7, or 8 Args."},
      {"particle_make(\"spark\", 1, 2, 3, 4, 5)", "JAS particle_make: Requires 4, 7, or 8 Args."},
      {"particle_make(\"spark\", 1, 2, 3, 4, 5, 6, 7, 8)", "JAS particle_make: Requires 4 To 8 Args."},
      {"particle_make(1, 1, 2, 3)", "JAS particle_make: Arg 1 Must Be A String."},
      {"light_set_ambient(\"red\")", "JAS light_set_ambient: Arg 1 Must Be A Number."},
      {"light_set_ambient(1, 2)", "JAS light_set_ambient: Requires Exactly 1 Arg."},
  };
  const CColorRGBA ambient = world_->ambientColour;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    runtime_test::RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(world_->pendingEvent.text, "");
  EXPECT_EQ(Particles().ParticleCount(), 0);
  // A refused particle_make must not even load the description of the kind it names.
  EXPECT_EQ(Particles().DescriptionCount(), 0);
  EXPECT_EQ(world_->ambientColour.r, ambient.r);
}

// The world keeps one pending event, not a list: each call replaces the text and the isFile flag
// of the one before, so "first" is lost once "second" is queued.
TEST_F(WorldBuiltinsTest, EventsAreQueuedAsTextOrAsAFileName) {
  EXPECT_EQ(EvalNumber("run_event(\"first\")"), 0);
  EXPECT_EQ(EvalNumber("run_event(\"second\")"), 0);
  EXPECT_EQ(world_->pendingEvent.text, "second");
  EXPECT_FALSE(world_->pendingEvent.isFile);
  // A file that is not there is no error yet: that shows when the event starts.
  EXPECT_EQ(EvalNumber("load_event(\"no_such_event\")"), 0);
  EXPECT_EQ(world_->pendingEvent.text, "no_such_event");
  EXPECT_TRUE(world_->pendingEvent.isFile);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(WorldBuiltinsTest, HeightsComeFromTheTerrain) {
  CTerrainMaps& terrain = world_->GetTerrain();
  // Ground 2 units up and no water, so the two built-ins cannot answer alike.
  terrain.Create(8, 6, 1, 1, nullptr, 1000, 0);
  ASSERT_NE(terrain.GetGroundHeight(2.5f, 3.25f), terrain.GetWaterDepth(2.5f, 3.25f));
  // Both coordinates are exact in binary, so the script's number and the float literal name the
  // same point and the heights can be compared without a tolerance. get_water_height is held to
  // the water's depth, not to the level of its surface.
  EXPECT_EQ(EvalNumber("get_land_height(2.5, 3.25)"), terrain.GetGroundHeight(2.5f, 3.25f));
  EXPECT_EQ(EvalNumber("get_water_height(2.5, 3.25)"), terrain.GetWaterDepth(2.5f, 3.25f));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// Four arguments give a particle at rest, seven add its velocity and eight its spin. The values
// are all exact as floats, which allows plain equality.
TEST_F(WorldBuiltinsTest, ParticleMakePlacesMovesAndSpinsWhatItMakes) {
  const struct {
    const char* call;
    CVector3D velocity;
    float spin;
  } cases[] = {
      {"particle_make(\"spark\", 1.5, 2.5, 3.5)", {0, 0, 0}, 0},
      {"particle_make(\"spark\", 1.5, 2.5, 3.5, 0.25, -0.5, 2)", {0.25f, -0.5f, 2}, 0},
      {"particle_make(\"spark\", 1.5, 2.5, 3.5, 0.25, -0.5, 2, 1.75)", {0.25f, -0.5f, 2}, 1.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Leaves the new particle as the only one, so that index 0 is certain to be it.
    Particles().KillAllParticles();
    EXPECT_EQ(EvalNumber(c.call), 1);
    ASSERT_EQ(Particles().ParticleCount(), 1);
    const CParticle& made = *Particles().GetParticle(0);
    EXPECT_EQ(made.position.x, 1.5f);
    EXPECT_EQ(made.position.y, 2.5f);
    EXPECT_EQ(made.position.z, 3.5f);
    EXPECT_TRUE(made.boundsDirty);
    EXPECT_EQ(made.velocity.x, c.velocity.x);
    EXPECT_EQ(made.velocity.y, c.velocity.y);
    EXPECT_EQ(made.velocity.z, c.velocity.z);
    EXPECT_EQ(made.spin, c.spin);
    // The particle lives on after the call.
    EXPECT_EQ(made.HandleCount(), 0);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());

  // A kind that cannot be made is no error of the built-in: its own report, and still 1.
  EXPECT_EQ(EvalNumber("particle_make(\"no_such_kind\", 1, 2, 3)"), 1);
  // The one particle is left from the last case above; the failed call added none.
  EXPECT_EQ(Particles().ParticleCount(), 1);
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
}

// Red is the lowest byte, then green, blue and alpha, each divided by 255. For example 8421376 is
// 0x00808000: bytes 1 and 2 are 128, so green and blue become 128/255 while red and alpha are 0.
TEST_F(WorldBuiltinsTest, LightSetAmbientUnpacksTheLow32BitsOfTheNumber) {
  // 1e308 times 10 overflows a double to infinity, and infinity minus infinity is NaN.
  const std::string nan = "sub(mult(1e308, 10), mult(1e308, 10))";
  // Numbers beyond the 64-bit range are clamped before the low 32 bits are taken: the largest
  // integer ends in 32 ones, giving 1 in every channel, and the smallest ends in 32 zeros. That is
  // why 1e19, above about 9.22e18, gives white. NaN counts as 0.
  const struct {
    std::string colour;
    CColorRGBA expected;
  } cases[] = {
      {"4278190335", {1, 0, 0, 1}},  // 0xFF0000FF
      {"0", {0, 0, 0, 0}},
      {"4278190335.9", {1, 0, 0, 1}},  // truncated
      {"add(4294967296, 65280)", {0, 1, 0, 0}},  // bits above the 32nd are dropped
      {"-1", {1, 1, 1, 1}},
      {"-16777216", {0, 0, 0, 1}},  // 0xFF000000
      {"8421376", {0, 128.0f / 255, 128.0f / 255, 0}},
      {nan, {0, 0, 0, 0}},
      {"mult(1e308, 10)", {1, 1, 1, 1}},     // the largest 64-bit integer
      {"mult(-1e308, 10)", {0, 0, 0, 0}},    // the smallest
      {"1e19", {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    // No expected channel equals 0.5, so a call that left the colour alone would fail the case.
    world_->ambientColour = CColorRGBA{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(EvalNumber("light_set_ambient(" + c.colour + ")"), 1);
    EXPECT_FLOAT_EQ(world_->ambientColour.r, c.expected.r);
    EXPECT_FLOAT_EQ(world_->ambientColour.g, c.expected.g);
    EXPECT_FLOAT_EQ(world_->ambientColour.b, c.expected.b);
    EXPECT_FLOAT_EQ(world_->ambientColour.a, c.expected.a);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

}  // namespace
