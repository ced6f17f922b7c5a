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
  StartGame();
  ASSERT_TRUE(road_->ClickMenuButton(3));  // Kerrow
  ASSERT_TRUE(road_->WaitFor(menuroad::IsEditor, patience::kHangBound)) << ReadFile(stderr_);
  Run("mousemove 700 40");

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

}  // namespace
