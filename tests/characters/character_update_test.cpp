// The character update: the request queue, control making, regeneration, bleeding, levelling up, and the
// moves the controls make.
#include <cmath>

#include "controls/do_nothing_control.h"
#include "effects/texture_decal.h"
#include "tests/characters/living_character_fixture.h"

namespace {

using lifetest::LivingCharacterTest;
using lifetest::Log;

class CharacterUpdateTest : public LivingCharacterTest {
 protected:
  // The names run from the bottom of the stack to the top; the last one is the control that runs.
  std::vector<std::string> Stack() const {
    std::vector<std::string> types;
    for (const CCharControl* c : character_->controls) types.push_back(c->name);
    return types;
  }
  // With the defaults, an empty source and a true flag, a control gets the character's
  // localControlScript as its text. The request only waits in the queue until the next Update.
  void Queue(int kind, const std::string& type, const std::string& source = "", bool flag = true) {
    character_->requests.emplace_back(kind, type, source, flag);
  }
};

TEST_F(CharacterUpdateTest, RequestsDrainInOrderAndAnUnknownMakerStillRemovesTheTop) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::tuple<int, std::string>> requests;
    std::vector<std::string> after;
  };
  // Kind 0 is jump, 1 push and 2 pop; 7 is no known kind and is dropped. The last case goes walk,
  // then walk and guard, then walk after the pop, then walk and guard again, and the 7 changes
  // nothing.
  const Case cases[] = {
      {"jump on an empty stack makes nothing", {}, {{0, "walk"}}, {}},
      {"pop on an empty stack", {}, {{2, ""}}, {}},
      {"push on an empty stack", {}, {{1, "walk"}}, {"walk"}},
      {"jump replaces the top", {"walk"}, {{0, "guard"}}, {"guard"}},
      {"jump to an unknown maker removes the top", {"walk", "guard"}, {{0, "nobody"}}, {"walk"}},
      {"push of an unknown maker", {"walk"}, {{1, "nobody"}}, {"walk"}},
      {"several in one update", {}, {{1, "walk"}, {1, "guard"}, {2, ""}, {1, "guard"}, {7, "walk"}}, {"walk", "guard"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stack holds owning pointers, so each control left from the case before is deleted before
    // its entry is popped.
    while (!character_->controls.empty()) {
      delete character_->controls.back();
      character_->controls.pop_back();
    }
    // The starting stack is built with ordinary push requests and needs an update of its own, so
    // that the requests under test meet a finished stack.
    for (const std::string& type : c.before) Queue(1, type);
    character_->Update(0.02f);
    for (const auto& [kind, type] : c.requests) Queue(kind, type);
    character_->Update(0.02f);
    EXPECT_TRUE(character_->requests.empty());
    EXPECT_EQ(Stack(), c.after);
  }
}

TEST_F(CharacterUpdateTest, TheFlagAndSourceChooseTheScriptText) {
  Write("Data/scripts/patrol.gus", "walk about");
  Write("Data/scripts/sub/route.gus", "round");
  character_->localControlScript = "my own";
  struct Case {
    std::string source;
    bool flag;
    bool made;
    std::string log;  // "" when Init is not reached
  };
  // A false flag makes the source itself the script. A true flag makes it a file name below
  // Data/scripts without its .gus ending, or, when it is empty, selects the local script. A
  // missing file, a path that starts by going up and an absolute path all fail before Init.
  const Case cases[] = {
      {"", true, true, "init walk local my own"},
      {"step(1);", false, true, "init walk inline step(1);"},
      {"patrol", true, true, "init walk patrol walk about"},
      {"sub/route", true, true, "init walk sub/route round"},
      {"missing", true, false, ""},
      {"../Data/scripts/patrol", true, false, ""},
      {"/etc/passwd", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Log().clear();
    const std::size_t before = character_->controls.size();
    // The control is made directly, without the queue, because only this call returns whether it
    // worked. A false result does not mean the stack is unchanged, so a caller must not assume
    // that nothing was pushed.
    EXPECT_EQ(character_->MakeControl(CControlRequest(1, "walk", c.source, c.flag)), c.made);
    // The control is on the stack whether or not its text could be had.
    EXPECT_EQ(character_->controls.size(), before + 1);
    EXPECT_EQ(character_->controls.back()->source, c.source);
    EXPECT_EQ(character_->controls.back()->flag, c.flag);
    EXPECT_EQ(Log(), c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
  }
}

TEST_F(CharacterUpdateTest, OnlyTheTopControlRunsAndOnlyWhileControlsAreActive) {
  Queue(1, "walk");
  Queue(1, "guard");
  // Turning controls off stops only their updates. The queue is still drained, so both controls
  // are made and their Init runs, as the log shows.
  character_->controlsActive = 0;
  character_->Update(0.02f);
  EXPECT_EQ(Log(), (std::vector<std::string>{"init walk local ", "init guard local "}));
  character_->controlsActive = 1;
  Log().clear();
  character_->Update(0.02f);
  // walk stays on the stack below guard but gets no update until it is on top again.
  EXPECT_EQ(Log(), std::vector<std::string>{"update guard"});
}

TEST_F(CharacterUpdateTest, RegenerationStopsAtNoDamage) {
  SetStat("regen", 2.0);
  SetStat("health", 10.0);
  character_->damage = 1.0f;
  // 2 per second for one second would take the damage from 1 to -1; it has to stop at 0.
  character_->Update(1.0f);
  EXPECT_EQ(character_->damage, 0.0f);
  // Without the stat there is none, and none is made.
  character_->stats.stats.erase("regen");
  character_->damage = 1.0f;
  character_->Update(1.0f);
  EXPECT_EQ(character_->damage, 1.0f);
  // Looking up a missing stat must not add it to the character, so it is still absent after the
  // update.
  EXPECT_EQ(character_->stats.Find("regen"), nullptr);
}

TEST_F(CharacterUpdateTest, BleedingFollowsTheShareOfHealthLost) {
  SetStat("health", 10.0);
  character_->leakDecals = {"leak.tga"};
  struct Case {
    float damage;
    float interval;  // 0: no bleeding
  };
  // With 10 health, a damage of 6 does not bleed yet and 7 does. The nearer the damage comes to
  // the full health, the shorter the interval: 0.1998 seconds at 7 and 0.02 at 9.9.
  for (const Case& c : {Case{6.0f, 0.0f}, Case{7.0f, 0.1998f}, Case{9.9f, 0.02f}}) {
    SCOPED_TRACE(c.damage);
    world_->GetTerrain().ClearPendingMarks();
    character_->damage = c.damage;
    character_->bleedTimer = 0.0f;
    // The step is far shorter than any interval, so a timer starting at 0 bleeds exactly once. It
    // is then set to the interval and loses the step: 0.1998 - 0.0001 = 0.1997.
    character_->Update(0.0001f);
    if (c.interval == 0.0f) {
      EXPECT_EQ(character_->bleedTimer, 0.0f);
      EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 0u);
    } else {
      EXPECT_NEAR(character_->bleedTimer, c.interval - 0.0001f, 1e-5f);
      EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 1u);
    }
  }
  // A long frame bleeds once per interval gone by.
  world_->GetTerrain().ClearPendingMarks();
  character_->damage = 7.0f;
  character_->bleedTimer = 0.0f;
  // The bleeds fall at 0, 0.1998, 0.3996, 0.5994, 0.7992 and 0.999 seconds; the sixth still fits
  // into the one second.
  character_->Update(1.0f);
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 6u);  // 1 / 0.1998 rounded up
}

TEST_F(CharacterUpdateTest, ThePlayerLevelsUpOnceAnUpdate) {
  character_->name = "player";
  SetStat("level", 2);
  SetStat("exp", 25);
  SetStat("skill", 0);
  // Going from level 2 to 3 costs 20 of the 25 experience and gives one skill point. The 5 left
  // over are not enough for the next level, so the second update changes nothing.
  character_->Update(0.5f);
  EXPECT_EQ(Stat("exp"), 5);
  EXPECT_EQ(Stat("level"), 3);
  EXPECT_EQ(Stat("skill"), 1);
  // The timer starts at 2 seconds and the update that levels up already takes its 0.5 from it.
  EXPECT_FLOAT_EQ(character_->levelUpTimer, 1.5f);
  character_->Update(0.5f);
  EXPECT_EQ(Stat("level"), 3);

  // Only "player", exactly.
  character_->name = "Player";
  SetStat("exp", 100);
  character_->Update(0.5f);
  EXPECT_EQ(Stat("level"), 3);
}

TEST_F(CharacterUpdateTest, LevelUpParticlesComeFourAnUpdateForTwoSeconds) {
  // A life of 9 seconds outlasts the 2.5 seconds of updates, so no particle dies and the growth of
  // the count is the number made.
  Write("Data/particles/spark.jas", "*width = 0.2;\n*height = 0.2;\n*min_life = 9;\n*max_life = 9;\n*texture = \"sky_01.tga\";\n");
  character_->name = "player";
  character_->levelParticle = "spark";
  SetStat("level", 1);
  SetStat("exp", 10);
  std::vector<int> made;
  for (int i = 0; i < 5; ++i) {
    const int before = world_->GetParticles().ParticleCount();
    character_->Update(0.5f);
    made.push_back(world_->GetParticles().ParticleCount() - before);
  }
  // The first update both levels up and makes particles. Four updates of 0.5 use up the 2 seconds,
  // and the fifth makes none.
  EXPECT_EQ(made, (std::vector<int>{4, 4, 4, 4, 0}));
}

TEST_F(CharacterUpdateTest, MovesAreScaledBySpeedMassAirAndGround) {
  Write("Data/land_types/mud.jas", "*speed = 0.5;\n*traction = 0.8;\n");
  CLandType::Request("mud");
  // The land type has to be requested and then loaded before the loop can find it by name.
  CLandType::LoadRequested(nullptr);
  SetStat("speed", 3.0);
  Body()->SetMass(2.0f);
  struct Case {
    const char* ground;
    bool airborne;
    float x;
  };
  // On plain ground the force is 1 x speed 3 x mass 2 = 6. In the air 0.333 of that is left,
  // 1.998, and on mud 0.5 x 0.8 = 0.4 of it, 2.4.
  for (const Case& c : {Case{"", false, 6.0f}, Case{"", true, 1.998f}, Case{"mud", false, 6.0f * 0.4f}}) {
    SCOPED_TRACE(std::string(c.ground) + (c.airborne ? " airborne" : ""));
    world_->GetTerrain().Create(16, 16, 1.0f, 1.0f, *c.ground ? CLandType::Find(c.ground) : nullptr, 0.0f, 290.0f);
    Body()->SetAirborne(c.airborne);
    // The force is cleared before each move, so that what is read afterwards comes from this move
    // alone.
    Body()->Force() = CPlaneVector();
    float move[2] = {1.0f, 0.0f};
    // The scaled move goes two ways: to the body as a force and back into the caller's array,
    // which is overwritten.
    character_->ApplyMoveModifiers(move);
    EXPECT_NEAR(Body()->Force().x, c.x, 1e-5f);
    EXPECT_EQ(Body()->Force().y, 0.0f);
    EXPECT_NEAR(move[0], c.x, 1e-5f);
  }
  // Off the grid the ground counts as none.
  character_->SetPosition(-5.0f, 3.0f);
  Body()->SetAirborne(false);
  Body()->Force() = CPlaneVector();
  float move[2] = {1.0f, 0.0f};
  character_->ApplyMoveModifiers(move);
  EXPECT_NEAR(Body()->Force().x, 6.0f, 1e-5f);
}

TEST_F(CharacterUpdateTest, LeakDecalsLieWithinSixTenthsOfTheSizeAround) {
  character_->GetCircle()->SetRadius(1.0f);
  // The place is random, so many decals are tried. The character stands at (8, 8) with radius 1, a
  // size of 2, and 0.6 x 2 = 1.2 is the farthest a decal may lie from it.
  for (int i = 0; i < 200; ++i) {
    const CTextureDecal* decal = character_->MakeLeakDecal("leak.tga", 0.7f, 0.7f);
    ASSERT_NE(decal, nullptr);
    EXPECT_LE(std::hypot(decal->x - 8.0f, decal->y - 8.0f), 1.2f + 1e-5f);
    EXPECT_EQ(decal->width, 0.7f);
    EXPECT_EQ(decal->alphaAmount, -0.25f);
  }
  EXPECT_EQ(world_->GetTerrain().PendingMarkCount(), 200u);
}

TEST_F(CharacterUpdateTest, RemoteTrackingSpringsTowardTheReceivedPlace) {
  character_->trackedPosition[0] = 8.000005f;
  character_->trackedPosition[1] = 8.000005f;
  character_->trackingTimer = 0.05f;
  Body()->Force() = CPlaneVector();
  character_->TrackRemotePosition(0.02f);
  EXPECT_EQ(character_->trackingTimer, 0.05f);  // close enough: nothing runs
  EXPECT_EQ(Body()->Force().x, 0.0f);

  // Now the received place is 1 away in x, so the steering runs. The spring force is distance x
  // mass x 15, and the timer loses the frame time: 0.075 - 0.02 = 0.055.
  character_->trackedPosition[0] = 9.0f;
  character_->trackedVelocity[0] = 4.0f;
  character_->trackingTimer = 0.075f;
  // The body starts at rest, so the 3 read below comes entirely from the received velocity of 4.
  Body()->Velocity() = CPlaneVector();
  character_->TrackRemotePosition(0.02f);
  EXPECT_NEAR(Body()->Velocity().x, 3.0f, 1e-5f);
  EXPECT_NEAR(Body()->Force().x, 1.0f * Body()->GetMass() * 15.0f, 1e-3f);
  EXPECT_NEAR(character_->trackingTimer, 0.055f, 1e-6f);
}

}  // namespace
