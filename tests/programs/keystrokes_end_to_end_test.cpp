// Keys and chords struck with no delay between them, in the real game program on a display of its own (a
// private Xvfb) driven by xdotool: the name of a new game, the New Level and Level Info fields of the editor
// and its Ctrl shortcuts. Every keystroke counts, the same key struck twice as well as different keys, and
// a chord counts when its key went down while Ctrl was held, however quickly both were let go.
//
// The strokes of a step are sent while the game's process is stopped, and reach it together as it goes on:
// its next look at the window's messages finds them all at once, as a frame slowed by a loaded machine
// finds them. So a step's strokes always fall between the same two polls of the keyboard, however fast the
// machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/types.h>

#include "jas/globals.h"
#include "tests/programs/read_back_settings.h"
#include "tests/programs/program_scratch.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_data.h"
#include "tests/support/frame_report.h"
#include "tests/support/menu_road.h"
#include "tests/support/patience.h"
#include "tests/support/read_file.h"
#include "tests/support/x_window_capture.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The names in a folder.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
    names.insert(it->path().filename().string());
  return names;
}

// What is in `folder` now and was not in `before`, but the temporaries a save writes before it renames them
// into place (hidden, or ending in "~"); waits until something is, as long as `ended` says the game goes on.
std::set<std::string> WaitForNewNames(const fs::path& folder, const std::set<std::string>& before,
                                      const std::function<bool()>& ended) {
  const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
  std::set<std::string> added;
  while (added.empty() && !ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    for (const std::string& name : Names(folder))
      if (before.count(name) == 0 && name.front() != '.' && name.back() != '~') added.insert(name);
  }
  return added;
}

// The frame timings' white lines at the bottom left of the window.
bool TimingsShown(const XWindowPixels& f) {
  if (f.Empty()) return false;
  int white = 0;
  for (int y = f.height - 105; y < f.height - 5; ++y)
    for (int x = 30; x < 330; ++x) white += menuroad::Near(f, x, y, 255, 255, 255, 8) ? 1 : 0;
  return white > 300;
}

// The editor's mode whose button in the left column shows sunk (its left edge in the shadow colour, the
// others' lit), -1 when not one alone does. The buttons stand 40 apart from y = 60.
int SunkMode(const XWindowPixels& f) {
  if (f.Empty()) return -1;
  int brightness[6];
  for (int i = 0; i < 6; ++i) {
    const unsigned char* p = f.At(1, 60 + 40 * i + 20);
    brightness[i] = p[0] + p[1] + p[2];
  }
  int darkest = 0;
  for (int i = 1; i < 6; ++i)
    if (brightness[i] < brightness[darkest]) darkest = i;
  for (int i = 0; i < 6; ++i)
    if (i != darkest && brightness[i] < brightness[darkest] + 60) return -1;
  return darkest;
}

// What a saved level holds, read back by the world library.
struct SavedLevel {
  bool read = false;
  int cols = 0, rows = 0;
  int minPlayers = 0, maxPlayers = 0;
};

class KeystrokesEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!menuroad::OnPath("Xvfb") || !menuroad::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    scratch_ = FreshProgramScratch("KeystrokesEndToEnd");
    ASSERT_TRUE(display_.Start(scratch_)) << "no private X display";
  }
  void TearDown() override {
    if (gamePid_ > 0) kill(gamePid_, SIGCONT);
    if (game_) game_->Signal(SIGKILL);
    game_.reset();
  }

  // Starts the game and takes it through the intro and the splash to the main menu.
  void StartGame() {
    stderr_ = scratch_ / "stderr.txt";
    drawn_ = std::make_unique<DrawnFollower>(stderr_, 1);
    const ChildSpec spec = GameOnDisplay(scratch_, stderr_, display_.Name(), kClass, {"MORVANE_FRAME_REPORT=1"});
    game_ = std::make_unique<ChildProcess>();
    ASSERT_TRUE(game_->Start(spec));
    road_ = std::make_unique<menuroad::Road>(display_.Name(), kClass, [this] { return Ended(); });
    ASSERT_TRUE(road_->ToMainMenu()) << ReadFile(stderr_);
    // The game itself, not the time bound around it, is stopped while strokes are sent: its window says
    // which process it is.
    const std::string window = road_->Window();
    ASSERT_FALSE(window.empty());
    const std::string command = "DISPLAY=" + display_.Name() + " xdotool getwindowpid " + window + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[32] = {};
      if (std::fgets(line, sizeof line, pipe) != nullptr) gamePid_ = std::atoi(line);
      pclose(pipe);
    }
    ASSERT_GT(gamePid_, 0) << "the game's window names no process";
  }
  bool Ended() const { return game_ == nullptr || game_->Ended(); }
  // Starts the game and opens the editor ("Kerrow"), the pointer then away from its controls.
  void StartEditor() {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(road_->ClickMenuButton(3));
    ASSERT_TRUE(road_->WaitFor(menuroad::IsEditor, patience::kHangBound)) << ReadFile(stderr_);
    Run("mousemove 700 40");
  }

  void Run(const std::string& xdotool) { ASSERT_TRUE(road_->Focus() && road_->Run(xdotool)) << xdotool; }
  void SeenByAFrame() {
    ASSERT_TRUE(drawn_->SeenByAFrame([this] { return Ended(); }))
        << "the game drew no frame after the input\n" << ReadFile(stderr_);
  }

  // The xdotool commands sent while the game is stopped; then, going on, it takes their messages in one
  // look, polls the keys at the end of that frame, and acts on them in the next; a frame after that shows
  // what they did.
  void Strike(std::initializer_list<std::string> commands) {
    ASSERT_TRUE(road_->Focus());
    ASSERT_EQ(kill(gamePid_, SIGSTOP), 0);
    // Stopped only once the kernel says so: a frame still running would take some of the messages.
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    while (ProcessState() != 'T' && ProcessState() != 't') {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the game does not stop";
      std::this_thread::sleep_for(5ms);
    }
    bool sent = true;
    for (const std::string& command : commands) sent = road_->Run(command) && sent;
    // A round trip of another client of the X server: by its answer the server has handed the game every
    // message the strokes made.
    sent = road_->Run("getmouselocation") && sent;
    ASSERT_EQ(kill(gamePid_, SIGCONT), 0);
    ASSERT_TRUE(sent) << "xdotool failed";
    SeenByAFrame();
    SeenByAFrame();
  }
  // A chord as xdotool strikes it, Ctrl let go before the key, after a frame has polled Ctrl down.
  void ChordAfterAPoll(const std::string& key) {
    Run("keydown Control_L");
    SeenByAFrame();
    Strike({"keydown --delay 0 " + key + " keyup --delay 0 Control_L keyup --delay 0 " + key});
  }
  char ProcessState() const {
    const std::string stat = ReadFile("/proc/" + std::to_string(gamePid_) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
  }

  // A click at a screen point, the pointer moved there first; clicks further apart than a double click's.
  void Click(int x, int y) {
    std::this_thread::sleep_until(lastClick_ + 700ms);
    Run("mousemove " + std::to_string(x) + " " + std::to_string(y));
    SeenByAFrame();
    Run("mousedown 1");
    SeenByAFrame();
    Run("mouseup 1");
    SeenByAFrame();
    lastClick_ = std::chrono::steady_clock::now();
  }
  XWindowPixels Screenshot(const std::string& name) { return menuroad::Screenshot(kClass, scratch_ / name, 200ms); }

  // The level file read back by the world library, in this process, from a copy of its own.
  SavedLevel ReadLevel(const fs::path& file) {
    SavedLevel saved;
    const fs::path previous = fs::current_path();
    fs::current_path(scratch_);
    EXPECT_TRUE(LoadReadBackSettings());
    fs::copy_file(file, scratch_ / "Data" / "levels" / "zz_read_back.lvl", fs::copy_options::overwrite_existing);
    auto world = std::make_unique<CActionWorld>(nullptr);
    CActionWorld::Current = world.get();
    if (world->LoadTypeDescriptions(GetResourceCatalogue()) && world->LoadLevel("zz_read_back", "")) {
      saved.read = true;
      saved.cols = world->GetTerrain().GetCols();
      saved.rows = world->GetTerrain().GetRows();
      saved.minPlayers = world->minPlayers;
      saved.maxPlayers = world->maxPlayers;
      world->UnloadTypeDescriptions(GetResourceCatalogue());
    }
    world.reset();
    CActionWorld::Current = nullptr;
    ResetResourceCatalogueForTests();
    fs::current_path(previous);
    return saved;
  }

  // Waits until the game's stderr holds `line` (a box's text is written there as the box comes up).
  bool SaidOnStderr(const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    while (ReadFile(stderr_).find(line) == std::string::npos) {
      if (Ended() || std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(100ms);
    }
    return true;
  }
  // Answers the box captioned `caption` with a click on its OK, the one button, centred below the text.
  void AnswerBox(const std::string& caption) {
    menuroad::Found box;
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    while (box.window == 0 && !Ended() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      box = menuroad::FindTitled(caption);
    }
    ASSERT_NE(box.window, 0u) << "no box " << caption;
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(road_->Run("windowraise " + std::to_string(box.window) + " sleep 0.3 mousemove " +
                           std::to_string(box.x + box.width / 2) + " " + std::to_string(box.y + box.height * 72 / 100) +
                           " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1"));
    while (menuroad::FindTitled(caption).window != 0) {
      ASSERT_FALSE(Ended()) << ReadFile(stderr_);
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the box " << caption << " stays";
      std::this_thread::sleep_for(100ms);
    }
    SeenByAFrame();
  }

  static constexpr const char* kClass = "morvane-keystrokes-e2e";
  fs::path scratch_;
  fs::path stderr_;
  menuroad::PrivateDisplay display_;
  std::unique_ptr<ChildProcess> game_;
  pid_t gamePid_ = 0;
  std::unique_ptr<menuroad::Road> road_;
  std::unique_ptr<DrawnFollower> drawn_;
  std::chrono::steady_clock::time_point lastClick_{};
};

// The offered name cleared with End and six BackSpaces, then a name of ten digits each struck twice; Play
// makes the new game's folder under that name.
TEST_F(KeystrokesEndToEndTest, ANewGameNameOfKeysStruckTwiceEachWithNoDelay) {
  StartGame();
  ASSERT_TRUE(road_->ClickMenuButton(0));
  ASSERT_TRUE(road_->WaitFor(menuroad::IsNewGame, patience::kHangBound)) << ReadFile(stderr_);
  Strike({"key --delay 0 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace",
          "type --delay 0 11223344556677889900"});
  Screenshot("name_typed.png");
  const fs::path saves = scratch_ / "Data" / "saves";
  const std::set<std::string> before = Names(saves);
  ASSERT_TRUE(road_->Click(40, 600 - 200 + 15));
  EXPECT_EQ(WaitForNewNames(saves, before, [this] { return Ended(); }),
            std::set<std::string>{"11223344556677889900"});
}

// In the editor: Ctrl+N, a level's name and sizes, Ctrl+I, the players in Level Info and Ctrl+S, the chords
// struck quickly and the fields typed with no delay; the saved level holds what was typed.
TEST_F(KeystrokesEndToEndTest, TheEditorsFieldsAndCtrlShortcutsStruckWithNoDelay) {
  ASSERT_NO_FATAL_FAILURE(StartEditor());

  // Ctrl+N within one frame: the New Level dialog (nothing to save).
  Strike({"key --delay 0 ctrl+n"});
  const auto newLevelShown = [](const XWindowPixels& f) {
    return menuroad::Near(f, 440, 271, 255, 255, 255, 30) && menuroad::Near(f, 560, 250, 255, 255, 255, 30);
  };
  ASSERT_TRUE(newLevelShown(Screenshot("new_level.png"))) << "Ctrl+N opened no New Level";

  // The name, then each size cleared with End and BackSpaces and typed anew.
  Click(440, 270);
  Strike({"type --delay 0 fell22"});
  Click(440, 309);
  Strike({"key --delay 0 End BackSpace BackSpace BackSpace", "type --delay 0 100"});
  Click(440, 339);
  Strike({"key --delay 0 End BackSpace BackSpace BackSpace", "type --delay 0 300"});
  Screenshot("new_level_typed.png");
  const fs::path levels = scratch_ / "Data" / "levels";
  const std::set<std::string> before = Names(levels);
  Click(468, 368);
  const std::set<std::string> made = WaitForNewNames(levels, before, [this] { return Ended(); });
  EXPECT_EQ(made, std::set<std::string>{"fell22.lvl"});
  ASSERT_EQ(made.size(), 1u) << ReadFile(stderr_);
  const fs::path level = levels / *made.begin();

  // Ctrl+I after a frame polled Ctrl down, both let go before the next: Level Info.
  Run("mousemove 700 40");
  ChordAfterAPoll("i");
  const auto levelInfoShown = [](const XWindowPixels& f) {
    return menuroad::Near(f, 450, 254, 255, 255, 255, 30) && menuroad::Near(f, 450, 284, 255, 255, 255, 30) &&
           menuroad::Near(f, 520, 230, 255, 255, 255, 30);
  };
  ASSERT_TRUE(levelInfoShown(Screenshot("level_info.png"))) << "Ctrl+I opened no Level Info";
  Click(450, 284);
  Strike({"key --delay 0 End BackSpace BackSpace BackSpace", "type --delay 0 100"});
  Click(450, 254);
  Strike({"key --delay 0 End BackSpace BackSpace BackSpace", "type --delay 0 33"});
  Screenshot("level_info_typed.png");
  Click(418, 393);

  // Ctrl+S the same way: the level saved again.
  Run("mousemove 700 40");
  SeenByAFrame();
  const fs::file_time_type madeAt = fs::last_write_time(level);
  // The save is done within the frame that reads the chord, frames before these.
  ChordAfterAPoll("s");
  EXPECT_NE(fs::last_write_time(level), madeAt) << "Ctrl+S saved nothing";
  Screenshot("saved.png");

  const SavedLevel saved = ReadLevel(level);
  ASSERT_TRUE(saved.read);
  EXPECT_EQ(saved.cols, 100);
  EXPECT_EQ(saved.rows, 300);
  EXPECT_EQ(saved.minPlayers, 33);
  EXPECT_EQ(saved.maxPlayers, 100);
}

// On the New Game screen, whose name field holds the focus: Ctrl+I shows and hides the frame timings and
// types nothing, and a name typed at once follows the offered one.
TEST_F(KeystrokesEndToEndTest, OnTheNewGameScreenCtrlIShowsTheTimingsAndANameFollowsTheOfferedOne) {
  StartGame();
  ASSERT_TRUE(road_->ClickMenuButton(0));
  ASSERT_TRUE(road_->WaitFor(menuroad::IsNewGame, patience::kHangBound)) << ReadFile(stderr_);
  Run("mousemove 700 40");
  SeenByAFrame();
  EXPECT_FALSE(TimingsShown(Screenshot("new_game.png")));
  Strike({"key --delay 0 ctrl+i"});
  EXPECT_TRUE(TimingsShown(Screenshot("timings_shown.png"))) << "Ctrl+I showed no timings";
  Strike({"key --delay 0 ctrl+i"});
  EXPECT_FALSE(TimingsShown(Screenshot("timings_hidden.png"))) << "Ctrl+I hid no timings";
  Strike({"type --delay 0 Wren"});
  Screenshot("name_typed.png");
  const fs::path saves = scratch_ / "Data" / "saves";
  const std::set<std::string> before = Names(saves);
  ASSERT_TRUE(road_->Click(40, 600 - 200 + 15));
  EXPECT_EQ(WaitForNewNames(saves, before, [this] { return Ended(); }), std::set<std::string>{"TobbleWren"});
}

// F-keys struck together with no delay: the mode of the last one struck is taken, also when they were
// struck while New Level waited.
TEST_F(KeystrokesEndToEndTest, OfTheModeKeysStruckTogetherTheLastStruckPicks) {
  ASSERT_NO_FATAL_FAILURE(StartEditor());
  SeenByAFrame();
  ASSERT_EQ(SunkMode(Screenshot("editor.png")), 0);
  const struct {
    const char* keys;
    bool underNewLevel;
    int mode;  // 0 land .. 5 light
  } cases[] = {
      {"F3 F6", false, 5},          {"F4 F6", false, 5},       {"F6 F4", false, 3}, {"F2 F5", false, 4},
      {"F3 F6 F3", false, 2},       {"F1 F2 F3 F4 F5 F6", true, 5}, {"F6 F5 F4 F3 F2 F1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    if (c.underNewLevel) Strike({"key --delay 0 ctrl+n"});
    Strike({std::string("key --delay 0 ") + c.keys});
    if (c.underNewLevel) Strike({"key --delay 0 Escape"});
    EXPECT_EQ(SunkMode(Screenshot(std::string("mode_") + c.keys + ".png")), c.mode);
  }
}

// A level name typed with a character the game's keyboard layout cannot type (a backslash, which types
// nothing without Shift): OK says it was left out and makes no level; the name left ends in a blank once its
// last two letters are taken back, and is refused; mended, it makes its level.
TEST_F(KeystrokesEndToEndTest, ALevelNameSaysWhatItLeftOutAndNoFileNameEndsInABlank) {
  ASSERT_NO_FATAL_FAILURE(StartEditor());
  Strike({"key --delay 0 ctrl+n"});
  Click(440, 270);
  Strike({"type --delay 0 'M a\\b'"});
  Screenshot("name_typed.png");
  const fs::path levels = scratch_ / "Data" / "levels";
  const std::set<std::string> before = Names(levels);
  // The box holds the game's frames: the click waits for none.
  ASSERT_TRUE(road_->Click(468, 368));
  EXPECT_TRUE(SaidOnStderr("Input Error: A level name cannot hold these characters, and they were left out of "
                           "it: \\"))
      << ReadFile(stderr_);
  ASSERT_NO_FATAL_FAILURE(AnswerBox("Input Error"));
  EXPECT_EQ(Names(levels), before);
  // "M ab" is left: without its last two letters it ends in a blank.
  Click(440, 270);
  Strike({"key --delay 0 End BackSpace BackSpace"});
  ASSERT_TRUE(road_->Click(468, 368));
  EXPECT_TRUE(SaidOnStderr("Input Error: Invalid Name")) << ReadFile(stderr_);
  ASSERT_NO_FATAL_FAILURE(AnswerBox("Input Error"));
  EXPECT_EQ(Names(levels), before);
  Click(440, 270);
  Strike({"key --delay 0 End BackSpace"});
  Click(468, 368);
  EXPECT_EQ(WaitForNewNames(levels, before, [this] { return Ended(); }), std::set<std::string>{"M.lvl"});
}

// Names typed past their field's 20 characters: New Level's OK and New Game's Play say which letters were
// left out, make nothing and keep the dialog or the screen, which answer again: the next OK or Play makes
// the level or the game under the name as it was left.
TEST_F(KeystrokesEndToEndTest, ALevelNameTypedPastItsFieldSaysWhatWasLeftOut) {
  ASSERT_NO_FATAL_FAILURE(StartEditor());
  Strike({"key --delay 0 ctrl+n"});
  Click(440, 270);
  Strike({"type --delay 0 abcdefghijklmnopqrstuvwxy"});
  Screenshot("level_name_typed.png");
  const fs::path levels = scratch_ / "Data" / "levels";
  const std::set<std::string> levelsBefore = Names(levels);
  ASSERT_TRUE(road_->Click(468, 368));
  EXPECT_TRUE(SaidOnStderr("Input Error: A level name cannot hold more than 20 characters, and these were left out "
                           "of it: \"uvwxy\""))
      << ReadFile(stderr_);
  Screenshot("level_name_box.png");
  ASSERT_NO_FATAL_FAILURE(AnswerBox("Input Error"));
  EXPECT_EQ(Names(levels), levelsBefore);
  Click(468, 368);
  EXPECT_EQ(WaitForNewNames(levels, levelsBefore, [this] { return Ended(); }),
            std::set<std::string>{"abcdefghijklmnopqrst.lvl"});

}

// New Game's name: the offered "Tobble" and 16 letters typed after it.
TEST_F(KeystrokesEndToEndTest, APlayerNameTypedPastItsFieldSaysWhatWasLeftOut) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(road_->ClickMenuButton(0));
  ASSERT_TRUE(road_->WaitFor(menuroad::IsNewGame, patience::kHangBound)) << ReadFile(stderr_);
  Strike({"type --delay 0 abcdefghijklmnop"});
  Screenshot("player_name_typed.png");
  const fs::path saves = scratch_ / "Data" / "saves";
  const std::set<std::string> savesBefore = Names(saves);
  ASSERT_TRUE(road_->Click(40, 600 - 200 + 15));
  EXPECT_TRUE(SaidOnStderr("Input Error: A player name cannot hold more than 20 characters, and these were left "
                           "out of it: \"op\""))
      << ReadFile(stderr_);
  ASSERT_NO_FATAL_FAILURE(AnswerBox("Input Error"));
  EXPECT_EQ(Names(saves), savesBefore);
  ASSERT_TRUE(road_->Click(40, 600 - 200 + 15));
  EXPECT_EQ(WaitForNewNames(saves, savesBefore, [this] { return Ended(); }),
            std::set<std::string>{"Tobbleabcdefghijklmn"});
}

}  // namespace
