// The control framework: the makers, what a frame does with queued requests, the saved request record, the
// saved stack of every kind of control, and the two targeting operations.
#include <cmath>
#include <set>
#include <sstream>

#include "controls/jumper_control.h"
#include "controls/script_control.h"
#include "controls/stun_control.h"
#include "controls/wait_for_faction_control.h"
#include "jas/bindings.h"
#include "runtime/context.h"
#include "tests/controls/control_fixture.h"

namespace {

using controltest::ControlTest;
using lifetest::Log;

TEST(ControlMakers, EveryTypeOfTheGameIsRegisteredOnceAtStartUp) {
  // The tests' own recording makers may be there too; every other key is one of the game's.
  const std::set<std::string> game = {"do nothing", "human",  "jumper",          "pinball", "pusher", "range faction",
                                      "roller",     "script", "shoot", "stun", "wait for faction"};
  std::set<std::string> found;
  for (const auto& [key, maker] : GetControlMakers()) {
    ASSERT_NE(maker, nullptr) << key;
    if (key != "walk" && key != "guard") found.insert(key);
  }
  EXPECT_EQ(found, game);
  EXPECT_EQ(GetControlMakers().count("Stun"), 0u);  // keys are exact
}

TEST_F(ControlTest, AJumperPushedAndPoppedInOneFrameIsMadeInitialisedAndGoneBeforeAnyUpdate) {
  Queue(1, "walk");
  character_->Update(0.02f);
  Log().clear();
  character_->steering.moveScale = 1.0f;
  Queue(1, "jumper", "*speed_mult = 0.25;", false);
  Queue(2, "");
  character_->Update(0.02f);
  EXPECT_EQ(Stack(), std::vector<std::string>{"walk"});
  // Its Init ran (the steering took its factor and the jump started); then only the control under it acted.
  EXPECT_EQ(character_->steering.moveScale, 0.25f);
  EXPECT_TRUE(Body()->IsAirborne());
  EXPECT_EQ(Log(), std::vector<std::string>{"update walk"});
}

TEST_F(ControlTest, JumpsAndPopsOnAnEmptyStackAndUnknownKeysChangeNothingSilently) {
  struct Case {
    int kind;
    const char* type;
  };
  const Case cases[] = {{0, "stun"}, {2, ""}, {1, "no such control"}, {0, "no such control"}};
  // The character's own first update may warn of settings this world lacks; the requests must add nothing.
  character_->Update(0.02f);
  msgbox::ClearRecorded();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Queue(c.kind, c.type);
    character_->Update(0.02f);
    EXPECT_TRUE(character_->controls.empty());
    EXPECT_TRUE(character_->requests.empty());
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// The three places a script control's text can come from, each a script whose one operation notes which
// it is in the local "from" and then holds: the file tour.gus, the character's own script, and inline text.
class ScriptSourceTest : public ControlTest {
 protected:
  static std::string TextFrom(const std::string& from) {
    return "#sequence \"a\";\n# lvar(\"from\", \"" + from + "\");\n  wait(100);\n";
  }
  void SetUp() override {
    ControlTest::SetUp();
    Write("Data/scripts/tour.gus", TextFrom("file"));
    character_->localControlScript = TextFrom("own");
  }
  // Where the script control on top says its text came from.
  void ExpectTopFrom(const std::string& source, bool flag, const char* from) {
    auto* control = Top<CScriptControl>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->source, source);
    EXPECT_EQ(control->flag, flag);
    const std::string* noted = control->Locals().GetString("from");
    ASSERT_NE(noted, nullptr);
    EXPECT_EQ(*noted, from);
  }
};

TEST_F(ScriptSourceTest, TheSourceOfARequestChoosesTheTextAScriptControlRuns) {
  struct Case {
    std::string source;
    bool flag;
    const char* label;
    const char* from;
  };
  const Case cases[] = {
      {"", true, "local", "own"},
      {"tour", true, "tour", "file"},
      {TextFrom("inline"), false, "inline", "inline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Queue(1, "script", c.source, c.flag);
    character_->Update(0.02f);
    ExpectTopFrom(c.source, c.flag, c.from);
    Queue(2, "");
  }
}

// The same three texts chosen by a script through this_control_push: no source, a file's name, and an
// inline text with the third argument 1.
TEST_F(ScriptSourceTest, ThisControlPushWithoutASourceWithANameOrInlineRunsTheOwnTheFileOrTheInlineText) {
  std::string inlineText = TextFrom("inline");
  Queue(1, "walk");
  character_->Update(0.02f);
  struct Case {
    const char* call;
    const std::string source;
    bool flag;
    const char* from;
  };
  const Case cases[] = {
      {"this_control_push(\"script\");", "", true, "own"},
      {"this_control_push(\"script\", \"tour\");", "tour", true, "file"},
      {"this_control_push(\"script\", *text, 1);", inlineText, false, "inline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    CJasContext context;
    BindJasString(context.Bindings(), "text", &inlineText);
    ASSERT_FALSE(character_->controls.empty());
    character_->controls.back()->RegisterBuiltins(context);
    context.Run(c.call);
    character_->Update(0.02f);
    ExpectTopFrom(c.source, c.flag, c.from);
    Queue(2, "");
    character_->Update(0.02f);
  }
}

TEST(ControlRequestRecord, AClearFlagIsMarkedByALeadingZeroAndEveryCutIsRefused) {
  const CControlRequest inlineStun(1, "stun", "*time = 2;", false);
  std::ostringstream out;
  ASSERT_TRUE(inlineStun.Save(out));
  const std::string bytes = out.str();
  EXPECT_EQ(bytes, std::string("\0stun\0*time = 2;\0", 17));

  std::ostringstream flagged;
  ASSERT_TRUE(CControlRequest(1, "script", "patrol", true).Save(flagged));
  EXPECT_EQ(flagged.str(), std::string("script\0patrol\0", 14));

  for (const std::string& record : {bytes, flagged.str()}) {
    std::istringstream whole(record);
    CControlRequest back(1, "x", "y", true);
    ASSERT_TRUE(back.Load(whole));
    std::ostringstream again;
    back.Save(again);
    EXPECT_EQ(again.str(), record);
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
      std::istringstream in(record.substr(0, cut));
      CControlRequest partial(1, "x", "y", true);
      EXPECT_FALSE(partial.Load(in)) << cut;
    }
  }
}

class ControlStackTest : public ControlTest {
 protected:
  // Every kind of control on one stack, each with state of its own.
  void BuildStack() {
    Write("Data/scripts/route.gus", "#sequence \"a\";\n# move(1, 0);\n# lvar(\"n\", 3);\n  wait(2, 1);\n");
    Queue(1, "do nothing");
    Queue(1, "wait for faction", "*faction = \"wildlife\"; *range = 4; *control = \"stun\";", false);
    Queue(1, "script", "route", true);
    Queue(1, "human");
    Queue(1, "stun", "*time = 9;", false);
    Queue(1, "jumper", "*jumps = 3;", false);
    Queue(1, "walk");
    character_->Update(0.02f);
  }
  std::string SavedStack(CCharacter* c) {
    std::ostringstream out;
    EXPECT_TRUE(c->SaveControls(out));
    return out.str();
  }
};

TEST_F(ControlStackTest, AStackOfEveryKindSavesLoadsAndSavesTheSameBytes) {
  BuildStack();
  // The script control has a place of its own to go to and a wait under way.
  auto* script = dynamic_cast<CScriptControl*>(character_->controls[2]);
  ASSERT_NE(script, nullptr);
  script->Update(0.02f);
  const std::string bytes = SavedStack(character_);
  ASSERT_EQ(Stack(), (std::vector<std::string>{"do nothing", "wait for faction", "script", "human", "stun", "jumper",
                                                "walk"}));

  CCharacter* copy = MakeAt(4.0f, 4.0f);
  std::istringstream in(bytes);
  ASSERT_TRUE(copy->LoadControls(in));
  EXPECT_EQ(Stack(copy), Stack());
  EXPECT_EQ(SavedStack(copy), bytes);
  EXPECT_EQ(dynamic_cast<CScriptControl*>(copy->controls[2])->MotionWait().targetX, script->MotionWait().targetX);
}

TEST_F(ControlStackTest, AStackCutAtAnyByteFailsToLoad) {
  BuildStack();
  const std::string bytes = SavedStack(character_);
  CCharacter* copy = MakeAt(4.0f, 4.0f);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    std::istringstream in(bytes.substr(0, cut));
    EXPECT_FALSE(copy->LoadControls(in)) << cut;
    EXPECT_TRUE(copy->requests.empty());
  }
}

TEST_F(ControlTest, TheNearestTargetIsALivingMemberOfTheFactionAndTheLaterOfEqualDistances) {
  CCharacter* boarNear = MakeAt(10.0f, 8.0f, "wildlife");   // 2 away
  CCharacter* boarTwin = MakeAt(6.0f, 8.0f, "wildlife");    // 2 away, later in the list
  CCharacter* dead = MakeAt(8.5f, 8.0f, "wildlife");        // nearest, but no health left
  dead->stats.Get("health").SetBase(10.0);
  dead->damage = 10.0f;
  CCharacter* villager = MakeAt(8.0f, 9.0f, "villagers");  // nearest living, other faction
  Queue(1, "do nothing");
  character_->Update(0.02f);
  const CCharControl* control = character_->controls.back();
  struct Case {
    const char* faction;
    const CCharacter* excluded;
    const CCharacter* found;
  };
  const Case cases[] = {
      {"", nullptr, nullptr},
      {"wildlife", nullptr, boarTwin},
      {"wildlife", boarTwin, boarNear},
      {"villagers", nullptr, villager},
      {"neutral", nullptr, villager},  // villagers count as neutral
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faction);
    EXPECT_EQ(control->FindNearestTarget(GetFactionMask(c.faction), c.excluded), c.found);
  }
}

TEST_F(ControlTest, AnInterceptIsWhereAFasterChaserMeetsTheTarget) {
  CCharacter* target = MakeAt(10.0f, 4.0f);
  const float from[2] = {2.0f, 4.0f};
  float at[2];
  // Still: its own place, whatever the speed.
  for (float speed : {0.0f, 1.0f, 50.0f}) {
    CCharControl::PredictIntercept(target, from, speed, at);
    EXPECT_FLOAT_EQ(at[0], 10.0f);
    EXPECT_FLOAT_EQ(at[1], 4.0f);
  }
  // Moving at 3 across the chaser's line: a chaser of speed 0 runs at 3.1.
  target->GetBody()->Velocity() = CPlaneVector(0.0f, 3.0f);
  float slow[2], fast[2];
  CCharControl::PredictIntercept(target, from, 0.0f, slow);
  CCharControl::PredictIntercept(target, from, 3.1f, fast);
  EXPECT_FLOAT_EQ(slow[0], fast[0]);
  EXPECT_FLOAT_EQ(slow[1], fast[1]);
  // 8 across, t from 0.61 t² = 64 - 0: the target has run 3 t further.
  const float t = std::sqrt(64.0f / (3.1f * 3.1f - 9.0f));
  EXPECT_NEAR(slow[1], 4.0f + 3.0f * t, 1e-3f);
  EXPECT_NEAR(std::hypot(slow[0] - from[0], slow[1] - from[1]), 3.1f * t, 1e-2f);
}

}  // namespace
