// The list of named screen effects: making by kind, fades, timed and immediate kills, drawing order,
// parameters, and the screenFX built-ins with their checks.
#include "runtime/screen_effects/screen_effect_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/builtin_registry.h"
#include "runtime/context.h"
#include "runtime/screen_effects/frame_buffer_effects.h"
#include "runtime/screen_effects/overlay_effects.h"
#include "tests/support/box_texts.h"
#include "world/current_world.h"

namespace {

// Collects the names in the list's own order. Make and Move put an effect on top by placing it at
// the end, so the last name is the topmost effect and comparing this vector also checks drawing
// order.
std::vector<std::string> Names(const CScreenEffectList& list) {
  std::vector<std::string> names;
  for (const auto& effect : list.Effects()) names.push_back(effect->name);
  return names;
}

// Each test gets its own empty list_, but the recorded boxes are shared by the whole program, so
// they are cleared first or a box from an earlier test would be counted here.
class ScreenEffectListTest : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }
  // Frames of dt until `seconds` have passed.
  void Run(float seconds, float dt = 0.01f) {
    // Adding 0.5 rounds to the nearest whole frame: the quotient of two floats can land just under
    // an integer, and a bare cast would then lose a frame. 0.67 s at 0.01 s gives 67 updates, and
    // 0 s gives none.
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) list_.Update(dt);
  }
  CScreenEffectList list_;
};

TEST(ScreenEffectMakers, SixKindsInTheirOrder) {
  std::vector<std::string> names;
  for (const CScreenEffectMaker* maker : GetScreenEffectMakers()) names.push_back(maker->name);
  EXPECT_EQ(names, (std::vector<std::string>{"blur", "boss pic", "break", "heat", "wash", "woozy"}));
  // Lookup is by the exact name: a capital letter or a dropped space yields null, with no fallback
  // kind.
  EXPECT_EQ(CreateScreenEffect("Wash"), nullptr);
  EXPECT_EQ(CreateScreenEffect("bosspic"), nullptr);
  std::unique_ptr<CScreenEffect> wash(CreateScreenEffect("wash"));
  EXPECT_NE(dynamic_cast<CWashEffect*>(wash.get()), nullptr);
}

// A fade of 0 does not remove an effect by itself. Without the die mark it stays in the list, and
// with a rate of 0 the updates leave it unchanged.
TEST_F(ScreenEffectListTest, AMadeEffectIsInvisibleUntilFaded) {
  ASSERT_TRUE(list_.Make("w", "wash", ""));
  CScreenEffect* w = list_.Find("w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->fade, 0);
  EXPECT_EQ(w->rate, 0);
  EXPECT_FALSE(w->die);
  Run(1);
  EXPECT_EQ(w->fade, 0);
}

TEST_F(ScreenEffectListTest, MakeReplacesWhateverKindAndGoesOnTop) {
  ASSERT_TRUE(list_.Make("a", "wash", ""));
  ASSERT_TRUE(list_.Make("b", "boss pic", ""));
  // Raises the old effect to full so that the fade of 0 checked below can only belong to a new
  // effect, not to the old one carried over.
  list_.Fade("a", 0, 1);
  ASSERT_TRUE(list_.Make("a", "boss pic", ""));
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"b", "a"}));
  EXPECT_NE(dynamic_cast<CBossPicEffect*>(list_.Find("a")), nullptr);
  EXPECT_EQ(list_.Find("a")->fade, 0);
  // An unknown kind changes nothing, not even the effect of that name.
  EXPECT_FALSE(list_.Make("a", "sparkles", ""));
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// A timed fade moves by target / seconds from 0, with the target not clamped beforehand: 3 over 2
// s runs at 1.5 a second, so 0.67 s would give 1.005, which is held at 1. Reaching 1 sets the rate
// to 0, whereas stopping at a target in between, such as 0.25, leaves the rate as it was.
TEST_F(ScreenEffectListTest, Fades) {
  struct Case {
    const char* what;
    float seconds, target, after;  // fade from 0 for `seconds`, then look after `after` seconds
    float fade, rate;
  } cases[] = {
      {"at once to half", 0, 0.5f, 0, 0.5f, 0},
      {"at once, clamped to 1", 0, 3, 0, 1, 0},
      {"at once, clamped to 0", 0, -2, 0, 0, 0},
      {"over 2 s to 1, after 1 s", 2, 1, 1, 0.5f, 0.5f},
      {"over 2 s to 1, stopping there", 2, 1, 3, 1, 0},
      {"over 2 s to 3, at 1 after 0.67 s", 2, 3, 0.67f, 1, 0},
      {"over 1 s to 0.25, stopping at the target", 1, 0.25f, 2, 0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Making "e" again replaces the one from the previous case, so every case starts from fade 0
    // and rate 0.
    list_.Make("e", "wash", "");
    ASSERT_TRUE(list_.Fade("e", c.seconds, c.target));
    Run(c.after);
    EXPECT_NEAR(list_.Find("e")->fade, c.fade, 1e-4);
    EXPECT_NEAR(list_.Find("e")->rate, c.rate, 1e-4);
  }
  EXPECT_FALSE(list_.Fade("nobody", 1, 1));
}

TEST_F(ScreenEffectListTest, TimedAndImmediateKills) {
  list_.Make("e", "wash", "");
  list_.Fade("e", 0, 1);
  ASSERT_TRUE(list_.Kill("e", 1));
  Run(0.5f);
  EXPECT_NEAR(list_.Find("e")->fade, 0.5f, 1e-4);
  // Stops one frame short of the end, at a fade of about 0.01. A hundred float steps of 0.01 need
  // not sum to exactly 1, so the last step is made separately and large enough to cross 0 for
  // certain.
  Run(0.49f);
  ASSERT_NE(list_.Find("e"), nullptr);
  list_.Update(0.02f);  // the fade reaches 0 in this update, which deletes the effect
  EXPECT_EQ(list_.Find("e"), nullptr);

  list_.Make("f", "wash", "");
  // A kill over 0 seconds deletes within the call, with no update needed. After that the name is
  // unknown, and both the immediate and the timed form return false.
  EXPECT_TRUE(list_.Kill("f", 0));
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_FALSE(list_.Kill("f", 0));
  EXPECT_FALSE(list_.Kill("f", 1));
}

// Kill over time sets a mark as well as a downward fade, and a later Fade changes only the
// movement. Here the fall is turned around at 0.5 and the effect lives on at full, but the mark
// remains, so an ordinary fade to 0 then deletes it.
TEST_F(ScreenEffectListTest, TheDieMarkOutlivesAReturn) {
  list_.Make("e", "wash", "");
  list_.Fade("e", 0, 1);
  list_.Kill("e", 1);
  Run(0.5f);
  list_.Fade("e", 0.5f, 1);  // back up
  Run(1);
  ASSERT_NE(list_.Find("e"), nullptr);
  EXPECT_FLOAT_EQ(list_.Find("e")->fade, 1);
  EXPECT_TRUE(list_.Find("e")->die);
  list_.Fade("e", 0.5f, 0);  // the next fall ends it
  Run(0.6f);
  EXPECT_EQ(list_.Find("e"), nullptr);
}

// With the fade already at 0 there is nothing to fall through, so the 2 seconds are not waited
// out. The call itself only marks the effect; the deletion is left to the update.
TEST_F(ScreenEffectListTest, ATimedKillOfAnInvisibleEffectEndsItAtTheNextUpdate) {
  list_.Make("e", "wash", "");
  ASSERT_TRUE(list_.Kill("e", 2));
  ASSERT_NE(list_.Find("e"), nullptr);
  list_.Update(0.01f);
  EXPECT_EQ(list_.Find("e"), nullptr);
}

TEST_F(ScreenEffectListTest, MoveAndKillAll) {
  for (const char* name : {"a", "b", "c"}) list_.Make(name, "wash", "");
  // True moves an effect to the end of the list, which is the top, and false to the front: a b c
  // becomes b c a, then c b a.
  EXPECT_TRUE(list_.Move("a", true));
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_TRUE(list_.Move("c", false));
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_FALSE(list_.Move("d", true));
  list_.KillAll();
  EXPECT_EQ(list_.Count(), 0);
}

TEST_F(ScreenEffectListTest, Parameters) {
  ASSERT_TRUE(list_.Make("w", "wash", "*color = colorRGB(1, 0.5, 0); *variance = 0.2; *additive = 1;"));
  const auto* wash = dynamic_cast<CWashEffect*>(list_.Find("w"));
  // Red sits in the lowest byte and green in the next. The half becomes 127 because 0.5 * 255 =
  // 127.5 is cut down, not rounded.
  EXPECT_EQ(wash->colour, 255 | 127 << 8);
  EXPECT_FLOAT_EQ(wash->variance, 0.2f);
  EXPECT_EQ(wash->additive, 1);
  ASSERT_TRUE(list_.Make("p", "boss pic", "*tex = \"boss.tga\"; *scale = mult(0.25, 2); *fade = 1; *move = 1;"));
  const auto* pic = dynamic_cast<CBossPicEffect*>(list_.Find("p"));
  EXPECT_EQ(pic->pictureName, "boss.tga");
  EXPECT_FLOAT_EQ(pic->scale, 0.5f);
  EXPECT_EQ(pic->fadeAlpha, 1);
  EXPECT_EQ(pic->move, 1);
  EXPECT_EQ(pic->picture, nullptr) << "the picture loads at the first visible draw";
  EXPECT_TRUE(TakeBoxTexts().empty());
  // A text with an error is reported; the effect is made with what ran before it.
  ASSERT_TRUE(list_.Make("w", "wash", "*variance = 0.5; this is not JAS"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Error In "});
  // Looked up afresh because the second make replaced "w": the pointer taken at the start of the
  // test no longer refers to a live effect. The replacement also explains why "w" now comes after
  // "p".
  EXPECT_FLOAT_EQ(dynamic_cast<CWashEffect*>(list_.Find("w"))->variance, 0.5f);
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"p", "w"}));
}

TEST_F(ScreenEffectListTest, TheUpdateMovesEachEffectsOwnState) {
  list_.Make("z", "woozy", "");
  auto* woozy = dynamic_cast<CWoozyEffect*>(list_.Find("z"));
  ASSERT_NE(woozy, nullptr);
  EXPECT_NE(woozy->first, nullptr);
  EXPECT_NE(woozy->second, nullptr);
  EXPECT_NE(woozy->first, woozy->second);
  list_.Update(0.6f);  // past every corner's first half second, while the effect is invisible
  for (const CWoozyWobbler& w : woozy->wobblers) {
    // A corner that passes its duration starts again at exactly 0; the 0.1 s by which the update
    // overshot is not carried over. Its next duration, position and colour are drawn anew, hence
    // ranges instead of fixed values.
    EXPECT_EQ(w.time, 0);
    EXPECT_GE(w.duration, 0.35f);
    EXPECT_LE(w.duration, 0.65f);
    EXPECT_GE(w.x1, 0);
    EXPECT_LE(w.x1, 1);
    EXPECT_GE(w.colour1.r, 0.3333f);
    EXPECT_LE(w.colour1.r, 1.0f);
    EXPECT_EQ(w.colour1.a, 1);
  }
}

// The built-ins, with and without a current world.
class ScreenFxBuiltinsTest : public ScreenEffectListTest {
 protected:
  // The current world is global and would otherwise keep pointing at list_, which is destroyed
  // with the fixture. Clearing it also gives the next test a start without a world.
  void TearDown() override { CurrentWorldParts().screenEffects = nullptr; }

  // The number a call yields, -12345 when it yields none.
  static double Call(const std::string& call) {
    CJasContext context;
    // The preset value tells a call that yields nothing from one that yields 0, which is how these
    // built-ins report failure.
    double n = -12345;
    std::istringstream in("*n = " + call + ";");
    context.RunWithNumber(in, &n, "n");
    return n;
  }
  static void Statement(const std::string& call) {
    CJasContext context;
    std::istringstream in(call + ";");
    context.Run(in);
  }
};

TEST_F(ScreenFxBuiltinsTest, RegisteredTogetherInTheirOrder) {
  const auto& registry = GetActionBuiltInList();
  std::vector<std::string> names;
  for (const ActionBuiltIn& entry : registry)
    if (entry.name.rfind("screenFX_", 0) == 0) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"screenFX_fade", "screenFX_move", "screenFX_make", "screenFX_kill"}));
}

TEST_F(ScreenFxBuiltinsTest, NoWorldAndBadArguments) {
  struct Case {
    const char* call;
    const char* box;
  } noWorld[] = {
      {"screenFX_fade(\"a\", 1, 1)", "JAS screenFX_fade: No Action World Specified."},
      {"screenFX_move(\"a\", 1)", "JAS screenFX_move: No Action World Specified."},
      {"screenFX_make(\"a\", \"wash\")", "JAS screenFX_make: No Action World Specified."},
      {"screenFX_kill(\"a\", 0)", "JAS screenFX_kill: No Action World Specified."},
      // The arguments are checked before the world.
      {"screenFX_fade(\"a\", 1)", "JAS screenFX_fade: Requires Exactly 3 Args."},
      {"screenFX_make(\"a\")", "JAS screenFX_make: Requires 2 To 3 Args."},
      {"screenFX_make(\"a\", \"wash\", \"\", 4)", "JAS screenFX_make: Requires 2 To 3 Args."},
      {"screenFX_move(\"a\", \"b\")", "JAS screenFX_move: Arg 2 Must Be A Number."},
      {"screenFX_kill(1, 1)", "JAS screenFX_kill: Arg 1 Must Be A String."},
      {"screenFX_make(\"a\", \"wash\", 3)", "JAS screenFX_make: Arg 3 Must Be A String."},
  };
  for (bool world : {false, true}) {
    CurrentWorldParts().screenEffects = world ? &list_ : nullptr;
    for (const Case& c : noWorld) {
      const bool argumentError = std::string(c.box).find("World") == std::string::npos;
      // With a world set, the rows expecting the missing-world box would succeed and act on list_,
      // so only the argument errors are repeated. They must give the same box either way.
      if (world && !argumentError) continue;
      SCOPED_TRACE(c.call);
      Statement(c.call);
      EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.box});
    }
  }
  EXPECT_EQ(list_.Count(), 0);
}

TEST_F(ScreenFxBuiltinsTest, ScriptsDriveTheCurrentWorldsList) {
  CurrentWorldParts().screenEffects = &list_;
  // The rows run in order on one list and build on each other: "c" is never made, so fading or
  // moving it yields 0, and the second kill of "b" yields 0 because the first removed it. An
  // unknown kind or name is told by the result alone, without a box.
  struct Case {
    const char* call;
    double result;
  } calls[] = {
      {"screenFX_make(\"a\", \"wash\", \"*variance = 0.1;\")", 1},
      {"screenFX_make(\"b\", \"boss pic\")", 1},
      {"screenFX_make(\"c\", \"no such kind\")", 0},
      {"screenFX_fade(\"a\", 0, 0.5)", 1},
      {"screenFX_fade(\"c\", 0, 0.5)", 0},
      {"screenFX_move(\"a\", 1)", 1},
      {"screenFX_move(\"c\", 1)", 0},
      {"screenFX_kill(\"b\", 0)", 1},
      {"screenFX_kill(\"b\", 0)", 0},
  };
  for (const Case& c : calls) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Call(c.call), c.result);
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
  EXPECT_EQ(Names(list_), std::vector<std::string>{"a"});
  EXPECT_FLOAT_EQ(list_.Find("a")->fade, 0.5f);
  EXPECT_FLOAT_EQ(dynamic_cast<CWashEffect*>(list_.Find("a"))->variance, 0.1f);
}

TEST_F(ScreenFxBuiltinsTest, AParameterTextThatMakesItsOwnNameLeavesOneEffect) {
  CurrentWorldParts().screenEffects = &list_;
  list_.Make("a", "wash", "");
  // The parameter text runs while the outer make is still under way, and puts a boss pic named "a"
  // into the list. The outer make finishes last and its wash takes the name, so a name stays
  // unique even when the text changes the list being worked on.
  EXPECT_EQ(Call("screenFX_make(\"a\", \"wash\", \"screenFX_make(\\\"a\\\", \\\"boss pic\\\");\")"), 1);
  EXPECT_EQ(Names(list_), std::vector<std::string>{"a"});
  EXPECT_NE(dynamic_cast<CWashEffect*>(list_.Find("a")), nullptr);
}

}  // namespace
