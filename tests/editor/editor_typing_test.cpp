// Keys typed into the editor's New Level dialog through the window's messages, the keyboard polled once a
// frame as the program polls it: every press counts once, in the field that has the focus and nowhere else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "editor/editor_dialogs.h"
#include "platform/keys.h"
#include "platform/sys/input.h"
#include "terrain/terrain_maps.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/box_texts.h"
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

// Keys whose characters the game's layout cannot type put nothing into the New Level name: OK says which
// were left out and keeps the dialog with the name as typed. A name ending in a blank is refused; the name
// mended is made.
TEST_F(TypingTest, ANewLevelNameSaysWhatItLeftOutAndNeverEndsInABlank) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  CNewLevelDialog* d = OpenNewLevel();
  ASSERT_NE(d, nullptr);
  Focus(d->nameField);
  // What a display of another layout sends for "Mööр é" and then "a\b": each key's press where the game
  // knows the key, and each key's text. The backslash key types nothing without Shift here.
  const struct {
    int key;
    const char* text;
  } typed[] = {{'M', "M"}, {0, "ö"}, {0, "ö"}, {0, "р"}, {KEY_SPACE, " "}, {0, "é"},
               {'A', "a"}, {KEY_BACKSLASH, "\\"}, {'B', "b"}};
  for (const auto& t : typed) {
    const bool capital = t.text[0] >= 'A' && t.text[0] <= 'Z';
    if (capital) keys.Down(KEY_LSHIFT);
    if (t.key != 0) keys.Tap(t.key);
    if (capital) keys.Up(KEY_LSHIFT);
    input::test::PushTextEvent(t.text);
  }
  KeyFrame(keys);
  EXPECT_STREQ(d->levelName, "M ab");
  EXPECT_EQ(d->nameField.LeftOut(), "öрé\\");
  msgbox::ClearRecorded();
  auto answerOk = [&] {
    keys.Tap(KEY_RETURN);
    KeyFrame(keys);
    KeyFrame(keys);
  };
  answerOk();
  EXPECT_EQ(TakeBoxTexts(),
            std::vector<std::string>{"A level name cannot hold these characters, and they were left out of it: "
                                     "ö р é \\"});
  ASSERT_EQ(Editor().newLevelDialog, d);
  EXPECT_STREQ(d->levelName, "M ab");
  EXPECT_EQ(EditWorld().levelName, "default");
  // The name as it was left, but its last two letters: it ends in a blank.
  Focus(d->nameField);
  d->nameField.SetCursor(d->nameField.GetLength());
  keys.Tap(KEY_BACK).Tap(KEY_BACK);
  KeyFrame(keys);
  EXPECT_STREQ(d->levelName, "M ");
  answerOk();
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Invalid Name"});
  ASSERT_EQ(Editor().newLevelDialog, d);
  EXPECT_EQ(EditWorld().levelName, "default");
  Focus(d->nameField);
  d->nameField.SetCursor(d->nameField.GetLength());
  keys.Tap(KEY_BACK);
  KeyFrame(keys);
  answerOk();
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(Editor().newLevelDialog, nullptr);
  EXPECT_EQ(EditWorld().levelName, "M");
}

// Letters typed past the New Level name's 20 characters go into no name: OK says which were left out, with
// the characters it cannot hold when there are such too, and keeps the dialog with the name as it was left;
// the next OK makes the level under it.
TEST_F(TypingTest, ANewLevelNameTypedPastItsFieldSaysWhatWasLeftOut) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  const struct {
    const char* what;
    const char* typed;  // letters; "ö" is sent as the text of a key the game does not know
    std::string box;
  } cases[] = {
      {"five letters too many", "abcdefghijklmnopqrstuvwxy",
       "A level name cannot hold more than 20 characters, and these were left out of it: \"uvwxy\""},
      {"too many, and a letter it cannot hold", "abcdefghijöklmnopqrstuv",
       "A level name cannot hold these characters, and they were left out of it: ö\n"
       "A level name cannot hold more than 20 characters, and these were left out of it: \"uv\""},
      {"twenty letters", "abcdefghijklmnopqrst", ""},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CNewLevelDialog* d = OpenNewLevel();
    ASSERT_NE(d, nullptr);
    Focus(d->nameField);
    for (const char* t = c.typed; *t != '\0'; ++t) {
      if (std::strncmp(t, "ö", 2) == 0) {
        input::test::PushTextEvent("ö");
        ++t;
        continue;
      }
      keys.Tap(*t - 'a' + 'A');
      input::test::PushTextEvent(std::string(1, *t).c_str());
    }
    KeyFrame(keys);
    const std::string name = "abcdefghijklmnopqrst";
    EXPECT_EQ(std::string(d->levelName), name);
    msgbox::ClearRecorded();
    auto answerOk = [&] {
      keys.Tap(KEY_RETURN);
      KeyFrame(keys);
      KeyFrame(keys);
    };
    answerOk();
    if (!c.box.empty()) {
      EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.box});
      ASSERT_EQ(Editor().newLevelDialog, d);
      EXPECT_EQ(std::string(d->levelName), name);
      EXPECT_NE(EditWorld().levelName, name);
      answerOk();
    }
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Editor().newLevelDialog, nullptr);
    EXPECT_EQ(EditWorld().levelName, name);
    // The next case makes its level over this one: it is moved aside.
    std::filesystem::rename(root_ / "Data" / "levels" / (name + ".lvl"),
                            root_ / "Data" / "levels" / ("made" + std::to_string(made++) + ".lvl"));
    EditWorld().levelName = "default";
  }
}

// Keys of one group struck within one frame, with no delay between them: the key struck last picks,
// whatever the order in which the group's buttons are updated. The mode keys pick also while New Level
// waits, and the mode is taken once the dialog has gone.
TEST_F(TypingTest, OfAGroupsKeysStruckWithinAFrameTheLastStruckPicks) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  enum Group { kMode, kWaterTool, kRegionTool, kLandPalette };
  CLevelEditor& e = Editor();
  auto picked = [&e](Group group) -> int {
    switch (group) {
      case kMode:
        for (int i = 0; i < CLevelEditor::kModeCount; ++i)
          if (e.selectedMode == e.ModeAt(i)) return i;
        return -1;
      case kWaterTool: return e.waterMode.tool;
      case kRegionTool: return e.regionMode.tool;
      case kLandPalette:
        for (int i = 0; i < CLandEditMode::kPanelCount; ++i)
          if (e.landMode.activePanel == e.landMode.panels[i].get()) return i;
        return -1;
    }
    return -1;
  };
  constexpr int kF1 = KEY_F1, kF2 = KEY_F2, kF3 = KEY_F3, kF4 = KEY_F4, kF5 = KEY_F5, kF6 = KEY_F6;
  const struct {
    const char* what;
    int mode;  // entered before the keys
    bool dialog;
    std::initializer_list<int> struck;
    Group group;
    int picks;
  } cases[] = {
      {"F3, F6", CLevelEditor::kLand, false, {kF3, kF6}, kMode, CLevelEditor::kLight},
      {"F4, F6", CLevelEditor::kLand, false, {kF4, kF6}, kMode, CLevelEditor::kLight},
      {"F6, F4", CLevelEditor::kLand, false, {kF6, kF4}, kMode, CLevelEditor::kCharacter},
      {"F2, F5", CLevelEditor::kLand, false, {kF2, kF5}, kMode, CLevelEditor::kRegion},
      {"F3, F6, F3", CLevelEditor::kLand, false, {kF3, kF6, kF3}, kMode, CLevelEditor::kObstacle},
      {"F1 to F6", CLevelEditor::kWater, false, {kF1, kF2, kF3, kF4, kF5, kF6}, kMode, CLevelEditor::kLight},
      {"F6 to F1", CLevelEditor::kWater, false, {kF6, kF5, kF4, kF3, kF2, kF1}, kMode, CLevelEditor::kLand},
      {"F1 to F6 while New Level waits", CLevelEditor::kLand, true, {kF1, kF2, kF3, kF4, kF5, kF6}, kMode,
       CLevelEditor::kLight},
      {"water P, F, M, L", CLevelEditor::kWater, false, {'P', 'F', 'M', 'L'}, kWaterTool, CWaterEditMode::kHeight},
      {"water L, M, F, P", CLevelEditor::kWater, false, {'L', 'M', 'F', 'P'}, kWaterTool, CWaterEditMode::kPour},
      {"region 1, 3", CLevelEditor::kRegion, false, {'1', '3'}, kRegionTool, CRegionEditMode::kAction},
      {"region 3, 1", CLevelEditor::kRegion, false, {'3', '1'}, kRegionTool, CRegionEditMode::kEdit},
      {"land palettes 1, 4", CLevelEditor::kLand, false, {'1', '4'}, kLandPalette, 3},
      {"land palettes 4, 1", CLevelEditor::kLand, false, {'4', '1'}, kLandPalette, 0},
      {"land palettes 3, 2, 4, 2", CLevelEditor::kLand, false, {'3', '2', '4', '2'}, kLandPalette, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e.selectedMode = e.ModeAt(c.mode);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(e.enteredMode, e.ModeAt(c.mode));
    if (c.dialog) {
      ASSERT_NE(OpenNewLevel(), nullptr);
    }
    KeyFrame(keys);
    for (int key : c.struck) keys.Tap(key);
    KeyFrame(keys);
    KeyFrame(keys);
    EXPECT_EQ(picked(c.group), c.picks);
    if (!c.dialog) continue;
    keys.Tap(KEY_ESCAPE);
    KeyFrame(keys);
    KeyFrame(keys);
    ASSERT_EQ(e.requests, 0);
    EXPECT_EQ(e.enteredMode, e.ModeAt(c.picks));
  }
}

}  // namespace
