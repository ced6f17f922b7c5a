// Keys typed into the editor's New Level dialog through the window's messages, the keyboard polled once a
// frame as the program polls it: every press counts once, in the field that has the focus and nowhere else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "editor/editor_dialogs.h"
#include "platform/keys.h"
#include "terrain/terrain_maps.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_strokes.h"

namespace {

// What the editor's keys pick: the mode, each mode's tool, the land palette and the zoom.
struct Tools {
  CEditMode* mode;
  std::uint8_t land;
  CLandPalettePanel* palette;
  int water, character, region, light, obstacle;
  float zoom;
  bool operator==(const Tools&) const = default;
};

class TypingTest : public editortest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    OpenEditor();
    msgbox::ClearRecorded();
  }
  // A frame whose keys come from the messages struck before it.
  void KeyFrame(KeyStrokes& keys) {
    ASSERT_TRUE(keys.Deliver());
    Keyboard().Poll(0.02f);
    ASSERT_TRUE(Frame());
  }
  // Ctrl+N's request served: the dialog open, nothing typed into it yet.
  CNewLevelDialog* OpenNewLevel() {
    Editor().requests |= CLevelEditor::kRequestNewLevel;
    EXPECT_TRUE(Frame());
    return Editor().newLevelDialog;
  }
  // A click on the field gives it the focus. The fixture's frames do not poll the keyboard, so the presses
  // of the last poll are spent by one first, as the program's next frame would.
  void Focus(CTextEdit& field) {
    Keyboard().Poll(0.02f);
    Click(static_cast<int>(field.ToScreenX(5)), static_cast<int>(field.ToScreenY(5)));
    ASSERT_TRUE(field.IsFocused());
  }
  Tools ToolsNow() const {
    CLevelEditor& e = Editor();
    return {e.selectedMode,       e.landMode.tool,   e.landMode.activePanel, e.waterMode.tool,
            e.characterMode.tool, e.regionMode.tool, e.lightMode.tool,       e.obstacleMode.tool,
            e.zoom};
  }
};

// Each case types into the name field (text) or the width field (number), holding `before` with the cursor
// at its end; the strokes fall between the polls as the marks say.
TEST_F(TypingTest, EveryKeyStruckIntoANewLevelFieldCountsOnce) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  CNewLevelDialog* d = OpenNewLevel();
  ASSERT_NE(d, nullptr);
  using namespace strokes;
  constexpr int kBack = KEY_BACK, kDelete = KEY_DELETE, kHome = KEY_HOME, kLeft = KEY_LEFT, kRight = KEY_RIGHT;
  enum Target { kName, kWidth };
  const struct {
    const char* what;
    Target field;
    const char* before;
    std::initializer_list<KeyStroke> strokes;
    const char* typed;
  } cases[] = {
      {"a letter struck twice within a frame", kName, "", {Down('A'), Up('A'), Down('A'), Up('A')}, "aa"},
      {"a digit struck twice within a frame", kName, "Lvl", {Down('2'), Up('2'), Down('2'), Up('2')}, "Lvl22"},
      {"BackSpace struck twice within a frame", kName, "abcd", {Down(kBack), Up(kBack), Down(kBack), Up(kBack)},
       "ab"},
      {"BackSpace struck once a frame, frame after frame",
       kName,
       "abcd",
       {Down(kBack), Up(kBack), kPoll, Down(kBack), Up(kBack), kPoll, Down(kBack), Up(kBack)},
       "a"},
      {"BackSpace between letters within a frame",
       kName,
       "",
       {Down('A'), Up('A'), Down('B'), Up('B'), Down(kBack), Up(kBack), Down('C'), Up('C')},
       "ac"},
      {"Home, then Delete struck twice within a frame",
       kName,
       "abcd",
       {Down(kHome), Up(kHome), Down(kDelete), Up(kDelete), Down(kDelete), Up(kDelete)},
       "cd"},
      {"the left arrow struck twice within a frame, then a letter",
       kName,
       "abc",
       {Down(kLeft), Up(kLeft), Down(kLeft), Up(kLeft), Down('X'), Up('X')},
       "axbc"},
      {"the right arrow struck once a frame, frame after frame",
       kName,
       "abc",
       {Down(kHome), Up(kHome), kPoll, Down(kRight), Up(kRight), kPoll, Down(kRight), Up(kRight), kPoll, Down('Y'),
        Up('Y')},
       "abyc"},
      {"5000 within a frame",
       kWidth,
       "",
       {Down('5'), Up('5'), Down('0'), Up('0'), Down('0'), Up('0'), Down('0'), Up('0')},
       "5000"},
      {"1000 one digit a frame",
       kWidth,
       "",
       {Down('1'), Up('1'), kPoll, Down('0'), Up('0'), kPoll, Down('0'), Up('0'), kPoll, Down('0'), Up('0')},
       "1000"},
      {"5000 over two frames, a 0 in the first and two in the second",
       kWidth,
       "",
       {Down('5'), Up('5'), Down('0'), Up('0'), kPoll, Down('0'), Up('0'), Down('0'), Up('0')},
       "5000"},
      {"BackSpace between digits within a frame",
       kWidth,
       "12",
       {Down('3'), Up('3'), Down(kBack), Up(kBack), Down('4'), Up('4')},
       "124"},
      {"a letter between two of one digit within a frame",
       kWidth,
       "",
       {Down('7'), Up('7'), Down('A'), Up('A'), Down('7'), Up('7')},
       "77"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTextEdit& field = c.field == kName ? static_cast<CTextEdit&>(d->nameField) : d->widthField;
    if (!field.IsFocused()) Focus(field);
    field.SetText(c.before);
    field.SetCursor(field.GetLength());
    EXPECT_TRUE(keys.Play(c.strokes, [&] { KeyFrame(keys); }));
    EXPECT_STREQ(field.GetText(), c.typed);
    if (c.field == kName) {
      EXPECT_STREQ(d->levelName, c.typed);
    }
  }

  // The largest size typed in full, then Enter: the field shows the size clamped, and the dialog is answered.
  Focus(d->nameField);
  d->nameField.SetText("Wide");
  Focus(d->widthField);
  d->widthField.SetText("");
  EXPECT_TRUE(keys.Play({Down('5'), Up('5'), Down('0'), Up('0'), Down('0'), Up('0'), Down('0'), Up('0')},
                        [&] { KeyFrame(keys); }));
  EXPECT_STREQ(d->widthField.GetText(), "5000");
  EXPECT_TRUE(keys.Play({Down(KEY_RETURN), Up(KEY_RETURN)}, [&] { KeyFrame(keys); }));
  EXPECT_STREQ(d->widthField.GetText(), "1000");
  KeyFrame(keys);
  EXPECT_EQ(Editor().newLevelDialog, nullptr);
  EXPECT_EQ(EditWorld().levelName, "Wide");
  EXPECT_EQ(EditWorld().GetTerrain().GetCols(), 1000);
  EXPECT_EQ(EditWorld().GetTerrain().GetRows(), 20);
}

// Ctrl+Z and Ctrl+N struck through the window's messages, the keyboard polled once a frame: each chord
// counts when its key went down while Ctrl was held, however quickly both were let go and whichever first.
TEST_F(TypingTest, EveryCtrlChordCounts) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  using namespace strokes;
  constexpr int kCtrl = KEY_LCONTROL;
  // Steps to take back, each a spawn point added as a tool adds it.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(Editor().Snapshot());
    EditWorld().AddSpawn(static_cast<float>(i) + 2, 2);
  }
  const struct {
    const char* what;
    std::initializer_list<KeyStroke> strokes;
    int undos;
  } cases[] = {
      {"Ctrl+Z within a frame", {Down(kCtrl), Down('Z'), Up('Z'), Up(kCtrl)}, 1},
      {"Ctrl read down by a poll, then Z struck and Ctrl let go first",
       {Down(kCtrl), kPoll, Down('Z'), Up(kCtrl), Up('Z')},
       1},
      {"Ctrl and Z read down by a poll, both let go before the next",
       {Down(kCtrl), Down('Z'), kPoll, Up(kCtrl), Up('Z')},
       1},
      {"Z struck twice with Ctrl held, within a frame",
       {Down(kCtrl), Down('Z'), Up('Z'), Down('Z'), Up('Z'), Up(kCtrl)},
       2},
      {"Ctrl+Z twice within a frame, Ctrl let go first each time",
       {Down(kCtrl), Down('Z'), Up(kCtrl), Up('Z'), Down(kCtrl), Down('Z'), Up(kCtrl), Up('Z')},
       2},
      {"Ctrl let go before Z went down", {Down(kCtrl), Up(kCtrl), Down('Z'), Up('Z')}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyFrame(keys);
    const int before = Editor().snapshotCursor;
    EXPECT_TRUE(keys.Play(c.strokes, [&] { KeyFrame(keys); }));
    KeyFrame(keys);
    EXPECT_EQ(before - Editor().snapshotCursor, c.undos);
  }
  // New Level from a chord whose Ctrl the poll before read down, let go before the next poll; with nothing
  // to save, its dialog opens at once.
  Editor().saved = true;
  EXPECT_TRUE(keys.Play({Down(kCtrl), kPoll, Down('N'), Up(kCtrl), Up('N')}, [&] { KeyFrame(keys); }));
  KeyFrame(keys);
  EXPECT_NE(Editor().newLevelDialog, nullptr);
}

// A name that holds every letter and digit the editor's tools and camera answer to, and sizes after it,
// typed into New Level over each mode that has keys: no tool, palette, mode or zoom changes. Escape still
// cancels the dialog, and then the keys pick tools again.
TEST_F(TypingTest, ANameTypedIntoAFieldPicksNoTool) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  const char* const kName = "BigFlameTopQ1234";
  for (int mode : {CLevelEditor::kWater, CLevelEditor::kCharacter, CLevelEditor::kRegion, CLevelEditor::kLight,
                   CLevelEditor::kLand}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    Editor().selectedMode = Editor().ModeAt(mode);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(Editor().enteredMode, Editor().ModeAt(mode));
    CNewLevelDialog* d = OpenNewLevel();
    ASSERT_NE(d, nullptr);
    const Tools before = ToolsNow();
    Focus(d->nameField);
    for (const char* c = kName; *c != '\0'; ++c) {
      const char one[] = {*c, '\0'};
      keys.Type(one);
      KeyFrame(keys);
      EXPECT_TRUE(ToolsNow() == before) << "after " << one;
    }
    EXPECT_STREQ(d->levelName, kName);
    Focus(d->widthField);
    d->widthField.SetText("");
    for (const char* c = "1234"; *c != '\0'; ++c) {
      keys.Tap(*c);
      KeyFrame(keys);
      EXPECT_TRUE(ToolsNow() == before) << "after " << *c;
    }
    EXPECT_STREQ(d->widthField.GetText(), "1234");
    keys.Tap(KEY_ESCAPE);
    KeyFrame(keys);
    KeyFrame(keys);
    EXPECT_EQ(Editor().newLevelDialog, nullptr);
    EXPECT_EQ(Editor().requests, 0);
    EXPECT_TRUE(ToolsNow() == before);
  }
  // No field has the focus: the land mode's keys pick its tools.
  Editor().landMode.tool = CLandEditMode::kPaint;
  keys.Tap('G');
  KeyFrame(keys);
  EXPECT_EQ(Editor().landMode.tool, CLandEditMode::kFill);
  EXPECT_EQ(EditWorld().levelName, "default");
}

}  // namespace
