// The front end's screens on a mode stack of their own: the main menu's buttons and what they push, the
// new-game screen and the names it refuses, the game list, the options written back, the intro and the
// splash with their springs and time limits, and the menu backdrop's drifting eyes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "editor/level_editor.h"
#include "frontend/intro_mode.h"
#include "frontend/main_menu_mode.h"
#include "frontend/new_game_mode.h"
#include "frontend/options_mode.h"
#include "frontend/title_backdrop.h"
#include "platform/file_handler.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "render/random.h"
#include "tests/frontend/play_fixture.h"
#include "tests/support/key_strokes.h"

namespace {

namespace fs = std::filesystem;
using playtest::PlayTest;

class MenuTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    fs::create_directories(Path("Data/vars"));
    SetGlobalString("path_var", Path("Data/vars").string() + "/");
    // The eyes' pictures where the backdrop looks for them: the game's root.
    for (const char* name : {"eye.tga", "eye_ember.tga", "eye_frost.tga", "eye_moss.tga"}) {
      const auto bytes = texfix::Tga2(2, 2, 32, texfix::Pattern(2, 2));
      Write(std::string("Data/textures/menu/") + name, std::string(bytes.begin(), bytes.end()));
    }
  }
  void TearDown() override {
    if (manager_) manager_->EndAllModes();
    manager_.reset();
    ReleaseTexture(CTitleBackdrop::kEyePicture);
    for (const char* name : CTitleBackdrop::kRarePictures) ReleaseTexture(name);
    PlayTest::TearDown();
  }
  static std::string BoxTexts() {
    std::string all;
    for (const RecordedMsgBox& box : msgbox::Recorded()) all += box.caption + ": " + box.text + "\n";
    return all;
  }
  // A stack whose bottom is the main menu, begun.
  CMainMenuMode* OpenMainMenu() {
    if (manager_) manager_->EndAllModes();
    manager_ = std::make_unique<CGameModeManager>();
    auto* menu = new CMainMenuMode(manager_.get());
    manager_->RequestPush(menu);
    EXPECT_TRUE(manager_->Update(0.02f));
    return menu;
  }
  // A click of the button, then the frame in which the stack serves it.
  template <class Mode>
  Mode* Through(CGuiButton& button) {
    button.OnClick();
    EXPECT_TRUE(manager_->Update(0.02f));
    return dynamic_cast<Mode*>(manager_->Top());
  }
  CNewGameMode* OpenNewGame() { return Through<CNewGameMode>(OpenMainMenu()->newGameButton); }
  // From a fresh main menu: New Game, the name typed, Play, and the frame that starts the game.
  CNewGameMode* PlayNewGame(const char* name) {
    CNewGameMode* screen = OpenNewGame();
    screen->nameField.SetText(name);
    screen->nameField.CopyOut();
    screen->playButton.OnClick();
    EXPECT_TRUE(manager_->Update(0.02f));
    return screen;
  }
};

TEST_F(MenuTest, TheMainMenuPlacesItsButtonsFromTheBottomAndShowsTheTitle) {
  for (int height : {600, 768}) {
    SCOPED_TRACE(height);
    CCamera3D::SetScreenSize(800, height);
    CMainMenuMode* menu = OpenMainMenu();
    const struct {
      const CGuiButton& button;
      const char* caption;
      int fromBottom;
    } rows[] = {{menu->newGameButton, "New Game", 350},
                {menu->loadGameButton, "Load Game", 300},
                {menu->optionsButton, "Options", 250},
                {menu->editorButton, "Kerrow", 200},
                {menu->quitButton, "Quit", 150}};
    for (const auto& row : rows) {
      EXPECT_STREQ(row.button.GetCaption(), row.caption);
      EXPECT_EQ(row.button.x, 20);
      EXPECT_EQ(row.button.y, height - row.fromBottom) << row.caption;
      EXPECT_GT(row.button.width, 0);
      EXPECT_TRUE(menu->Screen().Contains(&row.button));
    }
    const CTitleBackdrop& backdrop = manager_->Backdrop();
    EXPECT_EQ(backdrop.overlay.title, "Morvane v0.92a");
    EXPECT_EQ(backdrop.overlay.fade, 1.0f);
    EXPECT_EQ(backdrop.overlay.fadeTarget, 1.0f);
  }
  CCamera3D::SetScreenSize(800, 600);
}

TEST_F(MenuTest, EachButtonPushesItsScreenAndBackComesToTheMenuAsItWasLeft) {
  CMainMenuMode* menu = OpenMainMenu();
  ASSERT_NE(Through<CNewGameMode>(menu->newGameButton), nullptr);
  CNewGameMode* newGame = dynamic_cast<CNewGameMode*>(manager_->Top());
  EXPECT_EQ(Through<CMainMenuMode>(newGame->backButton), menu);
  ASSERT_NE(Through<CSelectGameMode>(menu->loadGameButton), nullptr);
  EXPECT_EQ(Through<CMainMenuMode>(dynamic_cast<CSelectGameMode*>(manager_->Top())->backButton), menu);
  ASSERT_NE(Through<COptionsMode>(menu->optionsButton), nullptr);
  EXPECT_EQ(Through<CMainMenuMode>(dynamic_cast<COptionsMode*>(manager_->Top())->backButton), menu);
  // No new Begin: the buttons stay where they were and the backdrop goes on from where it was.
  EXPECT_EQ(menu->quitButton.y, 450);
  EXPECT_EQ(manager_->Size(), 1u);
  // "Kerrow" asks for the level editor.
  menu->editorButton.OnClick();
  EXPECT_NE(dynamic_cast<CLevelEditorMode*>(manager_->PendingMode()), nullptr);
  // A second click before the stack serves the first replaces the pending screen.
  menu->newGameButton.OnClick();
  menu->optionsButton.OnClick();
  EXPECT_NE(dynamic_cast<COptionsMode*>(manager_->PendingMode()), nullptr);
  manager_->RequestPop();
  // Quit pops the menu itself: the stack is empty, which ends the program.
  menu->quitButton.OnClick();
  EXPECT_TRUE(manager_->Update(0.02f));
  EXPECT_TRUE(manager_->Empty());
}

TEST_F(MenuTest, TheNewGameScreenOffersTobbleInATwentyCharacterField) {
  CNewGameMode* screen = OpenNewGame();
  ASSERT_NE(screen, nullptr);
  EXPECT_STREQ(screen->nameLabel.GetText(), "Name:");
  EXPECT_EQ(screen->nameLabel.y, 350);
  EXPECT_STREQ(screen->nameField.GetText(), "Tobble");
  EXPECT_EQ(screen->nameField.GetMaxLength(), 20);
  EXPECT_EQ(screen->nameField.width, 186);
  EXPECT_EQ(screen->nameField.height, 22);
  EXPECT_EQ(screen->nameField.x, 120);
  EXPECT_TRUE(screen->nameField.IsFocused());
  // What is typed at once follows the offered name.
  EXPECT_EQ(screen->nameField.GetCursor(), 6);
  EXPECT_EQ(screen->playButton.y, 400);
  EXPECT_EQ(screen->backButton.y, 450);
  EXPECT_EQ(screen->TypedName(), "Tobble");
  // Typed characters go straight into the field and its buffer; the 21st does not fit.
  for (int i = 0; i < 16; ++i) screen->nameField.InsertChar('x');
  screen->nameField.CopyOut();
  EXPECT_EQ(screen->TypedName().size(), 20u);
  EXPECT_EQ(screen->name.size(), 20u);
}

// What Play does with each typed name: a refused name pushes nothing, empties nothing and leaves the
// screen up, as Load does with no row selected.
TEST_F(MenuTest, PlayStartsANewGameOnlyUnderANameThatNamesOneSaveFolder) {
  Write("Data/saves/Kept/lump.sav", "old");
  Write("Data/saves/keep.txt", "beside the saves");
  const struct {
    const char* name;
    bool plays;
  } cases[] = {{"", false},          {".", false},           {"..", false},      {"a/b", false},
               {"a\\b", false},      {"x.y", false},         {" x", false},      {"x ", false},
               {"Level Editor", false},
               {"level editor", false}, {"LEVEL EDITOR", false}, {"Wren", true}, {"Kept", true},
               {"two words", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlayableSaveName(c.name), c.plays);
    CNewGameMode* screen = OpenNewGame();
    ASSERT_NE(screen, nullptr);
    screen->nameField.SetText(c.name);
    screen->nameField.CopyOut();
    screen->playButton.OnClick();
    if (!c.plays) {
      EXPECT_EQ(manager_->PendingMode(), nullptr);
      EXPECT_TRUE(manager_->Update(0.02f));
      EXPECT_EQ(manager_->Top(), screen);
      continue;
    }
    auto* start = dynamic_cast<CStartLevelMode*>(manager_->PendingMode());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->saveName, c.name);
    EXPECT_TRUE(start->newGame);
    manager_->RequestPop();
  }
  EXPECT_EQ(Read("Data/saves/Kept/lump.sav"), "old");
  EXPECT_EQ(Read("Data/saves/keep.txt"), "beside the saves");

  // A plain name whose folder is a link out of the game's root: emptying it would empty the folder
  // elsewhere, so the confinement rule refuses it.
  const fs::path outside = fs::temp_directory_path() / ("morvane-outside-" + std::to_string(::getpid()));
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, Path("Data/saves/Away"));
  EXPECT_TRUE(CFileHandler::IsValidFileName("Away", false, false));
  EXPECT_FALSE(IsPlayableSaveName("Away"));
  fs::remove(Path("Data/saves/Away"));
  fs::remove_all(outside);

  // The name of an existing save starts a new game there: the playing mode empties the folder first.
  CNewGameMode* screen = PlayNewGame("Kept");
  ASSERT_NE(Playing(), nullptr);
  EXPECT_FALSE(fs::exists(Path("Data/saves/Kept/lump.sav")));
  Quit();
  EXPECT_EQ(manager_->Top(), screen);
  EXPECT_NE(Read("Data/saves/Kept/lump.sav"), "old");
  EXPECT_EQ(Read("Data/saves/keep.txt"), "beside the saves");
}

// A new game under the name of a saved one empties its folder; when its player falls before the game
// first saves, Escape and Yes save nothing, and the game list no longer offers the name (choosing it would
// end the program with the failed load's box), while the other saves stay on offer and load.
TEST_F(MenuTest, ANewGameWhosePlayerFallsBeforeItSavesLeavesNoEntryInTheGameList) {
  for (const char* name : {"Kept", "Other"}) {
    ASSERT_TRUE(Start(name, true));
    Quit();
  }
  CNewGameMode* screen = PlayNewGame("Kept");
  ASSERT_NE(Playing(), nullptr);
  EXPECT_FALSE(fs::exists(Path("Data/saves/Kept/lump.sav")));
  ASSERT_GT(PlayWorld().FindCharacter("player")->ApplyDamage(1000, 0x40), 0.0f);
  for (int i = 0; i < 100 && PlayWorld().FindCharacter("player") != nullptr; ++i) ASSERT_TRUE(Step());
  ASSERT_EQ(PlayWorld().FindCharacter("player"), nullptr);
  Quit();
  ASSERT_EQ(manager_->Top(), screen);
  EXPECT_TRUE(fs::is_directory(Path("Data/saves/Kept")));
  EXPECT_FALSE(fs::exists(Path("Data/saves/Kept/lump.sav")));

  CSelectGameMode* list = Through<CSelectGameMode>(OpenMainMenu()->loadGameButton);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->fileList.list.GetRowCount(), 1);
  EXPECT_EQ(list->fileList.list.GetCell(0, 0), "Other");
  list->fileList.list.selectedRow = 0;
  msgbox::ClearRecorded();
  list->loadButton.OnClick();
  ASSERT_TRUE(manager_->Update(0.02f));
  ASSERT_NE(Playing(), nullptr);
  EXPECT_EQ(Playing()->saveName, "Other");
  EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts();
}

// A frame as the game runs it: the GUI pass (the mouse, then the screen's update with the typing), then
// the stack, which serves what a click asked for.
void GuiFrame(CGameModeManager& manager, float dt = 0.02f) {
  if (CGameMode* top = manager.Top()) {
    top->Screen().DispatchMouse(Mouse(), 0, 0);
    top->Screen().Update(dt);
  }
  EXPECT_TRUE(manager.Update(dt));
  std::copy(std::begin(Keyboard().now), std::end(Keyboard().now), std::begin(Keyboard().last));
  Mouse().RollOver(dt);
}

// A letter typed in the frame of the click that lets Play go comes after the click: it must not reach the
// name the game was started under, and the screen shows that name when the game ends. Back on the screen,
// typing goes into the name again.
TEST_F(MenuTest, ALetterTypedWithThePlayClickStaysOutOfTheStartedName) {
  CNewGameMode* screen = OpenNewGame();
  ASSERT_NE(screen, nullptr);
  Keyboard().Clear();
  Mouse() = CMouse();
  Mouse().OnMove(30, 415);
  Mouse().OnButton(CMouse::kLeft, true);
  GuiFrame(*manager_);
  Mouse().OnButton(CMouse::kLeft, false);
  Keyboard().now[static_cast<int>('A')] = 1;
  GuiFrame(*manager_);
  Keyboard().now[static_cast<int>('A')] = 0;
  ASSERT_NE(Playing(), nullptr);
  EXPECT_EQ(Playing()->saveName, "Tobble");
  Quit();
  ASSERT_EQ(manager_->Top(), screen);
  EXPECT_EQ(screen->TypedName(), "Tobble");
  EXPECT_STREQ(screen->nameField.GetText(), "Tobble");
  GuiFrame(*manager_);
  Keyboard().now[static_cast<int>('B')] = 1;
  GuiFrame(*manager_);
  Keyboard().now[static_cast<int>('B')] = 0;
  EXPECT_EQ(screen->TypedName(), "Tobbleb");
}

// Letters typed past the player name's 20 characters go into no name: Play says which were left out and
// starts nothing, the screen up with the name as it was left; Play again starts the game under it.
TEST_F(MenuTest, APlayerNameTypedPastItsFieldSaysWhatWasLeftOutBeforeAGameStarts) {
  CNewGameMode* screen = OpenNewGame();
  ASSERT_NE(screen, nullptr);
  Keyboard().Clear();
  Mouse() = CMouse();
  GuiFrame(*manager_);
  for (const char key : std::string("ABCDEFGHIJKLMNOP")) {
    Keyboard().now[static_cast<int>(key)] = 1;
    GuiFrame(*manager_);
    Keyboard().now[static_cast<int>(key)] = 0;
    GuiFrame(*manager_);
  }
  EXPECT_EQ(screen->TypedName(), "Tobbleabcdefghijklmn");
  msgbox::ClearRecorded();
  screen->playButton.OnClick();
  EXPECT_EQ(BoxTexts(),
            "Input Error: A player name cannot hold more than 20 characters, and these were left out of it: \"op\"\n");
  EXPECT_EQ(manager_->PendingMode(), nullptr);
  EXPECT_TRUE(manager_->Update(0.02f));
  EXPECT_EQ(manager_->Top(), screen);
  EXPECT_EQ(screen->TypedName(), "Tobbleabcdefghijklmn");
  msgbox::ClearRecorded();
  screen->playButton.OnClick();
  auto* start = dynamic_cast<CStartLevelMode*>(manager_->PendingMode());
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->saveName, "Tobbleabcdefghijklmn");
  EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts();
  manager_->RequestPop();
}

// Keys struck into the name through the window's messages, the keyboard polled once a frame: every press
// counts once, two of one key within a frame as well, BackSpace and the arrows as well as letters, and each
// capital stays one however the frames split Shift from its letter.
TEST_F(MenuTest, EveryKeyStruckIntoTheNewGameNameCountsOnceAndKeepsItsCapitals) {
  CNewGameMode* screen = OpenNewGame();
  ASSERT_NE(screen, nullptr);
  KeyStrokes keys;
  ASSERT_TRUE(keys.IsOpen());
  Keyboard().Clear();
  Mouse() = CMouse();
  auto frame = [this] {
    Keyboard().Poll(0.02f);
    GuiFrame(*manager_);
  };
  using namespace strokes;
  constexpr int kBack = KEY_BACK, kLeft = KEY_LEFT, kHome = KEY_HOME, kEnd = KEY_END;
  const struct {
    const char* what;
    const char* before;
    std::initializer_list<KeyStroke> strokes;
    const char* typed;
  } cases[] = {
      {"a capital, all between two frames",
       "",
       {Down(kShift), Down('W'), Up('W'), Up(kShift), Down('R'), Up('R'), Down('E'), Up('E'), Down('N'), Up('N')},
       "Wren"},
      {"Shift polled a frame before its letter",
       "",
       {Down(kShift), kPoll, Down('W'), Up('W'), Up(kShift), Down('R'), Up('R'), Down('E'), Up('E'), Down('N'),
        Up('N')},
       "Wren"},
      {"Shift let go in the frame after its letter",
       "",
       {Down(kShift), Down('W'), kPoll, Up(kShift), Up('W'), Down('R'), Up('R'), kPoll, Down('E'), Up('E'),
        Down('N'), Up('N')},
       "Wren"},
      {"Shift held from one capital to the next, let go after the second went down",
       "",
       {Down(kShift), Down('W'), Up('W'), kPoll, Down('R'), Up(kShift), Up('R'), Down('E'), Up('E'), Down('N'),
        Up('N')},
       "WRen"},
      {"BackSpace struck twice within a frame, three frames running",
       "Tobble",
       {Down(kBack), Up(kBack), Down(kBack), Up(kBack), kPoll, Down(kBack), Up(kBack), Down(kBack), Up(kBack), kPoll,
        Down(kBack), Up(kBack), Down(kBack), Up(kBack)},
       ""},
      {"BackSpace struck once a frame, frame after frame, then a name",
       "Tob",
       {Down(kBack), Up(kBack), kPoll, Down(kBack), Up(kBack), kPoll, Down(kBack), Up(kBack), kPoll, Down(kShift),
        Down('W'), Up('W'), Up(kShift), Down('R'), Up('R'), Down('E'), Up('E'), Down('N'), Up('N')},
       "Wren"},
      {"BackSpace between letters within a frame",
       "Tobble",
       {Down(kBack), Up(kBack), Down(kBack), Up(kBack), Down('Y'), Up('Y')},
       "Tobby"},
      {"a doubled letter and a doubled digit within a frame",
       "",
       {Down(kShift), Down('A'), Up('A'), Up(kShift), Down('N'), Up('N'), Down('N'), Up('N'), Down('A'), Up('A'),
        Down('2'), Up('2'), Down('2'), Up('2')},
       "Anna22"},
      {"the left arrow struck twice within a frame, then a letter",
       "Tobble",
       {Down(kLeft), Up(kLeft), Down(kLeft), Up(kLeft), Down('X'), Up('X')},
       "Tobbxle"},
      {"Home, then End within a frame, then a letter",
       "Tob",
       {Down(kHome), Up(kHome), Down(kEnd), Up(kEnd), Down('S'), Up('S')},
       "Tobs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screen->nameField.SetText(c.before);
    screen->nameField.SetCursor(screen->nameField.GetLength());
    EXPECT_TRUE(keys.Play(c.strokes, frame));
    EXPECT_STREQ(screen->nameField.GetText(), c.typed);
    EXPECT_EQ(screen->TypedName(), c.typed);
  }
}

// Only the folders that hold a saved game are offered, a damaged one among them (loading it says so): a
// folder without one would end the program when chosen.
TEST_F(MenuTest, TheGameListShowsTheSaveFoldersByTheNameBeforeTheirLastDot) {
  Write("Data/saves/Wren/lump.sav", "a save");
  Write("Data/saves/old.copy/lump.sav", "a save");
  Write("Data/saves/Broken/lump.sav", "");
  fs::create_directories(Path("Data/saves/Empty"));
  Write("Data/saves/LevelOnly/start.lvl", "a level without its game");
  fs::create_directories(Path("Data/saves/Nested/lump.sav"));
  Write("Data/saves/README", "a file beside the games");
  // A save that a death cut between its two renames (the folder aside, its new contents beside it) is
  // finished and listed; the hidden halves of saves are never listed.
  const std::string tag = std::to_string(::getpid()) + "-0-0123456789abcdef";
  Write("Data/saves/.Finch." + tag + ".old~/lump.sav", "the save before");
  Write("Data/saves/.Finch." + tag + ".new~/lump.sav", "the save made");
  Write("Data/saves/.Wren." + tag + ".new~/lump.sav", "half a save");
  CSelectGameMode* screen = Through<CSelectGameMode>(OpenMainMenu()->loadGameButton);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->fileList.GetTitle(), std::string("Select A Game"));
  EXPECT_EQ(screen->fileList.height, 250);
  EXPECT_EQ(screen->fileList.y, 600 - 455);
  EXPECT_EQ(screen->loadButton.y, 400);
  std::vector<std::string> names;
  for (unsigned row = 0; row < static_cast<unsigned>(screen->fileList.list.GetRowCount()); ++row)
    names.push_back(screen->fileList.list.GetCell(0, row));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Broken", "Finch", "Wren", "old"}));
  EXPECT_EQ(Read("Data/saves/Finch/lump.sav"), "the save made");

  // Load with no row selected stays on the screen.
  screen->loadButton.OnClick();
  EXPECT_EQ(manager_->PendingMode(), nullptr);
  for (unsigned row = 0; row < names.size(); ++row) {
    screen->fileList.list.selectedRow = static_cast<int>(row);
    const std::string name = screen->fileList.GetSelectedName();
    screen->loadButton.OnClick();
    auto* start = dynamic_cast<CStartLevelMode*>(manager_->PendingMode());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->saveName, name);
    EXPECT_FALSE(start->newGame);
    manager_->RequestPop();
  }
}

// Saved games whose folder names hold bytes the font cannot draw: the list shows each byte as an escape,
// so no two names look alike, and the row chosen loads its own game, under its own name.
TEST_F(MenuTest, TheGameListShowsNamesOfBytesThatAreNoTextAsEscapesAndLoadsTheGameChosen) {
  ASSERT_TRUE(Start("Wren", true));
  Quit();
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"Wren", "Wren"},
      {"Wr\xE9n", "Wr\\xE9n"},
      {"Wr\xC3\xA9n", "Wr\\xC3\\xA9n"},
      {"Wren ", "Wren\\x20"},
  };
  for (const auto& c : cases)
    if (c.name != "Wren") fs::copy(Path("Data/saves/Wren"), Path("Data/saves/" + c.name), fs::copy_options::recursive);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CSelectGameMode* list = Through<CSelectGameMode>(OpenMainMenu()->loadGameButton);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown;
    int row = -1;
    for (int r = 0; r < list->fileList.list.GetRowCount(); ++r) {
      shown.push_back(list->fileList.list.GetCell(0, r));
      if (shown.back() == c.shown) row = r;
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Wr\\xC3\\xA9n", "Wr\\xE9n", "Wren", "Wren\\x20"}));
    ASSERT_GE(row, 0);
    list->fileList.list.selectedRow = row;
    msgbox::ClearRecorded();
    list->loadButton.OnClick();
    ASSERT_TRUE(manager_->Update(0.02f));
    ASSERT_NE(Playing(), nullptr) << BoxTexts();
    EXPECT_EQ(Playing()->saveName, c.name);
    EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts();
    Quit();
  }
}

class OptionsTest : public MenuTest {
 protected:
  COptionsMode* OpenOptions() { return Through<COptionsMode>(OpenMainMenu()->optionsButton); }
  static int Switch(const char* name) { return *JasGlobalStore.Get<int>(name, kJasGlobalInt); }
  // Back, in the frame the stack serves it.
  void Back(COptionsMode* screen) {
    screen->backButton.OnClick();
    ASSERT_TRUE(manager_->Update(0.02f));
  }
};

TEST_F(OptionsTest, UntouchedValuesAreWrittenBackAsTheyWereWithANonZeroSwitchAsOne) {
  const struct {
    const char* name;
    int before, after;
  } cases[] = {{"gfx_shadows", 7, 1},       {"gfx_highlights", 0, 0},   {"gfx_outlines", -2, 1},
               {"gfx_world_particles", 1, 1}, {"gfx_terrain_detail", 0, 0}};
  // Declared as the settings script declares them: to be saved.
  for (const auto& c : cases) {
    SetSwitch(c.name, c.before);
    JasGlobalStore.Find(c.name)->SetSaveFlag(1);
  }
  msgbox::ClearRecorded();
  COptionsMode* screen = OpenOptions();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->shadows);
  EXPECT_FALSE(screen->highlights);
  EXPECT_TRUE(screen->outlines);
  EXPECT_TRUE(screen->worldParticles);
  EXPECT_EQ(screen->terrainDetail, 0.0);
  EXPECT_EQ(screen->particlesLabel.y, 600 - 280);
  EXPECT_EQ(screen->particlesBox.x, screen->particlesLabel.x + screen->particlesLabel.width + 10);
  EXPECT_EQ(screen->terrainSlider.y, 350);
  EXPECT_EQ(screen->terrainSlider.width, 150);
  Back(screen);
  for (const auto& c : cases) EXPECT_EQ(Switch(c.name), c.after) << c.name;
  // The savable globals in the script form, the settings file untouched.
  const std::string written = Read("Data/vars/vell_globals_test.jas");
  EXPECT_NE(written.find("add_var( \"gfx_shadows\", \"int\", 1 );"), std::string::npos) << written << BoxTexts();
  EXPECT_NE(written.find("add_var( \"gfx_terrain_detail\", \"int\", 0 );"), std::string::npos) << written;
  EXPECT_TRUE(msgbox::Recorded().empty()) << BoxTexts();

  // Every Back writes the file again.
  fs::remove(Path("Data/vars/vell_globals_test.jas"));
  Back(OpenOptions());
  EXPECT_TRUE(fs::exists(Path("Data/vars/vell_globals_test.jas")));
}

TEST_F(OptionsTest, TheSliderGivesOneAtItsLeftEndAndElevenAtItsRight) {
  SetSwitch("gfx_terrain_detail", 4);
  const struct {
    float at;  // share of the bar's length from its left
    int detail;
  } cases[] = {{-1.0f, 1}, {0.0f, 1}, {1.0f, 11}, {2.0f, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    SetSwitch("gfx_terrain_detail", 4);
    COptionsMode* screen = OpenOptions();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->terrainDetail, 4.0);
    CScrollBar& slider = screen->terrainSlider;
    slider.DragTo(c.at * slider.width, 8);
    Back(screen);
    EXPECT_EQ(Switch("gfx_terrain_detail"), c.detail);
  }
}

TEST_F(OptionsTest, AMissingSwitchIsLeftOffTheScreenAndNeverWritten) {
  JasGlobalStore.Remove("gfx_world_particles");
  SetSwitch("gfx_shadows", 0);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  COptionsMode* screen = OpenOptions();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->Screen().Contains(&screen->particlesBox));
  EXPECT_FALSE(screen->Screen().Contains(&screen->particlesLabel));
  EXPECT_TRUE(screen->Screen().Contains(&screen->shadowsBox));
  screen->shadows = true;
  Back(screen);
  EXPECT_EQ(Switch("gfx_shadows"), 1);
  EXPECT_EQ(JasGlobalStore.GetType("gfx_world_particles"), 0);
  int reported = 0;
  for (const RecordedMsgBox& box : msgbox::Recorded())
    reported += box.text == "gfx_world_particles does not exist or is of the incorrect type.";
  EXPECT_EQ(reported, 1);
}

// The intro and the splash run on a stack with only them, so that what replaces them shows.
class IntroTest : public MenuTest {
 protected:
  void OpenIntro() {
    if (manager_) manager_->EndAllModes();
    manager_ = std::make_unique<CGameModeManager>();
    manager_->RequestPush(new CIntroMode());
    ASSERT_TRUE(manager_->Update(0.0f));
  }
  static void Press(int key) {
    Keyboard().last[key] = 0;
    Keyboard().now[key] = 1;
  }
  static void Release(int key) { Keyboard().last[key] = Keyboard().now[key] = 0; }
};

TEST_F(IntroTest, TheIntroGivesWayToTheSplashAtAKeyAReleaseOrFiveSeconds) {
  const struct {
    const char* what;
    int key;          // pressed in the first frame, 0 for none
    bool release;     // the left button let go in the first frame
    float dt;         // the frames' length
    float seconds;    // when the splash is up
  } cases[] = {{"space", KEY_SPACE, false, 0.02f, 0.02f}, {"enter", KEY_RETURN, false, 0.02f, 0.02f},
               {"escape", KEY_ESCAPE, false, 0.02f, 0.02f}, {"click", 0, true, 0.02f, 0.02f},
               {"time", 0, false, 0.02f, 5.02f},        {"capped frames", 0, false, 0.1f, 5.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenIntro();
    if (c.key != 0) Press(c.key);
    if (c.release) {
      Mouse().OnButton(CMouse::kLeft, true);
      Mouse().RollOver(0.02f);
      Mouse().OnButton(CMouse::kLeft, false);
    }
    float elapsed = 0;
    while (dynamic_cast<CIntroMode*>(manager_->Top()) != nullptr && elapsed < 20) {
      ASSERT_TRUE(manager_->Update(c.dt));
      elapsed += c.dt;
      if (c.key != 0) Release(c.key);
      Mouse() = CMouse();
    }
    EXPECT_NE(dynamic_cast<CSplashMode*>(manager_->Top()), nullptr);
    EXPECT_NEAR(elapsed, c.seconds, 1e-3);
  }
}

TEST_F(IntroTest, TheSplashGivesWayToTheMainMenuAtAKeyOrNineSeconds) {
  for (float dt : {0.02f, 0.1f}) {
    SCOPED_TRACE(dt);
    OpenIntro();
    Press(KEY_RETURN);
    ASSERT_TRUE(manager_->Update(dt));
    Release(KEY_RETURN);
    ASSERT_NE(dynamic_cast<CSplashMode*>(manager_->Top()), nullptr);
    float elapsed = 0;
    while (dynamic_cast<CSplashMode*>(manager_->Top()) != nullptr && elapsed < 20) {
      ASSERT_TRUE(manager_->Update(dt));
      elapsed += dt;
    }
    EXPECT_NE(dynamic_cast<CMainMenuMode*>(manager_->Top()), nullptr);
    EXPECT_GT(elapsed, 9.0f - 1e-3f);
    EXPECT_LT(elapsed, 9.0f + dt + 1e-3f);
  }
  // A key ends the splash at once.
  OpenIntro();
  Press(KEY_SPACE);
  ASSERT_TRUE(manager_->Update(0.02f));
  Press(KEY_SPACE);
  ASSERT_TRUE(manager_->Update(0.02f));
  Release(KEY_SPACE);
  EXPECT_NE(dynamic_cast<CMainMenuMode*>(manager_->Top()), nullptr);
}

TEST(IntroSprings, ASpringOvershootsOneSettlesAndStaysAtRest) {
  CIntroAnimation animation;
  float highest[5] = {};
  for (int frame = 0; frame < 500; ++frame) {
    animation.Update(0.02f);
    for (int i = 0; i < 5; ++i) highest[i] = std::max(highest[i], animation.springs[i].value);
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(highest[i], 1.05f);
    EXPECT_NEAR(animation.springs[i].value, 1.0f, 0.0011f);
  }
  // At rest: more time changes nothing.
  CIntroSpring rest{1.0005f, 0.0005f};
  rest.Step(0.01f, 14);
  EXPECT_EQ(rest.value, 1.0005f);
  EXPECT_EQ(rest.velocity, 0.0005f);
  // Before its start time a spring waits.
  CIntroAnimation early;
  early.Update(0.5f);
  EXPECT_EQ(early.springs[3].value, 0.0f);
  EXPECT_EQ(early.springs[3].velocity, 1.5f);
}

TEST(SplashAlphas, ThePictureAndItsTextFadeInAndOut) {
  const struct {
    float time, picture, text;
  } cases[] = {{0, 0, 0},     {1, 0.5f, 0},   {2.4f, 1, 0},      {2.5f, 1, 0}, {3.25f, 1, 0.5f},
               {4, 1, 1},     {6.5f, 1, 1},   {7.75f, 0.5f, 0.5f}, {9, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(CSplashScreen::PictureAlpha(c.time), c.picture, 1e-5) << c.time;
    EXPECT_NEAR(CSplashScreen::TextAlpha(c.time), c.text, 1e-5) << c.time;
  }
}

TEST(TitleOverlay, ALongTitleIsSqueezedTo560Pixels) {
  const struct {
    std::size_t length;
    float wide;
  } cases[] = {{1, 33.75f}, {14, 472.5f}, {16, 540.0f}, {17, 560.0f}, {60, 560.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(CTitleOverlay::TitleScale(c.length) * static_cast<float>(c.length) * 13.5f, c.wide, 1e-3) << c.length;
}

using BackdropTest = MenuTest;

TEST_F(BackdropTest, ShowPlacesTheEyesInRowsFromTheSeedAndClearsTheTitle) {
  CTitleBackdrop a, b;
  a.overlay.title = "old";
  GameRandom::ResetForTests();
  a.Show();
  GameRandom::ResetForTests();
  b.Show();
  EXPECT_TRUE(a.overlay.title.empty());
  for (int i = 0; i < CTitleBackdrop::kEyeCount; ++i) {
    SCOPED_TRACE(i);
    const CEyeSprite& eye = a.eyes[i];
    EXPECT_EQ(eye.x, b.eyes[i].x);
    EXPECT_EQ(eye.angle, b.eyes[i].angle);
    EXPECT_FLOAT_EQ(eye.y, i * 600.0f / 18.0f);
    EXPECT_GE(eye.x, -200);
    EXPECT_LT(eye.x, 1000);
    EXPECT_GE(eye.speed, 40);
    EXPECT_LT(eye.speed, 90);
    EXPECT_GE(eye.spin, 10);
    EXPECT_LT(eye.spin, 30);
    EXPECT_GE(eye.size, 88);
    EXPECT_LT(eye.size, 93);
    EXPECT_FALSE(eye.rareAllowed);
    ASSERT_NE(eye.texture, nullptr);
    EXPECT_STREQ(eye.texture->GetName(), CTitleBackdrop::kEyePicture);
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(BackdropTest, AnEyePastTheRightEdgeReentersAtTheLeftWithNewSettings) {
  CTitleBackdrop backdrop;
  backdrop.Show();
  CEyeSprite& eye = backdrop.eyes[5];
  eye.x = 999;
  eye.speed = 60;
  eye.angle = 359;
  const float y = eye.y;
  backdrop.Update(0.1f);
  EXPECT_EQ(eye.x, -200);
  EXPECT_EQ(eye.y, y);
  EXPECT_GE(eye.speed, 40);
  EXPECT_LT(eye.angle, 360);
  // Angles wrap past 360.
  CEyeSprite turning;
  turning.angle = 359;
  turning.spin = 20;
  turning.Update(0.1f);
  EXPECT_NEAR(turning.angle, 1, 1e-3);
}

TEST_F(BackdropTest, RarePicturesComeOnlyAfterFifteenSecondsOfMenus) {
  CTitleBackdrop backdrop;
  backdrop.Show();
  auto rareSeen = [&] {
    for (const CEyeSprite& eye : backdrop.eyes)
      if (eye.texture != nullptr && std::string(eye.texture->GetName()) != CTitleBackdrop::kEyePicture) return true;
    return false;
  };
  // Eyes race across the screen so that many re-enter.
  for (CEyeSprite& eye : backdrop.eyes) eye.speed = 1e5f;
  for (int frame = 0; frame < 149; ++frame) {
    backdrop.Update(0.1f);
    for (CEyeSprite& eye : backdrop.eyes) eye.speed = 1e5f;
    ASSERT_FALSE(rareSeen()) << frame;
  }
  for (const CEyeSprite& eye : backdrop.eyes) EXPECT_FALSE(eye.rareAllowed);
  backdrop.Update(0.1f);
  for (const CEyeSprite& eye : backdrop.eyes) EXPECT_TRUE(eye.rareAllowed);
  // One draw in 8000 re-entries: enough of them show one.
  bool seen = false;
  for (int frame = 0; frame < 5000 && !seen; ++frame) {
    for (CEyeSprite& eye : backdrop.eyes) eye.speed = 1e5f;
    backdrop.Update(0.1f);
    seen = rareSeen();
  }
  EXPECT_TRUE(seen);
  // Show keeps them allowed no longer.
  backdrop.Show();
  for (const CEyeSprite& eye : backdrop.eyes) EXPECT_FALSE(eye.rareAllowed);
}

TEST(TitleOverlay, TheFadeMovesToItsTargetAndStops) {
  CTitleOverlay overlay;
  overlay.fade = 0;
  overlay.fadeTarget = 0.5f;
  overlay.Update(0.3f);
  EXPECT_NEAR(overlay.fade, 0.3f, 1e-6);
  overlay.Update(0.3f);
  EXPECT_EQ(overlay.fade, 0.5f);
  EXPECT_NEAR(overlay.time, 0.75f, 1e-6);
}

}  // namespace
