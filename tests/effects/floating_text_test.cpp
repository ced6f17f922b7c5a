// Floating texts: what Add keeps, how texts fade, age and go, and the three built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "effects/floating_text.h"
#include "platform/camera.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"

namespace {

using runtime_test::EvalNumber;

// Returns a reference into the manager's own list, so callers read it before the next Add, Update
// or Clear can change that list. The count check does not stop the test; it records a failure when
// there are more texts than the one read here.
const CFloatingText& Only(const CFloatingTextManager& m) {
  EXPECT_EQ(m.TextCount(), 1);
  return m.Texts().front();
}

TEST(FloatingTextTest, AddKeepsTheTextWithItsHalfSizesAndAnEmptyOneIsNotAdded) {
  CFloatingTextManager m;
  m.Add("", CVector3D(1, 2, 3), CVector3D(), 20, CColorRGBA{1, 1, 1, 1}, 1, 0, 0, true);
  EXPECT_EQ(m.TextCount(), 0);
  // One glyph is a full size wide, so half of 20 gives 10 both ways. The screen position stays 0
  // after Add, although the world x is 1.
  m.Add("7", CVector3D(1, 2, 3), CVector3D(0, 0, 2), 20, CColorRGBA{1, 0, 0, 1}, 1.25f, 0.25f, 0.25f, true);
  const CFloatingText& t = Only(m);
  EXPECT_EQ(t.halfWidth, 20 * 0.5f);
  EXPECT_EQ(t.halfHeight, 10.0f);
  EXPECT_EQ(t.remaining, 1.25f);
  EXPECT_EQ(t.screenX, 0.0f);
  EXPECT_TRUE(t.world);
  // Each further caption glyph adds 13.5 of its 24 units.
  m.Add("-125", CVector3D(), CVector3D(), 24, CColorRGBA{}, 1, 0, 0, false);
  // Four glyphs: the first counts as a whole unit and the other three as 13.5 / 24 each, so 2.6875
  // units of 24 make 64.5, and half of that is 32.25.
  EXPECT_FLOAT_EQ(m.Texts().back().halfWidth, (3 * 13.5f / 24 + 1) * 24 * 0.5f);
}

TEST(FloatingTextTest, TheFadeOutWinsOverTheFadeIn) {
  // The time gone by is duration less remaining. In the second row 0.1 of a 0.5 fade in has
  // passed, giving 0.2; in the last, 0.125 is left of a 0.25 fade out, giving 0.5. A fade of
  // length 0 must leave the factor at 1, even with 0.01 left.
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
    // A tolerance is needed because values such as 1 - 0.9f are not exact in binary.
    EXPECT_NEAR(t.FadeFactor(), c.factor, 1e-5f) << c.remaining << " " << c.fadeIn << " " << c.fadeOut;
  }
}

TEST(FloatingTextTest, TextsMoveAgeAndGoWhenTheirTimeIsUp) {
  CFloatingTextManager m;
  m.Add("a", CVector3D(0, 0, 0), CVector3D(1, 0, 2), 10, CColorRGBA{}, 0.5f, 0, 0, true);
  m.Add("b", CVector3D(0, 0, 0), CVector3D(), 10, CColorRGBA{}, 0.3f, 0, 0, true);
  m.Add("c", CVector3D(0, 0, 0), CVector3D(), 10, CColorRGBA{}, 1.0f, 0, 0, true);
  // A step adds velocity times time: (1, 0, 2) over 0.25 gives (0.25, 0, 0.5), exact in binary, so
  // plain equality holds. "b" still has about 0.05 left here.
  m.Update(0.25f);
  EXPECT_EQ(m.TextCount(), 3);
  EXPECT_EQ(m.Texts().front().position, CVector3D(0.25f, 0, 0.5f));
  m.Update(0.25f);  // "a" reaches 0 exactly and goes with "b"
  ASSERT_EQ(m.TextCount(), 1);
  EXPECT_EQ(m.Texts().front().text, "c");
  m.Clear();
  EXPECT_EQ(m.TextCount(), 0);
}

// A saved game keeps each text as it stands: read back, it shows the same words at the same place with the
// same time left, and goes on from there.
TEST(FloatingTextTest, TextsSavedComeBackAsTheyStoodAndADamagedRecordFails) {
  CFloatingTextManager m;
  m.Add("Good morning!", CVector3D(32, 29, 2.5f), CVector3D(0, 0, 0.25f), 28, CColorRGBA{1, 0.85f, 0.4f, 1}, 6, 1, 2,
        true);
  m.Add("-6", CVector3D(400, 300, 0.5f), CVector3D(0, -20, 0), 20, CColorRGBA{0, 1, 0, 0.5f}, 1, 0, 0.5f, false);
  // Saving happens in mid-life, with both texts moved and fading: 5.25 is left of the first and
  // 0.25 of the second. A load that restarted the clock or the place would show up below.
  m.Update(0.75f);
  std::ostringstream out;
  ASSERT_TRUE(m.Save(out));
  const std::string bytes = out.str();

  CFloatingTextManager loaded;
  std::istringstream in(bytes);
  ASSERT_TRUE(loaded.Load(in));
  // Load must consume exactly what Save wrote, or data following it in a longer stream would be
  // read from the wrong place.
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  ASSERT_EQ(loaded.TextCount(), m.TextCount());
  // The loop ends on the first list alone; the asserted equal counts keep the second iterator in
  // range.
  for (auto a = m.Texts().begin(), b = loaded.Texts().begin(); a != m.Texts().end(); ++a, ++b) {
    EXPECT_EQ(b->text, a->text);
    EXPECT_EQ(b->world, a->world) << a->text;
    EXPECT_EQ(b->position, a->position) << a->text;
    EXPECT_EQ(b->velocity, a->velocity) << a->text;
    EXPECT_EQ(b->size, a->size) << a->text;
    EXPECT_EQ(b->colour, a->colour) << a->text;
    EXPECT_EQ(b->duration, a->duration) << a->text;
    EXPECT_EQ(b->remaining, a->remaining) << a->text;
    // This stands in for comparing fadeIn and fadeOut: the first text is 0.75 into a fade in of 1,
    // the second has 0.25 left of a fade out of 0.5.
    EXPECT_EQ(b->FadeFactor(), a->FadeFactor()) << a->text;
    EXPECT_EQ(b->halfWidth, a->halfWidth) << a->text;
  }
  // Both go on as they would have: the damage number goes first.
  m.Update(0.3f);
  loaded.Update(0.3f);
  EXPECT_EQ(loaded.TextCount(), 1);
  EXPECT_EQ(loaded.TextCount(), m.TextCount());

  // Add and Save take a NaN coordinate as it is, which yields a record of the right layout whose
  // number Load has to refuse.
  const std::string nan = [] {
    std::ostringstream o;
    CFloatingTextManager one;
    one.Add("x", CVector3D(std::nanf(""), 0, 0), CVector3D(), 10, CColorRGBA{}, 1, 0, 0, true);
    one.Save(o);
    return o.str();
  }();
  // The record opens with a four-byte count. The bytes ff ff 00 00, low byte first, claim 65535
  // texts where two follow; the explicit length 4 keeps the zero bytes in the string.
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"cut inside a text", bytes.substr(0, bytes.size() - 3)},
      {"cut after the count", bytes.substr(0, 4)},
      {"a count beyond the bytes", std::string("\xff\xff\x00\x00", 4) + bytes.substr(4)},
      {"a world byte that is neither 0 nor 1", [&] {
         std::string b = bytes;
         // Four count bytes, thirteen characters and one more byte for the text put the world flag
         // of the first text at offset 18.
         b[4 + std::string("Good morning!").size() + 1] = 7;
         return b;
       }()},
      {"a number that is not finite", nan},
  };
  for (const auto& d : damaged) {
    CFloatingTextManager bad;
    std::istringstream damagedIn(d.bytes);
    EXPECT_FALSE(bad.Load(damagedIn)) << d.what;
  }
}

// Runs the built-ins through scripts against a fresh level. They reach the world through
// CActionWorld::Current, while Texts goes through world_ and so still works after a test sets
// Current to null.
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
  // 33023 is 0x80FF: the low byte 255 is red, the next, 128, is green, and blue is 0.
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
  // -1 has all bits set, so it is white. 1e30 saturates to the largest 64-bit value, whose low 32
  // bits are all ones, and -1e30 to the smallest, whose low 32 are zero. 4294967551 is 2^32 + 255,
  // which leaves plain red.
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
    // Texts from earlier rows would break the count of one that Only expects.
    world_->GetFloatingTexts().Clear();
    ASSERT_EQ(EvalNumber(std::string("floating_text_make(\"c\", 0, 0, 0, 0, 0, 0, 10, ") + c.colour +
                         ", 1, 0, 0, 0)"),
              1);
    EXPECT_EQ(Only(Texts()).colour, c.expected);
  }
}

TEST_F(FloatingTextBuiltinsTest, BadCallsReportTheirFirstProblemAndAddNothing) {
  // A string and eleven numbers, one argument short; the rows append to it to get too few, too
  // many, or thirteen with a wrong last one.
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
    // One message per call: the count is checked before the types, so the string given to
    // get_window_height is not reported as well.
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  // Thirteen well-typed arguments pass the argument check, so the call gets as far as asking for
  // the world.
  CActionWorld::Current = nullptr;
  runtime_test::RunScript("floating_text_make(" + twelve + ", 12);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS floating_text_make: No Action World Specified."});
  EXPECT_EQ(Texts().TextCount(), 0);
}

}  // namespace
