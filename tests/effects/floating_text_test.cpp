// Floating texts: what Add keeps, how texts fade, age and go, and the three built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/floating_text.h"
#include "platform/camera.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"

namespace {

using runtime_test::EvalNumber;

const CFloatingText& Only(const CFloatingTextManager& m) {
  EXPECT_EQ(m.TextCount(), 1);
  return m.Texts().front();
}

TEST(FloatingTextTest, AddKeepsTheTextWithItsHalfSizesAndAnEmptyOneIsNotAdded) {
  CFloatingTextManager m;
  m.Add("", CVector3D(1, 2, 3), CVector3D(), 20, CColorRGBA{1, 1, 1, 1}, 1, 0, 0, true);
  EXPECT_EQ(m.TextCount(), 0);
  m.Add("7", CVector3D(1, 2, 3), CVector3D(0, 0, 2), 20, CColorRGBA{1, 0, 0, 1}, 1.25f, 0.25f, 0.25f, true);
  const CFloatingText& t = Only(m);
  EXPECT_EQ(t.halfWidth, 20 * 0.5f);
  EXPECT_EQ(t.halfHeight, 10.0f);
  EXPECT_EQ(t.remaining, 1.25f);
  EXPECT_EQ(t.screenX, 0.0f);
  EXPECT_TRUE(t.world);
  // Each further caption glyph adds 13.5 of its 24 units.
  m.Add("-125", CVector3D(), CVector3D(), 24, CColorRGBA{}, 1, 0, 0, false);
  EXPECT_FLOAT_EQ(m.Texts().back().halfWidth, (3 * 13.5f / 24 + 1) * 24 * 0.5f);
}

TEST(FloatingTextTest, TheFadeOutWinsOverTheFadeIn) {
  const struct {
    float duration, remaining, fadeIn, fadeOut, factor;
  } cases[] = {
      {1, 0.6f, 0.5f, 0.75f, 0.8f},  // both apply: the fade out's 0.6 / 0.75
      {1, 0.9f, 0.5f, 0.0f, 0.2f},   // fading in
      {1, 0.5f, 0.25f, 0.25f, 1.0f}, // between the fades
      {1, 1.0f, 0.0f, 0.0f, 1.0f},   // no fades: full alpha all along
      {1, 0.01f, 0.0f, 0.0f, 1.0f},
      {1.25f, 0.125f, 0.25f, 0.25f, 0.5f},
  };
  for (const auto& c : cases) {
    CFloatingText t;
    t.duration = c.duration;
    t.remaining = c.remaining;
    t.fadeIn = c.fadeIn;
    t.fadeOut = c.fadeOut;
    EXPECT_NEAR(t.FadeFactor(), c.factor, 1e-5f) << c.remaining << " " << c.fadeIn << " " << c.fadeOut;
  }
}

TEST(FloatingTextTest, TextsMoveAgeAndGoWhenTheirTimeIsUp) {
  CFloatingTextManager m;
  m.Add("a", CVector3D(0, 0, 0), CVector3D(1, 0, 2), 10, CColorRGBA{}, 0.5f, 0, 0, true);
  m.Add("b", CVector3D(0, 0, 0), CVector3D(), 10, CColorRGBA{}, 0.3f, 0, 0, true);
  m.Add("c", CVector3D(0, 0, 0), CVector3D(), 10, CColorRGBA{}, 1.0f, 0, 0, true);
  m.Update(0.25f);
  EXPECT_EQ(m.TextCount(), 3);
  EXPECT_EQ(m.Texts().front().position, CVector3D(0.25f, 0, 0.5f));
  m.Update(0.25f);  // "a" reaches 0 exactly and goes with "b"
  ASSERT_EQ(m.TextCount(), 1);
  EXPECT_EQ(m.Texts().front().text, "c");
  m.Clear();
  EXPECT_EQ(m.TextCount(), 0);
}

class FloatingTextBuiltinsTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeLevel("start");
    CActionWorld::Current = world_.get();
    msgbox::ClearRecorded();
  }
  const CFloatingTextManager& Texts() { return world_->GetFloatingTexts(); }
};

TEST_F(FloatingTextBuiltinsTest, TheWindowSizeComesInPixels) {
  CCamera3D::SetScreenSize(640, 480);
  EXPECT_EQ(EvalNumber("get_window_width()"), 640);
  EXPECT_EQ(EvalNumber("get_window_height()"), 480);
  CActionWorld::Current = nullptr;  // no world needed
  EXPECT_EQ(EvalNumber("get_window_height()"), 480);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(FloatingTextBuiltinsTest, AMadeTextCarriesEveryArgument) {
  ASSERT_EQ(EvalNumber("floating_text_make(\"hello\", 1, 2, 3, 4, 5, 6, 18, 33023, 2, 0.5, 0.75, 1)"), 1);
  const CFloatingText& t = Only(Texts());
  EXPECT_EQ(t.text, "hello");
  EXPECT_EQ(t.position, CVector3D(1, 2, 3));
  EXPECT_EQ(t.velocity, CVector3D(4, 5, 6));
  EXPECT_EQ(t.size, 18.0f);
  EXPECT_EQ(t.colour, (CColorRGBA{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(t.duration, 2.0f);
  EXPECT_EQ(t.fadeIn, 0.5f);
  EXPECT_EQ(t.fadeOut, 0.75f);
  EXPECT_TRUE(t.world);
  EXPECT_EQ(EvalNumber("floating_text_make(\"x\", 1, 2, 3, 0, 0, 0, 18, 0, 2, 0, 0, 0)"), 1);
  EXPECT_FALSE(Texts().Texts().back().world);
  // An empty text is a success that adds nothing.
  EXPECT_EQ(EvalNumber("floating_text_make(\"\", 1, 2, 3, 0, 0, 0, 18, 0, 2, 0, 0, 0)"), 1);
  EXPECT_EQ(Texts().TextCount(), 2);
}

// The packed colour converts as the ambient light's does: any number saturates to 64 bits, whose low 32
// hold red, green and blue; the fourth byte never makes the text see-through.
TEST_F(FloatingTextBuiltinsTest, ThePackedColourTruncatesSaturatesAndIgnoresTheFourthByte) {
  const struct {
    const char* colour;
    CColorRGBA expected;
  } cases[] = {
      {"255.9", {1, 0, 0, 1}},
      {"65280", {0, 1, 0, 1}},
      {"16711680", {0, 0, 1, 1}},
      {"4278190335", {1, 0, 0, 1}},  // 0xFF0000FF: the fourth byte set
      {"-1", {1, 1, 1, 1}},
      {"1e30", {1, 1, 1, 1}},
      {"-1e30", {0, 0, 0, 1}},
      {"4294967551", {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    world_->GetFloatingTexts().Clear();
    ASSERT_EQ(EvalNumber(std::string("floating_text_make(\"c\", 0, 0, 0, 0, 0, 0, 10, ") + c.colour +
                         ", 1, 0, 0, 0)"),
              1);
    EXPECT_EQ(Only(Texts()).colour, c.expected);
  }
}

TEST_F(FloatingTextBuiltinsTest, BadCallsReportTheirFirstProblemAndAddNothing) {
  const std::string twelve = "\"t\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11";
  const struct {
    std::string call;
    std::string message;
  } cases[] = {
      {"get_window_width(1)", "JAS get_window_width: Requires 0 Args."},
      {"get_window_height(\"a\", 2)", "JAS get_window_height: Requires 0 Args."},
      {"floating_text_make(" + twelve + ")", "JAS floating_text_make: Requires Exactly 13 Args."},
      {"floating_text_make(" + twelve + ", 12, 13)", "JAS floating_text_make: Requires Exactly 13 Args."},
      {"floating_text_make(1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", "JAS floating_text_make: Arg 1 Must Be A String."},
      {"floating_text_make(" + twelve + ", \"w\")", "JAS floating_text_make: Arg 13 Must Be A Number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    runtime_test::RunScript(c.call + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  CActionWorld::Current = nullptr;
  runtime_test::RunScript("floating_text_make(" + twelve + ", 12);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS floating_text_make: No Action World Specified."});
  EXPECT_EQ(Texts().TextCount(), 0);
}

}  // namespace
