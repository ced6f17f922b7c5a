// Rich-text layout: markup, line breaks, wrapping, styles and colours.
#include "gui/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each line as the text of its runs.
std::vector<std::string> LineTexts(const CRichText& text) {
  // Joining the runs hides where one ends and the next begins, so "a<b>b</b>c" compares as plain
  // "abc". The cases built on this check text and line breaks only; run boundaries, styles and
  // colours need their own test.
  std::vector<std::string> out;
  for (const CRichTextLine& line : text.Lines()) {
    std::string s;
    for (const CRichTextRun& run : line.runs) s += run.text;
    // A line without any text is still pushed, as "", so an empty line made by wrapping shows up
    // in the comparison.
    out.push_back(s);
  }
  return out;
}

struct LayoutCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
  // only letters, digits and underscores.
  const char* name;
  const char* markup;
  std::vector<std::string> lines;
};

class RichTextLayout : public ::testing::TestWithParam<LayoutCase> {};

// A 220-pixel-wide borderless window: 200 pixels for text, 20 characters at size 1.
TEST_P(RichTextLayout, Lines) {
  CRichText text;
  text.SetSize(220, 400);
  text.markup = GetParam().markup;
  text.Layout();
  EXPECT_EQ(LineTexts(text), GetParam().lines);
}

// With 10 pixels a character, "one two three four" takes 180 and the next word would end at 230,
// so the line breaks at the blank before it, and that blank belongs to neither line. A hyphen
// stays: "aaaaaaaaaaaa well-" is 180 pixels and "known" moves down. The 21 letters need 210 pixels
// and offer no break, so the whole word moves on and leaves "" behind. Tags that cannot be applied
// come out as literal text.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextLayout,
    ::testing::Values(
        LayoutCase{"Empty", "", {}}, LayoutCase{"OneWord", "Hello", {"Hello"}},
        LayoutCase{"NewlinesDoNotMakeEmptyLines", "a\n\nb", {"a", "b"}},
        LayoutCase{"BreakTagsLikewise", "a<br><BR>b", {"a", "b"}},
        LayoutCase{"EscapedBreaks", "a\\nb\\Nc", {"a", "b", "c"}},
        LayoutCase{"LeadingBlanksDropped", "  a\n \tb", {"a", "b"}},
        LayoutCase{"WrapAtASpace", "one two three four five six", {"one two three four", "five six"}},
        LayoutCase{"WrapAfterAHyphen", "aaaaaaaaaaaa well-known", {"aaaaaaaaaaaa well-", "known"}},
        LayoutCase{"LongWordTakesALineOfItsOwn", "aaaaaaaaaaaaaaaaaaaaa", {"", "aaaaaaaaaaaaaaaaaaaaa"}},
        LayoutCase{"StyleChanges", "a<b>b</b>c", {"abc"}},
        LayoutCase{"SecondBoldIsText", "<b>x<b>y", {"x<b>y"}},
        LayoutCase{"ClosingWhatIsNotOpenIsText", "</s>x", {"</s>x"}},
        LayoutCase{"UnknownAndEmptyTagsAreText", "<i>x<>y", {"<i>x<>y"}},
        LayoutCase{"SpacedCapitalTags", "a< B >b", {"ab"}},
        LayoutCase{"BackslashShowsTheBracket", "\\<b>x", {"<b>x"}},
        LayoutCase{"TrailingBackslashAddsNothing", "x\\", {"x"}},
        LayoutCase{"UnclosedTagTakesTheRest", "x<size=2", {"x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no lines, the 20 is the margin of 10 above and 10 below.
TEST(RichText, ContentHeightAndSizes) {
  CRichText text;
  text.SetSize(220, 100);
  text.Layout();
  EXPECT_FLOAT_EQ(text.contentHeight, 20);
  EXPECT_FLOAT_EQ(text.contentWidth, -1);

  text.markup = "a<size=2>b</size>\nc";
  text.Layout();
  ASSERT_EQ(text.Lines().size(), 2u);
  // The tallest run sets the line's height: "a" is 20 high, "b" at size 2 is 40.
  EXPECT_FLOAT_EQ(text.Lines()[0].height, 40);
  EXPECT_FLOAT_EQ(text.Lines()[0].runs[1].charWidth, 20);
  EXPECT_FLOAT_EQ(text.Lines()[1].height, 20);
  // The spacing of 4 comes with the line break, so the last line, which has none after it, adds
  // only its 20.
  EXPECT_FLOAT_EQ(text.contentHeight, 10 + 40 + 4 + 20 + 10);

  // Sizes are held within 0.1 to 10, and a value that is no number ends at the lower limit. A
  // closing tag goes back to 1, not to the size opened before it, so sizes do not nest.
  struct {
    const char* markup;
    float size;
  } sizes[] = {{"<size=0>x", 0.1f}, {"<size=50>x", 10}, {"<size=junk>x", 0.1f},
               {"<size=3><size=2></size>x", 1}, {"<SIZE = 1.5>x", 1.5f}};
  for (const auto& s : sizes) {
    text.markup = s.markup;
    text.Layout();
    ASSERT_EQ(text.Lines().size(), 1u) << s.markup;
    EXPECT_FLOAT_EQ(text.Lines()[0].runs.back().charHeight, 20 * s.size) << s.markup;
  }
}

TEST(RichText, ScrollStaysInRangeAndTheBarShows) {
  CRichText text;
  text.SetSize(220, 100);
  std::string many;
  for (int i = 0; i < 10; ++i) many += "line\n";
  text.markup = many;
  text.Layout();
  EXPECT_EQ(text.Lines().size(), 10u);
  // The break after the last line has already added its height and spacing.
  EXPECT_FLOAT_EQ(text.contentHeight, 10 + 10 * (20 + 4) + 10);
  text.Update(0);
  EXPECT_TRUE(text.IsVerticalBarShown());
  text.scrollY = 1000;
  text.Layout();  // the wrap width is now 10 pixels less
  // The content is 260 high in a window of 100, so 1000 is pulled back to 160.
  EXPECT_DOUBLE_EQ(text.scrollY, text.contentHeight - 100);
  text.markup = "short";
  text.Layout();
  // One line makes 10 + 20 + 10 = 40, less than the window, so the limit is 0 and not a negative
  // offset.
  EXPECT_DOUBLE_EQ(text.scrollY, 0);
}

TEST(RichText, StylesAndColoursOfRuns) {
  CRichText text;
  text.SetSize(400, 100);
  text.defaultColour = CColorRGBA(0.2f, 0.3f, 0.4f, 1);
  // The tags overlap on purpose: colour, shadow and bold each end at their own closing tag,
  // whatever else is still open. Tags with no text between them add no run, hence three runs.
  text.markup = "<color=red><s>a</color><b>b</s></b><color=00FF00>c";
  text.Layout();
  ASSERT_EQ(text.Lines().size(), 1u);
  const auto& runs = text.Lines()[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].colour, CColorRGBA(1, 0, 0));
  EXPECT_EQ(runs[0].style, CRichTextRun::kShadow);
  EXPECT_EQ(runs[1].colour, text.defaultColour);
  EXPECT_EQ(runs[1].style, CRichTextRun::kShadow | CRichTextRun::kBold);
  EXPECT_EQ(runs[2].colour, CColorRGBA(0, 1, 0));
  EXPECT_EQ(runs[2].style, 0);
  EXPECT_FLOAT_EQ(runs[0].width, 10);
}

// A value that is no known name is read as up to six hex digits, with 0 for a character that is
// not one and for those missing at the end. So "ff8" reads as ff, 80, 00, and "purple" keeps only
// its final e, giving a blue of 0x0e = 14.
TEST(RichText, ParseColor) {
  struct {
    const char* value;
    CColorRGBA colour;
  } cases[] = {
      {"FF8000", {1, 128 / 255.0f, 0}}, {"ff8", {1, 128 / 255.0f, 0}}, {"1234567", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f}},
      {"purple", {0, 0, 14 / 255.0f}},  {"Yellow", {1, 1, 0}},         {"", {0, 0, 0}},
      {"magenta", {1, 0, 1}},           {"zz00zz", {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(CRichText::ParseColor(c.value), c.colour) << c.value;
}

// A border takes 2 more pixels off the wrap width: 19 characters and a space fill 200 pixels but not
// 198, and a line that overflows on a blank with no earlier break moves whole, leaving an empty line.
TEST(RichText, WrapWidthFollowsTheBorder) {
  for (bool bordered : {false, true}) {
    CRichText text;
    text.SetSize(bordered ? 222 : 220, 400);
    text.bordered = bordered;
    text.markup = std::string(19, 'a') + " b";
    text.Layout();
    // When bordered, the blank moves down with its word instead of being used up by the break, so
    // it stays at the end of the second line.
    const std::vector<std::string> want =
        bordered ? std::vector<std::string>{"", std::string(19, 'a') + " ", "b"}
                 : std::vector<std::string>{std::string(19, 'a'), "b"};
    EXPECT_EQ(LineTexts(text), want) << bordered;
  }
}

}  // namespace
