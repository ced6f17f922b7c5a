// The game's open-file dialog: what it lists (the filter, the order, the folders, never a place above the
// game's folder), how keys, clicks and double clicks choose, and the modal run drawn for real over the
// screen as it stood (the list, the selection, the scrolled list) and read back.
#include "gui/open_file_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "tests/gui/gui_frames.h"
#include "tests/gui/gui_gl_window.h"

namespace fs = std::filesystem;

namespace {

// A scratch game folder and a folder beside it that the game must not reach.
class OpenFileFolders {
 public:
  OpenFileFolders() {
    base_ = fs::temp_directory_path() / ("morvane_open_file_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root = base_ / "game";
    outside = base_ / "elsewhere";
    fs::create_directories(root);
    fs::create_directories(outside);
  }
  ~OpenFileFolders() {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  void Touch(const std::string& name) const {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "x";
  }
  std::string Root() const { return root.string() + "/"; }

  fs::path root, outside;

 private:
  fs::path base_;
};

std::vector<std::string> Names(const COpenFileBrowser& browser) {
  std::vector<std::string> names;
  for (const COpenFileEntry& e : browser.Entries()) names.push_back(e.isFolder ? e.name + "/" : e.name);
  return names;
}

class OpenFileBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.npc", "A.NPC", "zed.npc", "notes.txt", "old.npc.bak", ".hidden.npc", "npc",
                             "Data/characters/boar.npc", "Data/characters/elder.npc", "Data/characters/wild/wolf.npc",
                             "Sub/c.npc"})
      dirs.Touch(name);
    fs::create_directory(dirs.root / "empty");
    fs::create_directory(dirs.root / ".git");
    fs::create_directory_symlink(dirs.outside, dirs.root / "away");     // leads out of the game
    fs::create_directory_symlink(dirs.root / "Sub", dirs.root / "link");  // leads inside it
  }
  OpenFileFolders dirs;
};

TEST_F(OpenFileBrowser, ListsFoldersThenMatchingFilesInNameOrder) {
  const COpenFileBrowser npc(dirs.Root(), "", {"*.npc"});
  EXPECT_EQ(npc.Folder(), "");
  // No way up at the game's folder, no hidden entries, no folder that leads outside it; letter case aside.
  EXPECT_EQ(Names(npc), (std::vector<std::string>{"Data/", "empty/", "link/", "Sub/", "A.NPC", "b.npc", "zed.npc"}));

  const COpenFileBrowser all(dirs.Root(), "", {});
  EXPECT_EQ(Names(all), (std::vector<std::string>{"Data/", "empty/", "link/", "Sub/", "A.NPC", "b.npc", "notes.txt",
                                                  "npc", "old.npc.bak", "zed.npc"}));
  const COpenFileBrowser two(dirs.Root(), "", {"*.txt", "n?c"});
  EXPECT_EQ(Names(two), (std::vector<std::string>{"Data/", "empty/", "link/", "Sub/", "notes.txt", "npc"}));
}

TEST_F(OpenFileBrowser, PatternsMatchWithStarsAndQuestionMarksLetterCaseAside) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"boar.npc", "*.npc", true},  {"BOAR.NPC", "*.npc", true},   {"boar.npc.bak", "*.npc", false},
      {"npc", "*.npc", false},      {"anything", "*", true},       {"", "*", true},
      {"ab", "a?", true},           {"a", "a?", false},            {"xaybz", "*a*b*", true},
      {"xaybz", "*b*a*", false},    {"level1.lvl", "level?.lvl", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(COpenFileBrowser::Matches(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(OpenFileBrowser, EntersAndLeavesFoldersButNeverClimbsAboveTheGame) {
  COpenFileBrowser b(dirs.Root(), "Data/characters/", {"*.npc"});
  EXPECT_EQ(b.Folder(), "Data/characters/");
  EXPECT_EQ(Names(b), (std::vector<std::string>{"../", "wild/", "boar.npc", "elder.npc"}));
  EXPECT_EQ(b.PathOf("boar.npc"), dirs.Root() + "Data/characters/boar.npc");

  EXPECT_TRUE(b.Enter("wild"));
  EXPECT_EQ(b.Folder(), "Data/characters/wild/");
  EXPECT_EQ(Names(b), (std::vector<std::string>{"../", "wolf.npc"}));
  for (const char* up : {"Data/characters/", "Data/", ""}) {
    EXPECT_TRUE(b.Enter(".."));
    EXPECT_EQ(b.Folder(), up);
  }
  // At the game's folder there is no way up; files, missing names and a way out are no folders to enter.
  for (const char* refused : {"..", "A.NPC", "missing", "away", ".git", "../elsewhere"}) {
    EXPECT_FALSE(b.Enter(refused)) << refused;
    EXPECT_EQ(b.Folder(), "");
  }
  // A link inside the game is entered where it leads.
  EXPECT_TRUE(b.Enter("link"));
  EXPECT_EQ(b.Folder(), "Sub/");
  EXPECT_EQ(b.PathOf("c.npc"), dirs.Root() + "Sub/c.npc");
}

TEST_F(OpenFileBrowser, StartsInTheNearestFolderInsideTheGame) {
  const struct {
    std::string start;
    std::string folder;
  } cases[] = {
      {"", ""},
      {"Data/characters/", "Data/characters/"},
      {"data/CHARACTERS", "Data/characters/"},  // as the game resolves its data paths
      {dirs.Root() + "Data/characters/", "Data/characters/"},
      {"Data\\characters\\wild\\", "Data/characters/wild/"},
      {"Data/characters/missing/deeper/", "Data/characters/"},
      {"Data/../Sub", "Sub/"},
      {"../elsewhere/", ""},
      {dirs.outside.string(), ""},
      {"away/", ""},
      {"/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(COpenFileBrowser(dirs.Root(), c.start, {}).Folder(), c.folder) << c.start;
}

// The dialog driven by scripted frames on a screen of its own, without drawing.
class OpenFileDialogInput : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Data/characters/boar.npc", "Data/characters/elder.npc", "Data/characters/wild/wolf.npc",
                             "Data/characters/notes.txt"})
      dirs.Touch(name);
    request.title = "Choose A Source File";
    request.initialFolder = "Data/characters/";
    request.filters = {{"NPC Files (*.npc)", {"*.npc"}}};
    dialog = std::make_unique<COpenFileDialog>(request, dirs.Root());
    screen.AddChild(dialog.get());
    // The first frame places the window's client below its title bar.
    frames.Frame();
  }
  void TearDown() override { screen.RemoveChild(dialog.get()); }
  std::string Selected() { return dialog->List().GetCell(0, dialog->List().selectedRow); }
  // The screen point of the middle of a row's name.
  void RowPoint(int row, int& x, int& y) {
    COpenFileList& list = dialog->List();
    x = static_cast<int>(list.ToScreenX(60));
    y = static_cast<int>(list.ToScreenY(list.columnHeaderHeight + (static_cast<float>(row) + 0.5f) * COpenFileDialog::kRowHeight));
  }

  OpenFileFolders dirs;
  OpenFileRequest request;
  std::unique_ptr<COpenFileDialog> dialog;
  CGuiContainer screen;
  GuiFrames frames{screen};
};

TEST_F(OpenFileDialogInput, ArrowsAndEnterWalkTheFoldersAndChooseAFile) {
  EXPECT_STREQ(dialog->GetTitle(), "Choose A Source File");
  EXPECT_STREQ(dialog->folderLabel.GetText(), "Look in: Data/characters/");
  EXPECT_STREQ(dialog->filterLabel.GetText(), "NPC Files (*.npc)");
  // Enter with nothing selected does nothing.
  frames.Tap(KEY_RETURN);
  EXPECT_EQ(dialog->result, 0);
  frames.Tap(KEY_DOWN);
  EXPECT_EQ(Selected(), "..");
  frames.Tap(KEY_DOWN);
  EXPECT_EQ(Selected(), "wild/");
  frames.Tap(KEY_RETURN);
  EXPECT_EQ(dialog->result, 0);
  EXPECT_EQ(dialog->Browser().Folder(), "Data/characters/wild/");
  EXPECT_EQ(dialog->List().selectedRow, -1);
  // Up from nothing starts at the last row; Up stops at the first.
  frames.Tap(KEY_UP);
  EXPECT_EQ(Selected(), "wolf.npc");
  for (int i = 0; i < 3; ++i) frames.Tap(KEY_UP);
  EXPECT_EQ(Selected(), "..");
  // Coming up, the folder just left is selected.
  frames.Tap(KEY_RETURN);
  EXPECT_EQ(dialog->Browser().Folder(), "Data/characters/");
  EXPECT_EQ(Selected(), "wild/");
  frames.Tap(KEY_DOWN);
  EXPECT_EQ(Selected(), "boar.npc");
  frames.Tap(KEY_RETURN);
  EXPECT_EQ(dialog->result, kDialogOk);
  EXPECT_EQ(dialog->Chosen(), dirs.Root() + "Data/characters/boar.npc");
}

TEST_F(OpenFileDialogInput, ClicksDoubleClicksOpenAndCancel) {
  int x = 0, y = 0;
  // A click selects; Open enters the selected folder.
  RowPoint(1, x, y);
  frames.Click(x, y);
  EXPECT_EQ(Selected(), "wild/");
  const CDialogButton* open = dialog->GetButton(1);
  ASSERT_EQ(open->GetValue(), kDialogOk);
  EXPECT_STREQ(open->GetCaption(), "Open");
  frames.Click(static_cast<int>(open->ToScreenX(30)), static_cast<int>(open->ToScreenY(12)));
  EXPECT_EQ(dialog->Browser().Folder(), "Data/characters/wild/");
  EXPECT_EQ(dialog->result, 0);
  // A double click (the second press comes as the double click alone) on ".." goes up.
  RowPoint(0, x, y);
  frames.Click(x, y);
  frames.mouse.OnDoubleClick(CMouse::kLeft);
  frames.Frame();
  EXPECT_EQ(dialog->Browser().Folder(), "Data/characters/");
  // A double click on a file chooses it.
  RowPoint(3, x, y);
  frames.Click(x, y);
  EXPECT_EQ(Selected(), "elder.npc");
  frames.mouse.OnDoubleClick(CMouse::kLeft);
  frames.Frame();
  EXPECT_EQ(dialog->result, kDialogOk);
  EXPECT_EQ(dialog->Chosen(), dirs.Root() + "Data/characters/elder.npc");
}

// Files and folders whose names hold bytes the font cannot draw: each row shows them as escapes, so no two
// names look alike, and the row chosen leads to its own file or folder.
TEST_F(OpenFileDialogInput, NamesOfBytesThatAreNoTextShowAsEscapesAndChooseTheirOwnFile) {
  for (const char* name : {"Data/regions/caf.drd", "Data/regions/caf\xE9.drd", "Data/regions/caf\xC3\xA9.drd",
                           "Data/regions/s\xE9/inner.drd"})
    dirs.Touch(name);
  screen.RemoveChild(dialog.get());
  request.initialFolder = "Data/regions/";
  request.filters = {{"DRD Files (*.drd)", {"*.drd"}}};
  dialog = std::make_unique<COpenFileDialog>(request, dirs.Root());
  screen.AddChild(dialog.get());
  frames.Frame();
  auto open = [&](const std::string& shown) {
    for (int r = 0; r < dialog->List().GetRowCount(); ++r)
      if (dialog->List().GetCell(0, r) == shown) dialog->List().selectedRow = r;
    ASSERT_EQ(Selected(), shown);
    dialog->OpenSelected();
  };
  std::vector<std::string> shown;
  for (int r = 0; r < dialog->List().GetRowCount(); ++r) shown.push_back(dialog->List().GetCell(0, r));
  std::sort(shown.begin() + 2, shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"..", "s\\xE9/", "caf.drd", "caf\\xC3\\xA9.drd", "caf\\xE9.drd"}));
  // Into the folder and back up: the folder left is selected again.
  ASSERT_NO_FATAL_FAILURE(open("s\\xE9/"));
  EXPECT_EQ(dialog->Browser().Folder(), "Data/regions/s\xE9/");
  EXPECT_STREQ(dialog->folderLabel.GetText(), "Look in: Data/regions/s\\xE9/");
  ASSERT_NO_FATAL_FAILURE(open(".."));
  EXPECT_EQ(dialog->Browser().Folder(), "Data/regions/");
  EXPECT_EQ(Selected(), "s\\xE9/");
  const struct {
    const char* shown;
    const char* name;
  } files[] = {{"caf\\xC3\\xA9.drd", "caf\xC3\xA9.drd"}, {"caf\\xE9.drd", "caf\xE9.drd"}, {"caf.drd", "caf.drd"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.shown);
    ASSERT_NO_FATAL_FAILURE(open(f.shown));
    EXPECT_EQ(dialog->result, kDialogOk);
    EXPECT_EQ(dialog->Chosen(), dirs.Root() + "Data/regions/" + f.name);
  }
}

TEST_F(OpenFileDialogInput, EscapeCancels) {
  frames.Tap(KEY_DOWN);
  frames.Tap(KEY_ESCAPE);
  EXPECT_EQ(dialog->result, kDialogCancel);
  EXPECT_EQ(dialog->Chosen(), "");
}

// A host whose frames are scripted: each frame first runs the next step (moving the mouse, pressing keys),
// and every frame drawn is read back.
class ScriptedHost : public CModalHost {
 public:
  using Step = std::function<void()>;
  explicit ScriptedHost(std::vector<Step> steps) : steps_(std::move(steps)) {}
  bool TakeInput() override {
    if (next_ >= steps_.size()) return false;  // out of steps: as if the window were closed
    if (steps_[next_]) steps_[next_]();
    ++next_;
    return true;
  }
  void ShowFrame(float dt) override {
    frames.push_back(ReadGuiFrame(800, 600));
    Mouse().RollOver(dt);
    std::memcpy(Keyboard().last, Keyboard().now, sizeof Keyboard().now);
  }
  std::vector<GuiFrame> frames;

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

ScriptedHost::Step Key(int key, bool down) {
  return [key, down] { Keyboard().now[key] = down ? 1 : 0; };
}

using OpenFileDialogPixels = GuiGlTest<800, 600>;

// Where the dialog lands on the 800 x 600 screen and where its list's rows are.
constexpr int kLeft = 150, kTop = 100;
constexpr int kListLeft = kLeft + 2 + 10, kListTop = kTop + 20 + 28;
constexpr int kRowsTop = kListTop + 22;
int RowMiddle(int row, double scroll = 0) { return kRowsTop + row * 22 + 11 - static_cast<int>(scroll); }

bool IsRed(std::array<int, 3> p) { return p[0] > 150 && p[1] < 40 && p[2] < 40; }
bool IsSelectedGrey(std::array<int, 3> p) { return std::abs(p[0] - 102) < 6 && std::abs(p[1] - 102) < 6 && std::abs(p[2] - 102) < 6; }
bool IsText(std::array<int, 3> p) { return p[0] < 90 && p[1] < 90 && p[2] < 140; }
// Whether some pixel of the row band, over the name column, passes.
bool RowHas(const GuiFrame& f, int y, const std::function<bool(std::array<int, 3>)>& test) {
  for (int x = kListLeft + 4; x < kListLeft + 200; ++x)
    if (test(f.At(x, y)) || test(f.At(x, y - 4)) || test(f.At(x, y + 4))) return true;
  return false;
}

TEST_F(OpenFileDialogPixels, DrawsOverTheStillScreenAndShowsSelectionAndScrolling) {
  OpenFileFolders dirs;
  for (int i = 0; i < 30; ++i) dirs.Touch("Data/regions/region" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".drd");
  dirs.Touch("Data/regions/readme.txt");
  // The frame under way as the game mode drew it: red all over.
  glClearColor(0.8f, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Keyboard().Clear();
  Mouse() = CMouse();

  OpenFileRequest request;
  request.title = "Choose A Source File";
  request.initialFolder = "Data/regions";
  request.filters = {{"DRD Files (*.drd)", {"*.drd"}}};
  std::vector<ScriptedHost::Step> steps = {nullptr, Key(KEY_DOWN, true), Key(KEY_DOWN, false), Key(KEY_DOWN, true),
                                           Key(KEY_DOWN, false)};
  // 20 more rows down: the list scrolls to keep the selection in view.
  for (int i = 0; i < 20; ++i) {
    steps.push_back(Key(KEY_DOWN, true));
    steps.push_back(Key(KEY_DOWN, false));
  }
  steps.push_back(Key(KEY_RETURN, true));
  ScriptedHost host(steps);
  const std::string chosen = RunOpenFileDialog(request, dirs.Root(), host);
  ASSERT_GE(host.frames.size(), 45u);
  // Row 0 is "..", so row 21 is region20.drd.
  EXPECT_EQ(chosen, dirs.Root() + "Data/regions/region20.drd");

  // The first frame: the still screen around the dialog, the white dialog with its list, nothing selected.
  const GuiFrame& first = host.frames[0];
  EXPECT_TRUE(IsRed(first.At(50, 50)));
  EXPECT_TRUE(IsRed(first.At(kLeft - 5, 300)));
  EXPECT_TRUE(first.Is(kLeft + 2 + 250, kTop + 20 + 360, 1, 1, 1, 40));  // the fill beside the buttons' row
  EXPECT_TRUE(RowHas(first, RowMiddle(1), IsText));              // region00.drd
  EXPECT_FALSE(RowHas(first, RowMiddle(1), IsSelectedGrey));
  // After Down, Down: the second row (the first region) is highlighted, the first is not.
  const GuiFrame& picked = host.frames[4];
  EXPECT_TRUE(RowHas(picked, RowMiddle(1), IsSelectedGrey));
  EXPECT_FALSE(RowHas(picked, RowMiddle(0), IsSelectedGrey));
  // Scrolled: the selection (row 21) sits at the bottom of the view, the scroll bar's thumb has moved down.
  const GuiFrame& scrolled = host.frames[44];
  const double scroll = 22.0 * 22 - (314 - 22);
  EXPECT_TRUE(RowHas(scrolled, RowMiddle(21, scroll), IsSelectedGrey));
  EXPECT_FALSE(RowHas(scrolled, RowMiddle(20, scroll), IsSelectedGrey));
  EXPECT_TRUE(RowHas(scrolled, RowMiddle(20, scroll), IsText));
  const int barX = kListLeft + 476 - 5;
  auto thumbTop = [&](const GuiFrame& f) {
    for (int y = kListTop; y < kListTop + 314; ++y) {
      const auto p = f.At(barX, y);
      if (p[2] - p[0] > 80 && p[1] < 160) return y;
    }
    return -1;
  };
  ASSERT_GE(thumbTop(first), 0);
  EXPECT_GT(thumbTop(scrolled), thumbTop(first) + 50);
  if (const char* dir = std::getenv("MORVANE_SCREENSHOT_DIR"))
    WritePng(std::string(dir) + "/open_file_dialog_scrolled.png", 800, 600, scrolled.rgba);

  // Answered, the frame under way holds the still screen alone.
  const GuiFrame after = ReadGuiFrame(800, 600);
  EXPECT_TRUE(IsRed(after.At(400, 300)));
  EXPECT_TRUE(IsRed(after.At(kListLeft + 20, RowMiddle(1))));
}

TEST_F(OpenFileDialogPixels, AQuitCancelsTheDialog) {
  OpenFileFolders dirs;
  dirs.Touch("a.drd");
  Keyboard().Clear();
  Mouse() = CMouse();
  OpenFileRequest request;
  request.filters = {{"DRD Files (*.drd)", {"*.drd"}}};
  // Down selects a.drd; then the window goes before Enter could choose it.
  ScriptedHost host({Key(KEY_DOWN, true), Key(KEY_DOWN, false)});
  EXPECT_EQ(RunOpenFileDialog(request, dirs.Root(), host), "");
  EXPECT_EQ(host.frames.size(), 2u);
}

}  // namespace
