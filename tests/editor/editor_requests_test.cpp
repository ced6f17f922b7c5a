// The editor's requests end to end on the mode stack: the Save? question after New, Open and Quit, the
// new-level dialog with its name check and sizes, opening a level (also one that cannot be read), the
// level information, the ambient light and the obstacle properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_dialogs.h"
#include "editor/obstacle_properties_dialog.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "objects/region.h"
#include "platform/keys.h"
#include "platform/readable_text.h"
#include "platform/texture.h"
#include "terrain/terrain_maps.h"
#include "tests/editor/editor_fixture.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/key_strokes.h"
#include "world/class_guids.h"
#include "world/resource_catalogue.h"

namespace {

using editortest::EditorTest;

class RequestTest : public EditorTest {
 protected:
  // A small obstacle type to name in the properties dialog.
  CObstacleDesc* PostType() const {
    Write("Data/obstacles/post.jas", "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n");
    CObstacleDesc::Require("post");
    CObstacleDesc::LoadPending();
    return CObstacleDesc::Find("post");
  }
  void SetUp() override {
    EditorTest::SetUp();
    worldtest::fs::create_directories(root_ / "Data" / "regions");
    SetGlobalString("path_region", "Data/regions/");
    CModelDesc::ResetRegistry();
    Write("Data/models/box.dam", damtest::Write(objtest::BoxModel(0.5f)));
    Reopen();
  }
  // The editor afresh, with the boxes of its start-up (icons this test does not make) forgotten.
  void Reopen() {
    OpenEditor();
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    ::unsetenv("MORVANE_OPEN_FILE");
    EditorTest::TearDown();
    CModelDesc::ResetRegistry();
  }
  // Raises the request bits and runs the frame in which the first dialog is made.
  void Request(int bits) {
    Editor().requests |= bits;
    ASSERT_TRUE(Frame());
  }
  // Answers the dialog in the slot and runs the frame that carries the answer out.
  template <class Dialog>
  void Answer(Dialog* dialog, int answer) {
    ASSERT_NE(dialog, nullptr);
    dialog->result = answer;
    ASSERT_TRUE(Frame());
  }
  // The level in the world, header and body, as a level file holds it.
  std::string LevelBytes() {
    std::ostringstream out;
    EXPECT_TRUE(EditWorld().WriteLevelFile(out));
    return std::move(out).str();
  }
  bool LevelFileExists(const std::string& name) const {
    return worldtest::fs::exists(root_ / "Data" / "levels" / (name + ".lvl"));
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedMsgBox& box : msgbox::Recorded()) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }
  // Types the name and the sizes into the open New Level dialog and presses OK.
  void FillNewLevel(const char* name, const char* width = "20", const char* height = "20") {
    CNewLevelDialog* d = Editor().newLevelDialog;
    ASSERT_NE(d, nullptr);
    d->nameField.SetText(name);
    d->widthField.SetText(width);
    d->heightField.SetText(height);
    Answer(d, kDialogOk);
  }
};

// Save? after each of the three commands, with each of the three answers.
TEST_F(RequestTest, TheSaveQuestionComesFirstAndItsAnswerDecidesWhatFollows) {
  struct Case {
    const char* command;
    int bits;
    bool quit;
    int answer;
  };
  const Case cases[] = {
      {"new", CLevelEditor::kRequestNewLevel, false, kDialogYes},
      {"new", CLevelEditor::kRequestNewLevel, false, kDialogNo},
      {"new", CLevelEditor::kRequestNewLevel, false, kDialogCancel},
      {"open", CLevelEditor::kRequestOpen, false, kDialogYes},
      {"open", CLevelEditor::kRequestOpen, false, kDialogNo},
      {"open", CLevelEditor::kRequestOpen, false, kDialogCancel},
      {"quit", 0, true, kDialogYes},
      {"quit", 0, true, kDialogNo},
      {"quit", 0, true, kDialogCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " answered " << c.answer);
    Reopen();
    worldtest::fs::remove(root_ / "Data" / "levels" / "default.lvl");
    Editor().saved = false;
    Editor().quitRequested = c.quit;
    Request(CLevelEditor::kRequestSavePrompt | c.bits);
    ASSERT_NE(Editor().savePrompt, nullptr);
    // While the question is open nothing else is made, and the quit waits.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Editor().newLevelDialog, nullptr);
    EXPECT_EQ(Editor().openPanel, nullptr);
    EXPECT_EQ(manager_->Top(), Mode());
    Answer(Editor().savePrompt, c.answer);
    EXPECT_EQ(Editor().savePrompt, nullptr);
    EXPECT_EQ(LevelFileExists("default"), c.answer == kDialogYes);
    if (c.answer == kDialogCancel) {
      EXPECT_EQ(Editor().requests, 0);
      EXPECT_FALSE(Editor().quitRequested);
      ASSERT_TRUE(Frame());
      EXPECT_EQ(Editor().newLevelDialog, nullptr);
      EXPECT_EQ(Editor().openPanel, nullptr);
      EXPECT_EQ(manager_->Top(), Mode());
      continue;
    }
    if (c.quit) {
      // The quit is served by the next mode update.
      ASSERT_TRUE(Frame());
      EXPECT_NE(manager_->Top(), Mode());
      manager_.reset();
      continue;
    }
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Editor().newLevelDialog != nullptr, c.bits == CLevelEditor::kRequestNewLevel);
    EXPECT_EQ(Editor().openPanel != nullptr, c.bits == CLevelEditor::kRequestOpen);
  }
}

// Yes to Save? before quit, Ctrl+N and Ctrl+O, with a save that cannot be written (a folder where the
// level's file would go, or a file where its folder would be; both stop root as well): the level and its
// edits stay in the editor, unsaved, with nothing pending, nothing is left half-written in the folder, and
// the next quit asks again.
TEST_F(RequestTest, AFailedSaveBeforeQuitNewOrOpenKeepsTheLevelAndItsEdits) {
  enum class Command { kQuit, kNew, kOpen };
  enum class Block { kFolderAtTheFile, kFileAtTheFolder };
  struct Case {
    const char* what;
    Command command;
    Block block;
  };
  const Case cases[] = {
      {"quit, file path a folder", Command::kQuit, Block::kFolderAtTheFile},
      {"quit, level folder a file", Command::kQuit, Block::kFileAtTheFolder},
      {"Ctrl+N, file path a folder", Command::kNew, Block::kFolderAtTheFile},
      {"Ctrl+N, level folder a file", Command::kNew, Block::kFileAtTheFolder},
      {"Ctrl+O, file path a folder", Command::kOpen, Block::kFolderAtTheFile},
      {"Ctrl+O, level folder a file", Command::kOpen, Block::kFileAtTheFolder},
  };
  const auto listing = [](const worldtest::fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : worldtest::fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    worldtest::fs::remove_all(Path("Data/levels/default.lvl"));
    if (c.block == Block::kFolderAtTheFile) {
      worldtest::fs::create_directories(Path("Data/levels/default.lvl"));
    } else {
      Write("Data/blocked", "a file");
      SetGlobalString("path_level", "Data/blocked/");
    }
    const std::vector<std::string> levelsBefore = listing(Path("Data/levels"));
    CLevelEditor& e = Editor();
    e.Snapshot();
    ASSERT_TRUE(EditWorld().AddSpawn(12, 13));
    ASSERT_FALSE(e.saved);
    switch (c.command) {
      case Command::kQuit:
        Click(780, 580);
        break;
      case Command::kNew:
        Tap('N', KEY_CONTROL);
        break;
      case Command::kOpen:
        Tap('O', KEY_CONTROL);
        break;
    }
    ASSERT_TRUE(Frame());
    ASSERT_NE(e.savePrompt, nullptr);
    msgbox::ClearRecorded();
    Answer(e.savePrompt, kDialogYes);
    ASSERT_FALSE(msgbox::Recorded().empty());
    EXPECT_EQ(msgbox::Recorded().back().text.rfind("Could Not Create: ", 0), 0u) << msgbox::Recorded().back().text;
    // Nothing follows the failed save: no dialog, no request, no quit, in this frame or the next.
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(e.savePrompt, nullptr);
      EXPECT_EQ(e.newLevelDialog, nullptr);
      EXPECT_EQ(e.openPanel, nullptr);
      EXPECT_EQ(e.requests, 0);
      EXPECT_FALSE(e.quitRequested);
      ASSERT_EQ(manager_->Top(), Mode());
      ASSERT_TRUE(Frame());
    }
    EXPECT_FALSE(e.saved);
    EXPECT_EQ(EditWorld().levelName, "default");
    EXPECT_EQ(EditWorld().GetSpawns(), (std::vector<CSpawnPoint>{{12, 13}}));
    EXPECT_EQ(listing(Path("Data/levels")), levelsBefore);
    if (c.block == Block::kFolderAtTheFile) {
      EXPECT_TRUE(worldtest::fs::is_empty(Path("Data/levels/default.lvl")));
    }
    // The edit is still an undo step, and a later quit asks again.
    Click(780, 580);
    EXPECT_TRUE(e.quitRequested);
    EXPECT_EQ(e.requests, CLevelEditor::kRequestSavePrompt);
    ASSERT_TRUE(Frame());
    EXPECT_NE(e.savePrompt, nullptr);
    EXPECT_EQ(manager_->Top(), Mode());
    ASSERT_TRUE(e.Undo());
    EXPECT_TRUE(EditWorld().GetSpawns().empty());
    SetGlobalString("path_level", "Data/levels/");
    worldtest::fs::remove_all(Path("Data/levels/default.lvl"));
    worldtest::fs::remove(Path("Data/blocked"));
  }
}

// What a person can do in the editor besides answering a dialog: each Ctrl shortcut, and a click on each
// button of the toolbar (the quit button among them).
struct Command {
  const char* name;
  int ctrlKey;  // the shortcut's letter; 0 for a click
  int x = 0, y = 0;
};
const Command kCommands[] = {
    {"Ctrl+N", 'N'},          {"Ctrl+O", 'O'},         {"Ctrl+S", 'S'},         {"Ctrl+Z", 'Z'},
    {"Ctrl+R", 'R'},          {"Ctrl+I", 'I'},         {"Ctrl+T", 'T'},         {"new", 0, 20, 20},
    {"open", 0, 60, 20},      {"save", 0, 100, 20},    {"undo", 0, 140, 20},    {"redo", 0, 180, 20},
    {"zoom in", 0, 220, 20},  {"zoom out", 0, 260, 20}, {"info", 0, 300, 20},   {"ortho", 0, 20, 340},
    {"test", 0, 20, 400},     {"testserv", 0, 20, 440}, {"testcli", 0, 20, 480}, {"quit", 0, 780, 580},
};

// A level with unsaved edits, its file on disk, and an undo history with a step to undo and one to redo;
// then each of the editor's dialogs raised in turn and every command given while it waits. The dialog
// stays, nothing happens, and Escape (its Cancel) leaves the level, its history and its file as they were.
class WaitingDialogTest : public RequestTest {
 protected:
  struct Kept {
    std::string body;
    std::vector<std::string> history;
    int cursor = 0;
    bool operator==(const Kept&) const = default;
  };
  Kept Now() const {
    Kept kept;
    std::ostringstream out;
    EXPECT_TRUE(EditWorld().WriteLevelBody(out));
    kept.body = out.str();
    for (const CLevelSnapshot& entry : Editor().snapshots) kept.history.push_back(entry.Bytes());
    kept.cursor = Editor().snapshotCursor;
    return kept;
  }
  // The editor afresh with its level saved, then edited twice and one edit undone.
  void Edit() {
    Reopen();
    CLevelEditor& e = Editor();
    ASSERT_TRUE(e.Save());
    fileBefore_ = Read("Data/levels/default.lvl");
    e.Snapshot();
    ASSERT_TRUE(EditWorld().AddSpawn(12, 13));
    e.Snapshot();
    ASSERT_TRUE(EditWorld().AddSpawn(20, 21));
    ASSERT_TRUE(e.Undo());
    ASSERT_FALSE(e.saved);
    kept_ = Now();
  }
  void Give(const Command& c) {
    if (c.ctrlKey != 0)
      Tap(c.ctrlKey, KEY_CONTROL);
    else
      Click(c.x, c.y);
  }
  // The dialog in the slot is made by the frames that follow, at most a few.
  template <class Dialog>
  Dialog* WaitFor(Dialog* const& slot) {
    for (int frame = 0; frame < 3 && slot == nullptr; ++frame) EXPECT_TRUE(Frame());
    return slot;
  }
  // Nothing open, nothing pending, the level, its history and its file as they were, and nothing that only
  // looks changed either.
  void ExpectAllAsBefore() {
    CLevelEditor& e = Editor();
    for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(Frame());
    EXPECT_EQ(e.savePrompt, nullptr);
    EXPECT_EQ(e.newLevelDialog, nullptr);
    EXPECT_EQ(e.openPanel, nullptr);
    EXPECT_EQ(e.levelInfoDialog, nullptr);
    EXPECT_EQ(e.ambientDialog, nullptr);
    EXPECT_EQ(e.requests, 0);
    EXPECT_FALSE(e.quitRequested);
    ASSERT_EQ(manager_->Top(), Mode());
    EXPECT_EQ(e.testPlayState, 0);
    EXPECT_FALSE(e.saved);
    EXPECT_TRUE(Now() == kept_);
    EXPECT_EQ(EditWorld().GetSpawns(), (std::vector<CSpawnPoint>{{12, 13}}));
    EXPECT_EQ(Read("Data/levels/default.lvl"), fileBefore_);
    EXPECT_FLOAT_EQ(e.zoom, 1.0f);
    EXPECT_FALSE(e.orthoToggle.on);
    EXPECT_FALSE(e.testServToggle.on);
    EXPECT_FALSE(e.testCliToggle.on);
  }

  std::string fileBefore_;
  Kept kept_;
};

// Save? after New, Open (each by its shortcut and by its button) and Quit, and every other command given
// while it waits: the question stays until it is answered, Cancel keeps the level with its edits and its
// undo history, and the file is written only by Yes, after which the command the question came with goes on.
TEST_F(WaitingDialogTest, TheSaveQuestionHoldsAgainstEveryOtherCommandUntilItIsAnswered) {
  enum class Then { kNewLevel, kOpenList, kQuit };
  struct Asker {
    Command command;
    Then then;
  };
  const Asker askers[] = {
      {{"Ctrl+N", 'N'}, Then::kNewLevel},  {{"new", 0, 20, 20}, Then::kNewLevel}, {{"Ctrl+O", 'O'}, Then::kOpenList},
      {{"open", 0, 60, 20}, Then::kOpenList}, {{"quit", 0, 780, 580}, Then::kQuit},
  };
  for (const Asker& asker : askers) {
    for (const Command& other : kCommands) {
      SCOPED_TRACE(testing::Message() << "Save? after " << asker.command.name << ", then " << other.name);
      ASSERT_NO_FATAL_FAILURE(Edit());
      CLevelEditor& e = Editor();
      Give(asker.command);
      CSavePromptDialog* const question = WaitFor(e.savePrompt);
      ASSERT_NE(question, nullptr);
      Give(other);
      for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(Frame());
      EXPECT_EQ(e.savePrompt, question);
      EXPECT_TRUE(e.Contains(question));
      EXPECT_EQ(question->result, 0);
      EXPECT_EQ(e.newLevelDialog, nullptr);
      EXPECT_EQ(e.openPanel, nullptr);
      EXPECT_EQ(e.levelInfoDialog, nullptr);
      ASSERT_EQ(manager_->Top(), Mode());
      EXPECT_EQ(Read("Data/levels/default.lvl"), fileBefore_);
      Tap(KEY_ESCAPE);
      ASSERT_NO_FATAL_FAILURE(ExpectAllAsBefore());

      // Asked again, Yes saves the level as edited, and only then what was asked for goes on.
      Give(asker.command);
      ASSERT_NE(WaitFor(e.savePrompt), nullptr);
      EXPECT_EQ(Read("Data/levels/default.lvl"), fileBefore_);
      Tap('Y');
      EXPECT_NE(Read("Data/levels/default.lvl"), fileBefore_);
      switch (asker.then) {
        case Then::kNewLevel:
          EXPECT_NE(WaitFor(e.newLevelDialog), nullptr);
          break;
        case Then::kOpenList:
          EXPECT_NE(WaitFor(e.openPanel), nullptr);
          break;
        case Then::kQuit:
          // The mode update of the next frame pops the editor.
          ASSERT_TRUE(Frame());
          EXPECT_NE(manager_->Top(), Mode());
          manager_.reset();
          break;
      }
    }
  }
  EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts().front();
}

// The other dialogs of the editor hold in the same way: New Level (its name field holding the keyboard) and
// the level list, each after No to Save?, Level Info and the ambient light.
TEST_F(WaitingDialogTest, EveryOtherDialogOfTheEditorHoldsAgainstEveryOtherCommand) {
  enum class Which { kNewLevel, kOpenList, kLevelInfo, kAmbient };
  const Which dialogs[] = {Which::kNewLevel, Which::kOpenList, Which::kLevelInfo, Which::kAmbient};
  for (Which which : dialogs) {
    for (const Command& other : kCommands) {
      SCOPED_TRACE(testing::Message() << "dialog " << static_cast<int>(which) << ", then " << other.name);
      ASSERT_NO_FATAL_FAILURE(Edit());
      CLevelEditor& e = Editor();
      const auto open = [&]() -> CGuiElement* {
        switch (which) {
          case Which::kNewLevel:
            Tap('N', KEY_CONTROL);
            if (WaitFor(e.savePrompt) == nullptr) return nullptr;
            Tap('N');
            return WaitFor(e.newLevelDialog);
          case Which::kOpenList:
            Tap('O', KEY_CONTROL);
            if (WaitFor(e.savePrompt) == nullptr) return nullptr;
            Tap('N');
            return WaitFor(e.openPanel);
          case Which::kLevelInfo:
            Tap('I', KEY_CONTROL);
            return WaitFor(e.levelInfoDialog);
          case Which::kAmbient:
            e.requests |= CLevelEditor::kRequestAmbientLight;
            return WaitFor(e.ambientDialog);
        }
        return nullptr;
      };
      CGuiElement* const dialog = open();
      ASSERT_NE(dialog, nullptr);
      // The name field of New Level has the keyboard: a shortcut types nothing into it.
      if (which == Which::kNewLevel) {
        CTextField& name = e.newLevelDialog->nameField;
        Click(static_cast<int>(name.ToScreenX(5)), static_cast<int>(name.ToScreenY(5)));
        ASSERT_TRUE(name.IsFocused());
      }
      const int requests = e.requests;
      Give(other);
      for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(Frame());
      EXPECT_TRUE(e.Contains(dialog));
      if (which == Which::kNewLevel) {
        EXPECT_STREQ(e.newLevelDialog->nameField.GetText(), "");
      }
      EXPECT_EQ(e.requests, requests);
      EXPECT_EQ(e.savePrompt, nullptr);
      EXPECT_EQ(e.testPlayState, 0);
      ASSERT_EQ(manager_->Top(), Mode());
      Tap(KEY_ESCAPE);
      ASSERT_NO_FATAL_FAILURE(ExpectAllAsBefore());
    }
  }
  EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts().front();
}

TEST_F(RequestTest, ANameWithADotIsRefusedAndTheDialogKeepsIt) {
  Request(CLevelEditor::kRequestNewLevel);
  FillNewLevel("a.b");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Input Error: Invalid Name"});
  EXPECT_EQ(msgbox::Recorded().at(0).icon, MsgIcon::Error);
  ASSERT_NE(Editor().newLevelDialog, nullptr);
  EXPECT_STREQ(Editor().newLevelDialog->levelName, "a.b");
  EXPECT_EQ(Editor().newLevelDialog->result, 0);
  EXPECT_EQ(EditWorld().levelName, "default");
  EXPECT_NE(Editor().requests & CLevelEditor::kRequestNewLevel, 0);
}

// Ctrl+N and a name typed through the window's messages, the keyboard polled once a frame: each capital
// stays one however the frames split Shift from its letter, and the level is made under the name typed.
TEST_F(RequestTest, ANameTypedIntoTheNewLevelDialogKeepsItsCapitals) {
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  auto frame = [this] {
    Keyboard().Poll(0.02f);
    ASSERT_TRUE(Frame());
  };
  Editor().saved = true;
  const auto ctrlN = {StrokeDown(KEY_LCONTROL), StrokeDown('N'), StrokeUp('N'), StrokeUp(KEY_LCONTROL)};
  ASSERT_TRUE(keys.Play(ctrlN, frame));
  frame();  // the request the keys made is served by the next frame
  CNewLevelDialog* d = Editor().newLevelDialog;
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->nameField.GetText(), "");
  Click(static_cast<int>(d->nameField.ToScreenX(5)), static_cast<int>(d->nameField.ToScreenY(5)));
  ASSERT_TRUE(d->nameField.IsFocused());

  using namespace strokes;
  const Case cases[] = {
      {"all between two frames",
       {Down(kShift), Down('L'), Up('L'), Up(kShift), Down('O'), Up('O'), Down('N'), Up('N'), Down('G'), Up('G')}},
      {"Shift polled a frame before its letter",
       {Down(kShift), kFramePoll, Down('L'), Up('L'), Up(kShift), Down('O'), Up('O'), Down('N'), Up('N'),
        Down('G'), Up('G')}},
      {"Shift let go in the frame after its letter",
       {Down(kShift), Down('L'), kFramePoll, Up(kShift), Up('L'), Down('O'), Up('O'), kFramePoll, Down('N'),
        Up('N'), Down('G'), Up('G')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d->nameField.SetText("");
    EXPECT_TRUE(keys.Play(c.strokes, frame));
    EXPECT_STREQ(d->nameField.GetText(), "Long");
    EXPECT_STREQ(d->levelName, "Long");
  }
  Answer(d, kDialogOk);
  EXPECT_EQ(Editor().newLevelDialog, nullptr);
  EXPECT_EQ(EditWorld().levelName, "Long");
  EXPECT_TRUE(LevelFileExists("Long"));
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(RequestTest, ANewLevelIsMadeAtItsClampedSizeAndSavedAtOnce) {
  const struct {
    const char* width;
    const char* height;
    int columns, rows;
  } cases[] = {{"5", "5000", 20, 1000}, {"64", "20", 64, 20}};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string name = "made" + std::to_string(i++);
    Editor().Snapshot();
    Request(CLevelEditor::kRequestNewLevel);
    FillNewLevel(name.c_str(), c.width, c.height);
    EXPECT_EQ(Editor().newLevelDialog, nullptr);
    EXPECT_EQ(Editor().requests, 0);
    EXPECT_EQ(EditWorld().levelName, name);
    EXPECT_EQ(EditWorld().GetTerrain().GetCols(), c.columns);
    EXPECT_EQ(EditWorld().GetTerrain().GetRows(), c.rows);
    EXPECT_TRUE(LevelFileExists(name));
    EXPECT_TRUE(Editor().saved);
    EXPECT_FALSE(Editor().Undo());
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(RequestTest, ANewLevelOverAnExistingFileAsksFirstAndNoKeepsTheDialog) {
  const std::string before = Read("Data/levels/other.lvl");
  Request(CLevelEditor::kRequestNewLevel);
  msgbox::PresetAnswers({MsgAnswer::No});
  FillNewLevel("other", "30", "30");
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(msgbox::Recorded()[0].answer, MsgAnswer::No);
  ASSERT_NE(Editor().newLevelDialog, nullptr);
  EXPECT_STREQ(Editor().newLevelDialog->levelName, "other");
  EXPECT_EQ(Read("Data/levels/other.lvl"), before);
  EXPECT_EQ(EditWorld().levelName, "default");

  msgbox::PresetAnswers({MsgAnswer::Yes});
  Answer(Editor().newLevelDialog, kDialogOk);
  EXPECT_EQ(Editor().newLevelDialog, nullptr);
  EXPECT_EQ(EditWorld().levelName, "other");
  EXPECT_EQ(EditWorld().GetTerrain().GetCols(), 30);
  EXPECT_NE(Read("Data/levels/other.lvl"), before);
}

TEST_F(RequestTest, OpenNeedsAChosenRowAndDropsRegionsOfTwoPoints) {
  // A level with a region of three points and one of two.
  EditWorld().NewLevel("regions", 32, 32);
  for (int points : {3, 2}) {
    auto* region = dynamic_cast<CRegion*>(EditWorld().CreateObject(kRegionClassGuid));
    ASSERT_NE(region, nullptr);
    for (int k = 0; k < points; ++k) region->InsertVertexOnEdge(4.0f + 4.0f * k, 4.0f + 3.0f * (k % 2), 0.5f);
  }
  ASSERT_TRUE(EditWorld().SaveLevel(""));
  EditWorld().NewLevel("default", 80, 80);
  Editor().Snapshot();

  Request(CLevelEditor::kRequestOpen);
  CLevelOpenPanel* panel = Editor().openPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->showExtensions);
  // Open without a row: the panel stays.
  panel->openButton.clicked = true;
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Editor().openPanel, panel);
  EXPECT_FALSE(panel->openButton.clicked);
  int row = -1;
  for (int r = 0; r < panel->list.GetRowCount(); ++r)
    if (panel->list.GetCell(0, r) == "regions") row = r;
  ASSERT_GE(row, 0);
  panel->list.selectedRow = row;
  panel->openButton.clicked = true;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Editor().openPanel, nullptr);
  EXPECT_EQ(EditWorld().levelName, "regions");
  int regions = 0;
  for (int i = 0; i < EditWorld().GetLevelObjectCount(); ++i)
    if (auto* region = dynamic_cast<CRegion*>(EditWorld().GetLevelObject(i))) {
      ++regions;
      EXPECT_GE(region->vertices.size(), 3u);
    }
  EXPECT_EQ(regions, 1);
  EXPECT_TRUE(Editor().saved);
  EXPECT_FALSE(Editor().Undo());
}

// Level files put into the folder by hand, whose names hold bytes the font cannot draw: the list shows
// each byte as an escape, so no two names look alike, and the row chosen opens its own file, however the
// list was sorted. A name no level may have is refused with a box, and the list stays for another choice.
TEST_F(RequestTest, TheLevelListShowsNamesOfBytesThatAreNoTextAsEscapesAndOpensTheFileChosen) {
  const struct {
    std::string name;
    std::string shown;
    int columns;  // 0: refused
  } cases[] = {
      {"caf", "caf", 24},
      {"caf\xE9", "caf\\xE9", 28},
      {"caf\xC3\xA9", "caf\\xC3\\xA9", 32},
      {"caf ", "caf\\x20", 36},
      {"back\\slash", "back\\x5Cslash", 0},
      {std::string("ctl\x01"), "ctl\\x01", 0},
  };
  for (const auto& c : cases) {
    EditWorld().NewLevel("made", c.columns > 0 ? c.columns : 20, 20);
    std::ostringstream file;
    ASSERT_TRUE(EditWorld().WriteLevelFile(file));
    Write("Data/levels/" + c.name + ".lvl", file.str());
  }
  EditWorld().NewLevel("mine", 30, 20);
  Editor().ClearHistory();
  Editor().saved = true;
  for (const bool sorted : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.shown + (sorted ? " sorted" : ""));
      msgbox::ClearRecorded();
      Request(CLevelEditor::kRequestOpen);
      CLevelOpenPanel* panel = Editor().openPanel;
      ASSERT_NE(panel, nullptr);
      if (sorted) panel->list.SortRowsByColumn(0, true);
      int row = -1;
      for (int r = 0; r < panel->list.GetRowCount(); ++r)
        if (panel->list.GetCell(0, r) == c.shown) row = r;
      ASSERT_GE(row, 0) << "no row shows it";
      panel->list.selectedRow = row;
      EXPECT_EQ(panel->GetSelectedName(), c.name);
      panel->openButton.clicked = true;
      ASSERT_TRUE(Frame());
      if (c.columns > 0) {
        EXPECT_EQ(Editor().openPanel, nullptr);
        EXPECT_EQ(EditWorld().levelName, c.name);
        EXPECT_EQ(EditWorld().GetTerrain().GetCols(), c.columns);
        EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts().front();
        continue;
      }
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{"LevelIO Error: The level " + ReadableText(c.name) +
                                                     " cannot be opened: its file's name holds a character no level "
                                                     "name may hold."});
      // The list stays, answering: Cancel closes it with the level as it was.
      ASSERT_EQ(Editor().openPanel, panel);
      EXPECT_FALSE(panel->openButton.clicked);
      panel->cancelButton.clicked = true;
      ASSERT_TRUE(Frame());
      EXPECT_EQ(Editor().openPanel, nullptr);
      EXPECT_EQ(Editor().requests, 0);
    }
  }
}

TEST_F(RequestTest, ALevelThatCannotBeReadLeavesTheLevelBeingEditedAsItWas) {
  const std::string whole = Read("Data/levels/other.lvl");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"cut short in its body", whole.substr(0, whole.size() - 40)}, {"cut short in its header", "\4\0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Data/levels/broken.lvl", c.bytes);
    // The level being edited, with an edit not saved yet.
    EditWorld().NewLevel("mine", 30, 20);
    Editor().ClearHistory();
    Editor().Snapshot();
    EditWorld().AddSpawn(5, 6);
    const std::string before = LevelBytes();
    const bool defaultFileBefore = LevelFileExists("default");
    msgbox::ClearRecorded();

    Request(CLevelEditor::kRequestOpen);
    CLevelOpenPanel* panel = Editor().openPanel;
    ASSERT_NE(panel, nullptr);
    for (int r = 0; r < panel->list.GetRowCount(); ++r)
      if (panel->list.GetCell(0, r) == "broken") panel->list.selectedRow = r;
    panel->openButton.clicked = true;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Editor().openPanel, nullptr);
    ASSERT_FALSE(msgbox::Recorded().empty());
    EXPECT_EQ(msgbox::Recorded().back().caption, "LevelIO Error");

    EXPECT_EQ(EditWorld().levelName, "mine");
    EXPECT_TRUE(LevelBytes() == before) << "the level being edited changed";
    EXPECT_EQ(CActionWorld::Current.Get(), &EditWorld());
    EXPECT_FALSE(Editor().saved);
    // Saving writes the level being edited, never the level that failed nor a default one.
    EXPECT_TRUE(Editor().Save());
    EXPECT_TRUE(LevelFileExists("mine"));
    EXPECT_TRUE(Read("Data/levels/broken.lvl") == c.bytes);
    EXPECT_EQ(LevelFileExists("default"), defaultFileBefore);
    // Its history is still there: the edit undoes.
    ASSERT_TRUE(Editor().Undo());
    EXPECT_TRUE(EditWorld().GetSpawns().empty());
  }
}

TEST_F(RequestTest, LevelInfoStoresThePlayersInOrderAndRecordsAnUndoStep) {
  const struct {
    const char* min;
    const char* max;
    int storedMin, storedMax;
  } cases[] = {{"8", "4", 4, 4}, {"3", "6", 3, 6}, {"1", "5", 2, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << "/" << c.max);
    Editor().saved = true;
    Request(CLevelEditor::kRequestLevelInfo);
    CLevelInfoDialog* d = Editor().levelInfoDialog;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->minPlayers, EditWorld().minPlayers);
    d->minField.SetText(c.min);
    d->maxField.SetText(c.max);
    Answer(d, kDialogOk);
    EXPECT_EQ(Editor().levelInfoDialog, nullptr);
    EXPECT_EQ(EditWorld().minPlayers, c.storedMin);
    EXPECT_EQ(EditWorld().maxPlayers, c.storedMax);
    EXPECT_FALSE(Editor().saved);
  }
  // Cancel changes nothing and records nothing.
  Editor().saved = true;
  Request(CLevelEditor::kRequestLevelInfo);
  Editor().levelInfoDialog->minField.SetText("9");
  Answer(Editor().levelInfoDialog, kDialogCancel);
  EXPECT_EQ(EditWorld().minPlayers, 2);
  EXPECT_TRUE(Editor().saved);
}

TEST_F(RequestTest, LevelInfoShowsTheWaterTextureBelowItsFolderAndSetsTheScript) {
  Request(CLevelEditor::kRequestLevelInfo);
  EXPECT_EQ(Editor().levelInfoDialog->waterTextureName, "water_ripple.tga");
  EXPECT_STREQ(Editor().levelInfoDialog->scriptButton.GetCaption(), "...");
  // A cancelled On Load dialog empties the script.
  EditWorld().levelScriptName = "intro";
  Editor().levelInfoDialog->SetScriptName("intro");
  ::unsetenv("MORVANE_OPEN_FILE");
  Editor().levelInfoDialog->scriptButton.OnClick();
  EXPECT_STREQ(Editor().levelInfoDialog->scriptButton.GetCaption(), "...");
  Answer(Editor().levelInfoDialog, kDialogOk);
  EXPECT_EQ(EditWorld().levelScriptName, "");
}

// A script or texture whose file name holds bytes the font cannot draw: its button shows them as escapes,
// and the level takes the name itself.
TEST_F(RequestTest, LevelInfoShowsANameOfBytesThatAreNoTextAsEscapesAndTakesTheNameItself) {
  Request(CLevelEditor::kRequestLevelInfo);
  CLevelInfoDialog* d = Editor().levelInfoDialog;
  ASSERT_NE(d, nullptr);
  d->SetScriptName("dawn\xE9");
  EXPECT_STREQ(d->scriptButton.GetCaption(), "dawn\\xE9");
  d->SetWaterTextureName("ripple\xC3\xA9.tga");
  EXPECT_STREQ(d->waterButton.GetCaption(), "ripple\\xC3\\xA9.tga");
  EXPECT_EQ(d->waterTextureName, "ripple\xC3\xA9.tga");
  d->SetWaterTextureName("water_ripple.tga");
  Answer(d, kDialogOk);
  EXPECT_EQ(EditWorld().levelScriptName, "dawn\xE9");
}

// The name shown lies below the texture folder only where the texture does: none shows "", and a texture
// from elsewhere (here with a name shorter than the folder) shows its whole name. OK on a name that does
// not load leaves the water as it was.
TEST_F(RequestTest, LevelInfoNamesTheWaterTextureBelowItsFolderOnlyWhereItLiesThere) {
  WriteTexture("../w.tga");
  CTerrainMaps& terrain = EditWorld().GetTerrain();
  const struct {
    CTexture* texture;
    const char* shown;
  } cases[] = {{nullptr, ""},
               {GetTexture("Data/textures/water_ripple.tga"), "water_ripple.tga"},
               {GetTexture("Data/w.tga"), "Data/w.tga"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    terrain.SetWaterRippleTexture(c.texture);
    Request(CLevelEditor::kRequestLevelInfo);
    ASSERT_NE(Editor().levelInfoDialog, nullptr);
    EXPECT_EQ(Editor().levelInfoDialog->waterTextureName, c.shown);
    EXPECT_STREQ(Editor().levelInfoDialog->waterButton.GetCaption(), c.shown);
    Answer(Editor().levelInfoDialog, kDialogOk);
    EXPECT_EQ(terrain.GetWaterRippleTexture(), c.texture);
  }
  ReleaseTexture("Data/w.tga");
}

// The water texture chosen in Level Info reaches the terrain and, saved, the level file; Cancel leaves it.
TEST_F(RequestTest, TheChosenWaterTextureIsSavedWithTheLevelAndCancelLeavesIt) {
  // On disk before the editor starts, so the resource catalogue lists them.
  for (const char* name : {"lake.tga", "pond.tga"}) WriteTexture(name);
  ResetResourceCatalogueForTests();
  Reopen();
  const auto choose = [&](const char* file, int answer) {
    Request(CLevelEditor::kRequestLevelInfo);
    CLevelInfoDialog* d = Editor().levelInfoDialog;
    ASSERT_NE(d, nullptr);
    ::setenv("MORVANE_OPEN_FILE", Path(std::string("Data/textures/") + file).string().c_str(), 1);
    d->waterButton.OnClick();
    EXPECT_EQ(d->waterTextureName, file);
    Answer(d, answer);
    EXPECT_EQ(Editor().levelInfoDialog, nullptr);
  };
  const auto waterOf = [](CActionWorld& world) { return TerrainTextureName(world.GetTerrain().GetWaterRippleTexture()); };
  choose("lake.tga", kDialogOk);
  EXPECT_EQ(waterOf(EditWorld()), "lake.tga");
  choose("pond.tga", kDialogCancel);
  EXPECT_EQ(waterOf(EditWorld()), "lake.tga");
  Tap('S', KEY_CONTROL);
  EXPECT_TRUE(Editor().saved);
  {
    CActionWorld fresh(nullptr);
    ASSERT_TRUE(fresh.LoadLevel("default", ""));
    EXPECT_EQ(waterOf(fresh), "lake.tga");
  }
  // Undo brings back the water the level had before the dialog.
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(waterOf(EditWorld()), "water_ripple.tga");
  EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts().front();
  for (const char* name : {"lake.tga", "pond.tga"}) ReleaseTexture((std::string("Data/textures/") + name).c_str());
}

TEST_F(RequestTest, AmbientOkSetsTheWorldsColourSunWeightAndSwitch) {
  EditWorld().ambientColour = CColorRGBA(0.25f, 0.5f, 0.75f, 1);
  EditWorld().sunWeight = 0.3f;
  Editor().saved = true;
  Request(CLevelEditor::kRequestAmbientLight);
  CAmbientLightDialog* d = Editor().ambientDialog;
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->ambientEnabled);
  EXPECT_DOUBLE_EQ(d->sunInfluence, 0.3f);
  CColorRGBA shown;
  shown.FromHSL(d->ambientColor);
  EXPECT_NEAR(shown.b, 0.75f, 1e-5);
  d->ambientEnabled = false;
  d->sunInfluence = 0.8;
  Answer(d, kDialogOk);
  EXPECT_EQ(Editor().ambientDialog, nullptr);
  EXPECT_FALSE(EditWorld().GetScene().GetLightManager().IsAmbientEnabled());
  EXPECT_FLOAT_EQ(EditWorld().sunWeight, 0.8f);
  EXPECT_FLOAT_EQ(EditWorld().ambientColour.a, 0.8f);
  EXPECT_NEAR(EditWorld().ambientColour.g, 0.5f, 1e-5);
  EXPECT_FALSE(Editor().saved);
  EXPECT_TRUE(Editor().Undo());
}

TEST_F(RequestTest, AnObstacleNameTypedBeforeCancelIsKept) {
  CObstacleDesc* post = PostType();
  ASSERT_NE(post, nullptr);
  CObstacle* obstacle = EditWorld().MakeObstacle(10, 10, post->index);
  ASSERT_NE(obstacle, nullptr);
  obstacle->SetName("post_a");
  // As the obstacle mode's properties tool opens it.
  Editor().obstacleDialog = new CObstaclePropertiesDialog(obstacle);
  Editor().AddChild(Editor().obstacleDialog);
  Request(CLevelEditor::kRequestObstacleProperties);
  Editor().obstacleDialog->nameField.SetText("gate_post");
  Editor().obstacleDialog->nameField.CopyOut();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(obstacle->name, "gate_post");
  Answer(Editor().obstacleDialog, kDialogCancel);
  EXPECT_EQ(Editor().obstacleDialog, nullptr);
  EXPECT_EQ(Editor().requests, 0);
  EXPECT_EQ(obstacle->name, "gate_post");
}

// Letters typed past the obstacle name's 18 characters go into no name: either answer (both keep the name
// typed) says which were left out and keeps the dialog, with the name as it was left; the next answer is
// taken.
TEST_F(RequestTest, AnObstacleNameTypedPastItsFieldSaysWhatWasLeftOutForEitherAnswer) {
  CObstacleDesc* post = PostType();
  ASSERT_NE(post, nullptr);
  for (const int answer : {kDialogOk, kDialogCancel}) {
    SCOPED_TRACE(answer);
    CObstacle* obstacle = EditWorld().MakeObstacle(10, 10, post->index);
    ASSERT_NE(obstacle, nullptr);
    obstacle->SetName("post_a");
    // As the obstacle mode's properties tool opens it.
    Editor().OpenPropertyDialog(obstacle);
    ASSERT_TRUE(Frame());
    CObstaclePropertiesDialog* d = Editor().obstacleDialog;
    ASSERT_NE(d, nullptr);
    CTextField& field = d->nameField;
    Click(static_cast<int>(field.ToScreenX(5)), static_cast<int>(field.ToScreenY(5)));
    ASSERT_TRUE(field.IsFocused());
    Tap(KEY_END);
    for (const char key : std::string("BCDEFGHIJKLMNO")) Tap(key);
    EXPECT_EQ(obstacle->name, "post_abcdefghijklm");
    msgbox::ClearRecorded();
    Answer(d, answer);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Input Error: An obstacle name cannot hold more than 18 "
                                                   "characters, and these were left out of it: \"no\""});
    ASSERT_EQ(Editor().obstacleDialog, d);
    EXPECT_EQ(d->result, 0);
    EXPECT_EQ(obstacle->name, "post_abcdefghijklm");
    msgbox::ClearRecorded();
    Answer(d, answer);
    EXPECT_EQ(Editor().obstacleDialog, nullptr);
    EXPECT_EQ(Editor().requests, 0);
    EXPECT_EQ(obstacle->name, "post_abcdefghijklm");
    EXPECT_TRUE(msgbox::Recorded().empty());
  }
}

// A name longer than the field (given by a script) is shown by its start, and the obstacle keeps it whole
// whichever answer closes the dialog, until the name in the field is changed.
TEST_F(RequestTest, AnObstacleNameLongerThanItsFieldStaysWholeUntilItIsChanged) {
  CObstacleDesc* post = PostType();
  ASSERT_NE(post, nullptr);
  CObstacle* obstacle = EditWorld().MakeObstacle(10, 10, post->index);
  ASSERT_NE(obstacle, nullptr);
  const std::string whole = "the_gate_post_by_the_old_mill";
  const struct {
    const char* what;
    bool edited;
    int answer;
    std::string name;
  } cases[] = {
      {"OK", false, kDialogOk, whole},
      {"Cancel", false, kDialogCancel, whole},
      {"its last letter taken back, OK", true, kDialogOk, whole.substr(0, 17)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    obstacle->SetName(whole);
    // As the obstacle mode's properties tool opens it.
    Editor().OpenPropertyDialog(obstacle);
    ASSERT_TRUE(Frame());
    CObstaclePropertiesDialog* d = Editor().obstacleDialog;
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->nameField.GetText(), whole.substr(0, 18).c_str());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(obstacle->name, whole);
    if (c.edited) {
      Click(static_cast<int>(d->nameField.ToScreenX(5)), static_cast<int>(d->nameField.ToScreenY(5)));
      Tap(KEY_END);
      Tap(KEY_BACK);
    }
    Answer(d, c.answer);
    EXPECT_EQ(Editor().obstacleDialog, nullptr);
    EXPECT_EQ(obstacle->name, c.name);
  }
  EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts().front();
}

TEST_F(RequestTest, ClosingTheEditorDeletesEveryOpenDialog) {
  Request(CLevelEditor::kRequestLevelInfo | CLevelEditor::kRequestAmbientLight | CLevelEditor::kRequestNewLevel);
  EXPECT_NE(Editor().levelInfoDialog, nullptr);
  EXPECT_NE(Editor().ambientDialog, nullptr);
  EXPECT_NE(Editor().newLevelDialog, nullptr);
  manager_->EndAllModes();
  manager_.reset();
}

}  // namespace
