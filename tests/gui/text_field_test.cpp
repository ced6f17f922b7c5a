// Entry fields: typing, the editing keys with their repeat timing, placing the cursor, focus, and number
// fields committing into bound variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gui/number_field.h"
#include "gui/text_edit.h"
#include "platform/keys.h"
#include "platform/sys/input.h"
#include "tests/gui/gui_frames.h"
#include "tests/support/key_strokes.h"

namespace {

// A field at (10, 10) in a screen, focused by a click on it.
template <class Field>
class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field.SetPosition(10, 10);
    screen.AddChild(&field);
    frames.Click(15, 15);
    ASSERT_TRUE(field.IsFocused());
  }
  void TearDown() override { screen.RemoveChild(&field); }

  // Buffers bound to the field outlive it: taking the focused field out of the screen copies out.
  struct Guarded {
    char buffer[19];
    char guard[8];
  } bound;
  char buffer[21] = "";
  CGuiContainer screen;
  Field field;
  GuiFrames frames{screen};
};

using TextFieldTest = FieldTest<CTextField>;
using NumberFieldTest = FieldTest<CNumberField>;

TEST_F(TextFieldTest, TypedCharactersGoInUntilTheFieldIsFull) {
  field.boundBuffer = buffer;
  EXPECT_FLOAT_EQ(field.width, 186);
  EXPECT_FLOAT_EQ(field.height, 22);
  frames.Key('A', true).Key('B', true).Frame();  // one frame: alphabetical order
  frames.Key('A', false).Key('B', false).Frame();
  EXPECT_STREQ(buffer, "ab");
  frames.Key(KEY_SHIFT, true).Tap('5');  // Shift+5 types a space
  frames.Key(KEY_SHIFT, false).Tap(KEY_RETURN);  // no control characters
  EXPECT_STREQ(buffer, "ab ");
  for (int i = 0; i < 20; ++i) frames.Tap('X');
  EXPECT_STREQ(buffer, "ab xxxxxxxxxxxxxxxxx");
  EXPECT_EQ(field.GetLength(), 20);
}

// Characters typed while the field is full go into no text: the field keeps them, in the order typed (the
// first 64), for its owner to say which were left out, until they are forgotten.
TEST_F(TextFieldTest, CharactersTypedIntoAFullFieldAreKeptToBeNamed) {
  const struct {
    const char* what;
    int width;
    const char* before;
    int cursor;
    std::string typed;
    const char* text;
    std::string cutOff;
    std::string report;
  } cases[] = {
      {"a name five letters too long", 20, "", 0, "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst", "uvwxy",
       "A name cannot hold more than 20 characters, and these were left out of it: \"uvwxy\""},
      {"a name that fills the field", 20, "", 0, "abcdefghijklmnopqrst", "abcdefghijklmnopqrst", "", ""},
      {"typed in the middle of a full field", 5, "abcde", 2, "xy", "abcde", "xy",
       "A name cannot hold more than 5 characters, and these were left out of it: \"xy\""},
      {"blanks among them", 3, "", 0, "ab c d", "ab ", "c d",
       "A name cannot hold more than 3 characters, and these were left out of it: \"c d\""},
      {"more than are kept", 1, "", 0, std::string(70, 'q'), "q", std::string(64, 'q'),
       "A name cannot hold more than 1 character, and these were left out of it: \"" + std::string(64, 'q') +
           "\" and more"},
  };
  field.boundBuffer = buffer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    field.SetWidthInChars(c.width);
    field.SetText(c.before);
    field.SetCursor(c.cursor);
    field.ForgetLeftOut();
    for (const char ch : c.typed) {
      const bool blank = ch == ' ';
      if (blank) frames.Key(KEY_SHIFT, true);  // Shift+5 types a blank
      frames.Tap(blank ? '5' : ch - 'a' + 'A');
      if (blank) frames.Key(KEY_SHIFT, false);
    }
    EXPECT_STREQ(field.GetText(), c.text);
    EXPECT_EQ(field.CutOff(), c.cutOff);
    EXPECT_EQ(field.LeftOutReport("A name"), c.report);
    field.ForgetLeftOut();
    EXPECT_EQ(field.CutOff(), "");
    EXPECT_EQ(field.LeftOutReport("A name"), "");
  }
  // Making room afterwards does not take back what was left out: the owner still names it.
  field.SetWidthInChars(3);
  field.SetText("abc");
  field.SetCursor(3);
  frames.Tap('D');
  frames.Tap(KEY_BACK);
  frames.Tap('E');
  EXPECT_STREQ(field.GetText(), "abe");
  EXPECT_EQ(field.CutOff(), "d");
  // A text given to the field, cut at its length, was typed by no one: nothing to name.
  field.ForgetLeftOut();
  field.SetText("abcdef");
  EXPECT_EQ(field.LeftOutReport("A name"), "");
}

// A key struck with Ctrl held is a shortcut's, whether the window reported its press or the arrays alone
// show it: it types nothing, and the keys before and after it type as ever.
TEST_F(TextFieldTest, AKeyStruckWithCtrlHeldTypesNothing) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  field.boundBuffer = buffer;
  auto frame = [this] {
    Keyboard().Poll(0.02f);
    frames.Frame();
  };
  using namespace strokes;
  // The last chord's Ctrl, read down by a frame, is let go before the next frame reads the O: the O was
  // still struck with Ctrl held.
  ASSERT_TRUE(keys.Play({Down('A'), Up('A'), kPoll, Down(KEY_LCONTROL), Down('N'), Up('N'), kPoll, Down('S'),
                         Up('S'), kPoll, Up(KEY_LCONTROL), Down('B'), Up('B'), kPoll, Down(KEY_LCONTROL),
                         kPoll, Down('O'), Up(KEY_LCONTROL), Up('O')},
                        frame));
  EXPECT_STREQ(buffer, "ab");
  input::test::Reset();
  Keyboard().Clear();
  frames.Key(KEY_CONTROL, true).Tap('O');
  frames.Key(KEY_CONTROL, false).Tap('C');
  EXPECT_STREQ(buffer, "abc");
}

// Holding Backspace at the end of a six-letter text: one letter at once, the next 0.5 s later, then one
// every 0.075 s (at most one a frame); a new press restarts the delay.
TEST_F(TextFieldTest, HeldBackspaceRepeatsAfterHalfASecond) {
  field.SetText("abcdef");
  field.SetCursor(6);
  struct Step {
    float dt;
    bool down;
    int length;
  } steps[] = {
      {0.1f, true, 5},    // pressed: 0.5 s to go
      {0.3f, true, 5},    // 0.2 s to go
      {0.25f, true, 4},   // the timer went below 0
      {0.05f, true, 4},   // 0.025 s left of the 0.075
      {0.05f, true, 3},   // below 0 again
      {0.1f, false, 3},   // released
      {0.1f, true, 2},    // pressed again
      {0.3f, true, 2},    // the 0.5 s delay restarts
      {0.25f, true, 1},
  };
  for (const Step& s : steps) {
    frames.Key(KEY_BACK, s.down).Frame(s.dt);
    EXPECT_EQ(field.GetLength(), s.length) << "after a frame of " << s.dt;
  }
}

// Backspace held through the window's messages, the keyboard's own repeats among them: the field repeats it
// on its own timing, as with the key state alone, and the window's repeats add nothing.
TEST_F(TextFieldTest, BackspaceHeldThroughTheWindowsMessagesRepeatsAsBefore) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  field.SetText("abcdefg");
  field.SetCursor(7);
  struct Step {
    float dt;
    bool down;
    int length;
  } steps[] = {
      {0.1f, true, 6},   // pressed: 0.5 s to go
      {0.3f, true, 6},   // 0.2 s to go
      {0.25f, true, 5},  // the timer went below 0
      {0.05f, true, 5},  // 0.025 s left of the 0.075
      {0.05f, true, 4},  // below 0 again
      {0.1f, false, 4},  // released
      {0.1f, true, 3},   // pressed again
      {0.3f, true, 3},   // the 0.5 s delay restarts
      {0.25f, true, 2},
  };
  bool held = false;
  for (const Step& s : steps) {
    if (s.down && held) input::test::PushKeyEvent(KEY_BACK, true, input::test::KeyFlag::Repeat);
    if (s.down && !held) keys.Down(KEY_BACK);
    if (!s.down && held) keys.Up(KEY_BACK);
    held = s.down;
    ASSERT_TRUE(keys.Deliver());
    Keyboard().Poll(s.dt);
    frames.Frame(s.dt);
    EXPECT_EQ(field.GetLength(), s.length) << "after a frame of " << s.dt;
  }
}

// The keys a focused field acts on read up to the rest of the program while it holds the focus; Enter,
// Escape and the keys it has no use for do not. Losing the focus gives them back.
struct TakenKey {
  int key;
  bool byText, byNumber;
};
constexpr TakenKey kTakenKeys[] = {
    {'G', true, false},          {'5', true, true},          {KEY_SPACE, true, false},
    {KEY_PERIOD, true, false},   {KEY_BACK, true, true},     {KEY_DELETE, true, true},
    {KEY_LEFT, true, true},      {KEY_RIGHT, true, true},    {KEY_HOME, true, true},
    {KEY_END, true, true},       {KEY_RETURN, false, false}, {KEY_ESCAPE, false, false},
    {KEY_TAB, false, false},     {KEY_UP, false, false},     {KEY_F1, false, false},
    {KEY_SHIFT, false, false},   {KEY_CONTROL, false, false}, {KEY_NUMPAD0, false, false},
};

template <class Field>
void ExpectKeysTaken(GuiFrames& frames, Field& field, bool text) {
  for (const TakenKey& t : kTakenKeys) {
    SCOPED_TRACE(t.key);
    frames.Key(t.key, true).Frame();
    EXPECT_EQ(Keyboard().IsDown(t.key), !(text ? t.byText : t.byNumber));
    frames.Key(t.key, false).Frame();
  }
  frames.Key('5', true).Frame();
  frames.Click(500, 500);
  EXPECT_FALSE(field.IsFocused());
  EXPECT_TRUE(Keyboard().IsDown('5'));
}

TEST_F(TextFieldTest, TheKeysAFocusedFieldTakesReadUpElsewhere) { ExpectKeysTaken(frames, field, true); }
TEST_F(NumberFieldTest, TheKeysAFocusedFieldTakesReadUpElsewhere) { ExpectKeysTaken(frames, field, false); }

TEST_F(TextFieldTest, EditingKeys) {
  field.SetText("abc");
  field.SetCursor(1);
  frames.Key(KEY_DELETE, true).Key(KEY_BACK, true).Frame();  // the same frame: forward only
  EXPECT_STREQ(field.GetText(), "ac");
  EXPECT_EQ(field.GetCursor(), 1);
  frames.Key(KEY_DELETE, false).Key(KEY_BACK, false).Frame();
  frames.Tap(KEY_END);
  EXPECT_EQ(field.GetCursor(), 2);
  frames.Tap(KEY_HOME);
  EXPECT_EQ(field.GetCursor(), 0);
  frames.Tap(KEY_LEFT);  // outside: nothing
  EXPECT_EQ(field.GetCursor(), 0);
  frames.Tap(KEY_RIGHT);
  EXPECT_EQ(field.GetCursor(), 1);
  frames.Tap(KEY_PAGEDOWN);
  EXPECT_EQ(field.GetCursor(), 2);
  frames.Tap(KEY_PAGEUP);
  EXPECT_EQ(field.GetCursor(), 0);
  // Home and End do not repeat: held for a second after End, the cursor moved once.
  frames.Key(KEY_END, true).Frame();
  field.SetCursor(1);
  for (int i = 0; i < 10; ++i) frames.Frame(0.1f);
  EXPECT_EQ(field.GetCursor(), 1);
}

TEST_F(TextFieldTest, ClickPutsTheCursorOnTheNearestBoundary) {
  field.SetText("abc");
  frames.Click(20, 15);  // x = 10 in the field
  EXPECT_EQ(field.GetCursor(), 1);
  EXPECT_TRUE(field.IsCaretVisible());
  frames.Click(190, 15);
  EXPECT_EQ(field.GetCursor(), 3);
  frames.Click(10, 15);
  EXPECT_EQ(field.GetCursor(), 0);
}

TEST_F(TextFieldTest, CaretBlinksInHalfSecondPhases) {
  field.SetCursor(0);  // shows at once
  std::vector<bool> seen;
  for (int i = 0; i < 8; ++i) {
    frames.Frame(0.25f);
    seen.push_back(field.IsCaretVisible());
  }
  // 0.5 s left after the set; each flip happens in the frame after the timer ran out.
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false, false, true, true, true}));
}

TEST_F(TextFieldTest, LosingTheFocusCopiesOut) {
  field.boundBuffer = buffer;
  field.SetText("name");
  frames.Click(500, 500);
  EXPECT_FALSE(field.IsFocused());
  EXPECT_STREQ(buffer, "name");
  frames.Tap('Q');  // not focused: typing does nothing
  EXPECT_STREQ(field.GetText(), "name");
}

// A text longer than the field (a light's name of any length into an 18-character field bound to a
// 19-byte buffer) is cut at the field's maximum, and the buffer is never written past its end.
TEST_F(TextFieldTest, LongTextIsCutToTheBoundBuffer) {
  Guarded& g = bound;
  std::memset(&g, '#', sizeof g);
  field.SetWidthInChars(18);
  field.boundBuffer = g.buffer;
  const std::string name(300, 'n');
  field.SetText(name.c_str());
  EXPECT_EQ(field.GetLength(), 18);
  field.CopyOut();
  EXPECT_EQ(std::string(g.buffer), std::string(18, 'n'));
  EXPECT_EQ(std::string(g.guard, 8), std::string(8, '#'));
  // Shrinking the field below its text still keeps the copy within the buffer.
  field.SetWidthInChars(5);
  field.CopyOut();
  EXPECT_STREQ(g.buffer, "nnnnn");
}

TEST(TextEdit, SetTextStoresAtMost255Characters) {
  CTextEdit edit;
  const std::string longText(1000, 'z');
  edit.SetText(longText.c_str());
  EXPECT_EQ(edit.GetLength(), 255);
  EXPECT_EQ(std::string(edit.GetText()), std::string(255, 'z'));
  EXPECT_EQ(edit.GetCursor(), 0);
  EXPECT_FALSE(edit.InsertChar('a'));  // beyond the width too
  edit.SetText(nullptr);
  EXPECT_EQ(edit.GetLength(), 0);
  EXPECT_FALSE(edit.DeleteChar(true));
  EXPECT_FALSE(edit.DeleteChar(false));
  EXPECT_FALSE(edit.SetCursor(1));
  EXPECT_FALSE(edit.SetCursor(-1));
  edit.SetWidthInChars(1000);  // kept within 255
  EXPECT_EQ(edit.GetMaxLength(), 255);
  edit.SetWidthInChars(-3);
  EXPECT_EQ(edit.GetMaxLength(), 0);
}

TEST(TextEdit, InsertAndDeleteAtTheCursor) {
  CTextEdit edit;
  edit.SetText("ace");
  edit.SetCursor(1);
  EXPECT_TRUE(edit.InsertChar('b'));
  EXPECT_STREQ(edit.GetText(), "abce");
  EXPECT_EQ(edit.GetCursor(), 2);
  EXPECT_TRUE(edit.DeleteChar(true));
  EXPECT_STREQ(edit.GetText(), "abe");
  EXPECT_TRUE(edit.DeleteChar(false));
  EXPECT_STREQ(edit.GetText(), "ae");
  EXPECT_EQ(edit.GetCursor(), 1);
}

struct CommitCase {
  const char* text;
  bool decimals;
  double minimum, maximum;
  int kind;
  const char* shown;
  double written;
};

class NumberCommit : public ::testing::TestWithParam<CommitCase> {};

TEST_P(NumberCommit, ClampsShowsAndWritesByKind) {
  const CommitCase& c = GetParam();
  CNumberField f;
  union {
    std::int8_t i8;
    std::int16_t i16;
    std::int32_t i32;
    float f32;
    double f64;
  } v{};
  f.boundVariable = &v;
  f.valueKind = c.kind;
  f.minimum = c.minimum;
  f.maximum = c.maximum;
  f.showDecimals = c.decimals;
  f.SetText(c.text);
  f.Commit();
  EXPECT_STREQ(f.GetText(), c.shown);
  switch (c.kind) {
    case 1:
    case 2: EXPECT_EQ(v.i8, static_cast<std::int8_t>(c.written)); break;
    case 3: EXPECT_EQ(v.i16, static_cast<std::int16_t>(c.written)); break;
    case 5:
    case 8: EXPECT_EQ(v.i32, static_cast<std::int32_t>(c.written)); break;
    case 9: EXPECT_FLOAT_EQ(v.f32, static_cast<float>(c.written)); break;
    case 10: EXPECT_DOUBLE_EQ(v.f64, c.written); break;
    default: EXPECT_EQ(v.f64, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberCommit,
    ::testing::Values(CommitCase{"5", false, 20, 1000, 5, "20", 20}, CommitCase{"20000", false, 20, 1000, 5, "1000", 1000},
                      CommitCase{"12", false, 0, 100, 5, "12", 12}, CommitCase{"12.75", false, 0, 100, 10, "12", 12.75},
                      CommitCase{"-0.4", false, -1, 1, 9, "-0", -0.4}, CommitCase{"2.5", true, 0, 10, 10, "2.500", 2.5},
                      CommitCase{"abc", false, -5, 5, 10, "0", 0}, CommitCase{"7", false, 50, 10, 3, "50", 50},
                      CommitCase{"300", false, 0, 1000, 1, "300", 44}, CommitCase{"99", false, 0, 1000, 0, "99", 0},
                      CommitCase{"  -7", false, -100, 100, 8, "-7", -7}, CommitCase{"1e5", false, 0, 1e9, 2, "100000", -96}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(NumberFieldTest, DigitKeysOnlyAndEnterCommits) {
  int value = 3;
  field.boundVariable = &value;
  field.valueKind = kNumberInt32;
  field.minimum = 0;
  field.maximum = 1000;
  field.SetValue(value);
  EXPECT_STREQ(field.GetText(), "3");
  frames.Tap(KEY_END);
  for (int key : {int{'A'}, int{KEY_MINUS}, int{KEY_PERIOD}, int{KEY_NUMPAD0}}) frames.Tap(key);
  EXPECT_STREQ(field.GetText(), "3");
  frames.Key('9', true).Key('1', true).Frame();  // ascending order in one frame
  frames.Key('9', false).Key('1', false).Frame();
  EXPECT_STREQ(field.GetText(), "319");
  EXPECT_EQ(value, 3);  // only on Enter or focus loss
  frames.Tap(KEY_RETURN);
  EXPECT_EQ(value, 319);
  frames.Tap('5');
  frames.Click(500, 500);
  EXPECT_EQ(value, 1000);
  EXPECT_STREQ(field.GetText(), "1000");
}

TEST(NumberField, SetValueKeepsTheCursorWhereTheTextReaches) {
  CNumberField f;
  f.SetValue(12345);
  f.SetCursor(4);
  f.SetValue(99999);
  EXPECT_EQ(f.GetCursor(), 4);
  f.SetValue(7);
  EXPECT_EQ(f.GetCursor(), 1);
  f.SetValue(1e300);  // "%f" of it runs past 255 characters: cut
  EXPECT_EQ(f.GetLength(), 255);
}

}  // namespace
