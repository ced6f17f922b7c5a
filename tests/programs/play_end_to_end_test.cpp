// The real game played as a person plays it, on a display of its own (a private Xvfb) driven by xdotool:
// through the intro, the splash and the main menu into a new game under a typed name; the player walks
// with W and D; Escape asks to quit and the box is answered Yes by a key tap, which saves the game into
// the folder of that name and shows the new-game screen again; Back, Options and Back, Kerrow and the
// editor's quit, Quit. The second start loads the game from the game list and goes on with the player
// where it stood and the time of day; Escape answered by a click, Back, Quit. Screenshots read back from
// the window show each screen. The level's named lights are saved with the game and come back as they
// were saved.
// A player felled by the level's script is told so on the screen, and a new game that ended so under the
// name of a saved game leaves the game list offering only games that load.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

#include "tests/programs/program_scratch.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_data.h"
#include "tests/support/demo_morning.h"
#include "tests/support/frame_report.h"
#include "tests/support/menu_road.h"
#include "tests/support/patience.h"
#include "tests/support/png_writer.h"
#include "tests/support/read_file.h"
#include "tests/support/x_window_capture.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

void Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  ASSERT_NE(status, -1) << command;
  ASSERT_TRUE(ChildEndedWith(ChildExit::FromWaitStatus(status), 0)) << command;
}

// What lump.sav says: the level, the time of day and the player's place (the first two floats of its record).
struct Lump {
  std::string level;
  float time = 0, x = 0, y = 0;
};
bool ReadLump(const fs::path& path, Lump& lump) {
  const std::string bytes = ReadFile(path);
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string::npos || bytes.size() < nul + 13) return false;
  lump.level = bytes.substr(0, nul);
  std::memcpy(&lump.time, bytes.data() + nul + 1, 4);
  std::memcpy(&lump.x, bytes.data() + nul + 5, 4);
  std::memcpy(&lump.y, bytes.data() + nul + 9, 4);
  return true;
}

// The named lights of a level file: each record follows the light class's tag, its 138-byte holder record
// first, then the name and its NUL.
struct LightRecord {
  std::string name;
  std::string holder;
  float X() const { return Float(20); }
  float Y() const { return Float(24); }
  float Float(std::size_t at) const {
    float v = 0;
    std::memcpy(&v, holder.data() + at, 4);
    return v;
  }
};
std::vector<LightRecord> ReadLights(const fs::path& level) {
  static const std::string kTag("\x1D\x46\x2A\x68\xA8\x73\x1E\x41\x91\xB9\x7A\x58\x23\x6E\x04\x24", 16);
  const std::string bytes = ReadFile(level);
  std::vector<LightRecord> lights;
  for (std::size_t at = bytes.find(kTag); at != std::string::npos; at = bytes.find(kTag, at + 16)) {
    const std::size_t name = at + 16 + 138;
    const std::size_t nul = bytes.find('\0', name);
    if (nul == std::string::npos) break;
    lights.push_back({bytes.substr(name, nul - name), bytes.substr(at + 16, 138)});
  }
  return lights;
}
std::vector<std::string> Names(const std::vector<LightRecord>& lights) {
  std::vector<std::string> names;
  for (const LightRecord& light : lights) names.push_back(light.name);
  std::sort(names.begin(), names.end());
  return names;
}

int CountNear(const XWindowPixels& frame, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(frame.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(frame.width, x1); ++x) {
      const unsigned char* p = frame.At(x, y);
      n += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
  return n;
}

// Pixels of the rectangle that went from dirt (redder than green) to grass or back between two frames,
// leaving out the whirlwind's pale blue glows and anything bright.
// `b` is read `dx`, `dy` pixels off, where the same ground shows when the view has moved that far.
int GroundFlips(const XWindowPixels& a, const XWindowPixels& b, int x0, int y0, int x1, int y1, int dx = 0, int dy = 0) {
  auto ground = [](const unsigned char* p) {
    const bool glow = p[2] > p[1] || p[0] + p[1] + p[2] > 400;
    return glow ? 0 : p[0] > p[1] ? 1 : 2;
  };
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const int before = ground(a.At(x, y)), after = ground(b.At(x + dx, y + dy));
      n += before != 0 && after != 0 && before != after ? 1 : 0;
    }
  return n;
}

// How far the view moved between two frames, up to eight pixels each way: the offset at which the ground
// of the box, where nothing walks, changes least. The camera follows the player, whom an animal's shove
// may move a few pixels.
std::pair<int, int> ViewShift(const XWindowPixels& a, const XWindowPixels& b, int x0, int y0, int x1, int y1) {
  std::pair<int, int> best{0, 0};
  int fewest = GroundFlips(a, b, x0, y0, x1, y1);
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx) {
      const int flips = GroundFlips(a, b, x0, y0, x1, y1, dx, dy);
      if (flips < fewest) fewest = flips, best = {dx, dy};
    }
  return best;
}

// Damage numbers are drawn from red (no health left) to green (all of it) with no blue: red and green
// that add up to a full channel.
int DamageNumberPixels(const XWindowPixels& frame) {
  int n = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const unsigned char* p = frame.At(x, y);
      n += p[2] < 30 && std::max(p[0], p[1]) > 120 && std::abs(p[0] + p[1] - 255) < 30 ? 1 : 0;
    }
  return n;
}

// A game being played: no menu backdrop, and the clock's white face at the bottom centre.
bool IsPlayScreen(const XWindowPixels& frame) {
  return !menuroad::IsBackdrop(frame) && CountNear(frame, 350, 572, 450, 598, 235, 235, 235, 25) > 500;
}

// The first line of what a fallen player is told, "You have fallen.", in its light red in the middle of the
// screen.
bool ShowsTheFall(const XWindowPixels& frame) { return CountNear(frame, 200, 220, 600, 280, 255, 89, 76, 40) > 200; }

class PlayEndToEndTest : public ::testing::Test {
 protected:
  static constexpr long kReportEvery = 5;
  void SetUp() override {
    if (!menuroad::OnPath("Xvfb") || !menuroad::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    scratch_ = FreshProgramScratch("PlayEndToEnd");
    ASSERT_TRUE(display_.Start(scratch_)) << "no private X display";
  }
  void TearDown() override {
    if (game_) game_->Signal(SIGKILL);
    game_.reset();
  }

  // Starts the game (with `moreEnv` added to its environment) and takes it to the main menu.
  void StartGame(const std::string& run, const std::vector<std::string>& moreEnv = {}) {
    stderr_ = scratch_ / ("stderr_" + run + ".txt");
    reports_ = std::make_unique<ReportFollower>(stderr_);
    drawn_ = std::make_unique<DrawnFollower>(stderr_, kReportEvery);
    std::vector<std::string> env = {"MORVANE_FRAME_MARK=40", "MORVANE_FRAME_REPORT=" + std::to_string(kReportEvery)};
    env.insert(env.end(), moreEnv.begin(), moreEnv.end());
    const ChildSpec spec = GameOnDisplay(scratch_, stderr_, display_.Name(), kClass, env);
    game_ = std::make_unique<ChildProcess>();
    ASSERT_TRUE(game_->Start(spec));
    road_ = std::make_unique<menuroad::Road>(display_.Name(), kClass, [this] { return game_ && game_->Ended(); });
    // The intro and then the splash, each caught on the screen before an Enter tap ends it. A game played at
    // a fixed time a frame goes through both in a few hundred frames, which a fast machine draws before
    // the first look: then the menu is there already.
    const auto intro = [](const XWindowPixels& f) { return menuroad::Near(f, 5, 300, 237, 241, 255, 12); };
    bool shown = false;
    ASSERT_TRUE(road_->WaitFor([&](const XWindowPixels& f) { return (shown = intro(f)) || menuroad::IsMainMenu(f); },
                               patience::kHangBound))
        << "no intro\n" << ReadFile(stderr_);
    if (shown) {
      Screenshot(run + "_intro.png");
      ASSERT_TRUE(road_->Key("Return"));
      ASSERT_TRUE(road_->WaitFor([&](const XWindowPixels& f) { return !intro(f); }, patience::kHangBound));
      Screenshot(run + "_splash.png");
    }
    ASSERT_TRUE(road_->ToMainMenu()) << ReadFile(stderr_);
    Screenshot(run + "_menu.png");
  }

  // Waits for the game's frame mark: the game is being played.
  void WaitForPlay() {
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < deadline && !game_->Ended()) {
      for (const std::string& line : ReadFileLines(stderr_)) ready = ready || line == "morvane: frame 40 done";
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(ready) << ReadFile(stderr_);
    ASSERT_TRUE(road_->Focus());
  }

  // For typing: each key waits until the game has taken it.
  KeysWatch TakenByTheGame() { return drawn_->Watch([this] { return game_->Ended(); }); }
  // The game's last report of its frames (every fifth frame played), or none yet.
  ReportedFrame LastReport() const { return reports_->Latest(); }
  // Waits for a report that `holds`: what the game has done, in its own time, however slowly it draws. The
  // bound runs from the game's newest report: a busy machine may take many minutes over a few seconds of
  // the game's time, and only a game that reports no new frame for the hang bound has stopped.
  ReportedFrame WaitForReport(const std::function<bool(const ReportedFrame&)>& holds) const {
    ReportedFrame last;
    if (!UntilAReportHolds(*reports_, holds, [this] { return game_->Ended(); }, last))
      ADD_FAILURE() << "the game never reported what was waited for; its last report was frame " << last.frame
                    << (game_->Ended() ? " (the game had ended)" : "");
    return last;
  }
  // Waits until the game has played `seconds` more of its time than it had at its last report.
  void WaitGameSeconds(double seconds) const {
    const double from = LastReport().time;
    WaitForReport([&](const ReportedFrame& f) { return f.time >= from + seconds; });
  }
  // Holds `key` down until the player stands `distance` away from where it stood.
  void WalkHolding(const std::string& key, float distance) const {
    const ReportedFrame from = WaitForReport([](const ReportedFrame& f) { return FindReported(f, "player") != nullptr; });
    const ReportedCharacter start = *FindReported(from, "player");
    ASSERT_TRUE(road_->Focus());
    Shell("xdotool keydown " + key);
    WaitForReport([&](const ReportedFrame& f) {
      const ReportedCharacter* now = FindReported(f, "player");
      return now != nullptr && std::hypot(now->x - start.x, now->y - start.y) >= distance;
    });
    Shell("xdotool keyup " + key);
  }

  // From a menu screen: "Back" (or "Quit" on the main menu) and the screen that should follow.
  void ClickBack(const std::function<bool(const XWindowPixels&)>& next) {
    ASSERT_TRUE(road_->Click(40, 600 - 150 + 15));
    ASSERT_TRUE(road_->WaitFor(next, patience::kHangBound));
  }

  // Quit on the main menu ends the program with status 0.
  void QuitFromMenu() {
    if (!road_->QuitFromMainMenu(*game_)) Screenshot("quit_ignored.png");
    ASSERT_TRUE(game_->Ended()) << "the game goes on after Quit";
    EXPECT_TRUE(ChildEndedWith(game_->Wait(), 0, stderr_));
    game_.reset();
  }

  XWindowPixels Screenshot(const std::string& name) { return menuroad::Screenshot(kClass, scratch_ / name, 300ms); }

  // The status panel's grey frame on the bottom-left edge, the white clock with its black time at the
  // bottom centre, the gold marker over the player and the cyan marker of the place to find.
  void ExpectPlayScreen(const XWindowPixels& frame) {
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    EXPECT_GT(CountNear(frame, 0, 440, 2, 600, 178, 178, 178, 12), 100) << "the status panel's frame";
    EXPECT_GT(CountNear(frame, 350, 572, 450, 598, 235, 235, 235, 25), 500) << "the clock's face";
    EXPECT_GT(CountNear(frame, 360, 575, 440, 595, 0, 0, 0, 40), 10) << "the clock's time";
    EXPECT_GT(CountNear(frame, 0, 0, 800, 600, 230, 184, 38, 40), 20) << "the player's marker";
    EXPECT_GT(CountNear(frame, 0, 0, 800, 600, 77, 230, 255, 50), 20) << "the marker of the place to find";
  }

  // Escape, then the box answered Yes: by the Enter key on it, or by a click on its Yes button.
  void QuitWithYes(bool click, const std::function<bool(const XWindowPixels&)>& back) {
    Shell("xdotool key Escape");
    menuroad::Found box;
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    while (box.window == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      box = menuroad::FindTitled("Vell");
    }
    ASSERT_NE(box.window, 0u) << "no quit question";
    std::this_thread::sleep_for(500ms);
    if (click) {
      // Yes is the left of the box's two buttons, on the row below the question.
      Shell("xdotool mousemove " + std::to_string(box.x + box.width * 74 / 240) + " " +
            std::to_string(box.y + box.height * 72 / 100) + " click 1");
    } else {
      Shell("xdotool windowfocus --sync " + std::to_string(box.window) + " key Return");
    }
    // The game is saved and the screen it was started from is back.
    ASSERT_TRUE(road_->WaitFor(back, patience::kHangBound)) << ReadFile(stderr_);
  }

  static constexpr const char* kClass = "morvane-play-e2e";
  fs::path scratch_;
  fs::path stderr_;
  menuroad::PrivateDisplay display_;
  std::unique_ptr<ChildProcess> game_;
  std::unique_ptr<menuroad::Road> road_;
  std::unique_ptr<ReportFollower> reports_;
  std::unique_ptr<DrawnFollower> drawn_;
};

// Every file and folder under `folder`, one per line, for a failure message.
std::string Listing(const fs::path& folder) {
  std::string out;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    out += "\n  " + fs::relative(it->path(), folder).string();
  return error ? out + "\n  (" + error.message() + ")" : out;
}

TEST_F(PlayEndToEndTest, ThroughTheMenusIntoANewGameAndBackThenTheSavedGameGoesOnWhereItStood) {
  const fs::path lump = scratch_ / "Data" / "saves" / "Wren" / "lump.sav";
  // The morning's boar comes to the camp and shoves whoever stands in its way, and a loaded machine plays
  // more of the game's time between the test's steps: the morning comes an hour late, so that only the
  // keys move the player between the load and the save.
  ASSERT_TRUE(DelayTheMorning(scratch_, 3600));
  StartGame("first");
  ASSERT_TRUE(road_->NewGame("Wren", TakenByTheGame()));
  Screenshot("first_new_game.png");
  WaitForPlay();
  Screenshot("first_start.png");
  // A long press of W (until the player has walked two units), a quick tap of A, and a longer one. The
  // walk goes north and west, over flat meadow however far a busy machine lets it run on: east of the
  // camp the ground falls into the lake's bowl, down which a player left standing slides on, in the game
  // that was saved and again in the one loaded.
  WalkHolding("w", 2.0f);
  Shell("xdotool key a keydown a");
  WaitGameSeconds(0.8);
  Shell("xdotool keyup a");
  WaitGameSeconds(0.5);
  const XWindowPixels walked = Screenshot("first_walked.png");
  ExpectPlayScreen(walked);
  QuitWithYes(false, menuroad::IsNewGame);
  Screenshot("first_back_on_new_game.png");
  Lump first;
  ASSERT_TRUE(ReadLump(lump, first)) << "the saves hold:" << Listing(lump.parent_path().parent_path());
  const fs::file_time_type firstSaved = fs::last_write_time(lump);
  EXPECT_EQ(first.level, "meadow");
  EXPECT_TRUE(fs::is_regular_file(lump.parent_path() / "meadow.lvl"));
  // The demo's first spawn point is (32, 32); the player walked away from it.
  EXPECT_GT(std::hypot(first.x - 32.0f, first.y - 32.0f), 1.0f) << first.x << ", " << first.y;
  // The level's named lights where the level maker put them.
  const fs::path level = lump.parent_path() / "meadow.lvl";
  const std::vector<LightRecord> demo = ReadLights(fs::path(MORVANE_SOURCE_DIR) / "Data" / "levels" / "meadow.lvl");
  const std::vector<LightRecord> firstLights = ReadLights(level);
  EXPECT_EQ(Names(firstLights), (std::vector<std::string>{"torch", "torch"}));
  for (const LightRecord& placed : demo) {
    const bool kept = std::any_of(firstLights.begin(), firstLights.end(), [&](const LightRecord& saved) {
      return saved.name == placed.name && saved.X() == placed.X() && saved.Y() == placed.Y();
    });
    EXPECT_TRUE(kept) << placed.name << " at " << placed.X() << ", " << placed.Y();
  }
  ClickBack(menuroad::IsMainMenu);
  ASSERT_TRUE(road_->ClickMenuButton(2));
  ASSERT_TRUE(road_->WaitFor(menuroad::IsOptions, patience::kHangBound));
  Screenshot("first_options.png");
  ClickBack(menuroad::IsMainMenu);
  EXPECT_TRUE(fs::is_regular_file(scratch_ / "Data" / "global_vars" / "vell_globals_test.jas"));
  // Kerrow opens the level editor on its own level; the toolbar's quit button, in the bottom-right
  // corner, leaves it (nothing was changed, so nothing is asked) and the menu is back as it was.
  ASSERT_TRUE(road_->ClickMenuButton(3));
  ASSERT_TRUE(road_->WaitFor(menuroad::IsEditor, patience::kHangBound)) << ReadFile(stderr_);
  Screenshot("first_editor.png");
  ASSERT_TRUE(road_->Click(800 - 20, 600 - 20));
  ASSERT_TRUE(road_->WaitFor(menuroad::IsMainMenu, patience::kHangBound)) << ReadFile(stderr_);
  Screenshot("first_menu_again.png");
  QuitFromMenu();

  StartGame("second");
  ASSERT_TRUE(road_->LoadFirstGame());
  Screenshot("second_game_list.png");
  WaitForPlay();
  const XWindowPixels resumed = Screenshot("second_start.png");
  ExpectPlayScreen(resumed);
  QuitWithYes(true, menuroad::IsSelectGame);
  // The game loaded and saved again was this one.
  EXPECT_NE(fs::last_write_time(lump), firstSaved) << "the saves hold:" << Listing(lump.parent_path().parent_path());
  Lump second;
  ASSERT_TRUE(ReadLump(lump, second));
  EXPECT_EQ(second.level, "meadow");
  EXPECT_NEAR(second.x, first.x, 0.5f);
  EXPECT_NEAR(second.y, first.y, 0.5f);
  // The clock went on from where it was left (about a game minute a real second), not from a new morning.
  EXPECT_GE(second.time, first.time);
  EXPECT_LT(second.time, first.time + 60.0f);
  // The lights came back as saved: the same places, heights and colours (the range flickers, and the spot's
  // cutoff with it).
  const std::vector<LightRecord> secondLights = ReadLights(level);
  ASSERT_EQ(Names(secondLights), Names(firstLights));
  for (const LightRecord& light : secondLights) {
    const bool same = std::any_of(firstLights.begin(), firstLights.end(), [&](const LightRecord& saved) {
      return saved.name == light.name && saved.X() == light.X() && saved.Y() == light.Y() &&
             saved.holder.substr(12, 28) == light.holder.substr(12, 28) && saved.holder.substr(90) == light.holder.substr(90);
    });
    EXPECT_TRUE(same) << light.name << " at " << light.X() << ", " << light.Y();
  }
  ClickBack(menuroad::IsMainMenu);
  QuitFromMenu();
}

// The demo's morning: the greeting rises over the camp, the whirlwind west of the camp twists the edge of
// the dirt path into the grass, and the bite twelve seconds in shows its numbers over the bitten animals.
TEST_F(PlayEndToEndTest, TheMorningGreetsSwirlsTheGroundAndShowsTheBitesDamage) {
  // Every frame is a twentieth of a second of the game's time, however slowly the machine draws it: the
  // whirlwind's ground swirls come at its own switches, at most one a frame, and a machine drawing two
  // frames a second leaves too few of them to see. The untouched ground is taken after the game's fortieth
  // frame, and a fast machine draws many more before the picture is taken: the morning's events come
  // thirty seconds late, and the frame is checked to be before the whirlwind.
  constexpr double kLate = 30;
  constexpr double kWhirlwind = kLate + 4;
  ASSERT_TRUE(DelayTheMorning(scratch_, static_cast<int>(kLate)));
  StartGame("effects", {"MORVANE_FRAME_TIME=0.05"});
  ASSERT_TRUE(road_->NewGame("Effects", TakenByTheGame()));
  WaitForPlay();
  const XWindowPixels first = Screenshot("effects_start.png");
  ASSERT_FALSE(first.Empty());
  // The report after the newest one seen once the frame is taken is of a frame at least as late as it.
  const long seen = LastReport().frame;
  ASSERT_LT(WaitForReport([seen](const ReportedFrame& f) { return f.frame > seen; }).time, kWhirlwind)
      << "the first frame was taken after the whirlwind had come";
  EXPECT_GT(CountNear(first, 200, 60, 600, 180, 255, 217, 102, 45), 40) << "the greeting over the camp";
  // A tap of Tab does nothing here: the player stays where the camera keeps the whirlwind in view. The
  // whirlwind comes four seconds in and lives five, and its glows have faded two seconds later: the
  // twisted ground is left bare.
  Shell("xdotool key Tab");
  WaitForReport([](const ReportedFrame& f) { return f.time >= kLate + 11.0; });
  const XWindowPixels later = Screenshot("effects_swirled.png");
  ASSERT_FALSE(later.Empty());
  // The whirlwind stands on the path's northern edge left of the camp; the path's southern edge below
  // the camp, where nothing walks, is the control.
  // The animals may have shoved the player (and the camera with it) a little: both boxes are compared
  // where the ground moved to. Thrown far by the
  // boar's blows, the two frames show different ground and say nothing.
  const auto [dx, dy] = ViewShift(first, later, 300, 395, 390, 475);
  const int swirled = GroundFlips(first, later, 90, 270, 190, 350, dx, dy);
  const int still = GroundFlips(first, later, 300, 395, 390, 475, dx, dy);
  if (still < 200) {
    EXPECT_GT(swirled, 40) << "the ground under the whirlwind";
    EXPECT_LT(still * 3, swirled) << "the ground elsewhere";
  } else {
    std::cerr << "the view moved between the two frames (" << still << " flips where nothing walks, " << dx << ", " << dy
              << " pixels off)\n";
  }
  // Counted against the fewer of the two frames before the bite, where grass and the fire give a few such
  // pixels of their own and a boar's blow at the player may show a number that has faded since; the most
  // any later frame shows is what counts, as the bite's numbers rise and fade.
  const int ground = std::min(DamageNumberPixels(first), DamageNumberPixels(later));
  // The bite comes twelve seconds into the level's morning (about fifteen into the game's report, which
  // also counts the level's first frames); the screen is watched for half a minute of the game's time more.
  int shown = 0;
  while (shown < ground + 20 && LastReport().time < kLate + 45.0 && !game_->Ended()) {
    std::this_thread::sleep_for(100ms);
    shown = std::max(shown, DamageNumberPixels(Screenshot("effects_bite.png")));
  }
  EXPECT_GE(shown, ground + 20) << "a damage number over a bitten animal";
  game_->Signal(SIGKILL);
  game_.reset();
}

// S held from the first spawn point into the camp's gate, until its greeting holds the world; the game is
// left and saved while the greeting waits for its answer, and loaded again: from the loaded game's first
// reported frame the marker over the player is drawn and the player stands where it was saved, and so it
// stays while the greeting waits again.
TEST_F(PlayEndToEndTest, AGameSavedWhileTheGreetingWaitsLoadsWithTheMarkerDrawnAndThePlayerWhereItStood) {
  const fs::path lump = scratch_ / "Data" / "saves" / "Wren" / "lump.sav";
  StartGame("greeted", {"MORVANE_FRAME_TIME=0.05"});
  ASSERT_TRUE(road_->NewGame("Wren", TakenByTheGame()));
  WaitForPlay();
  WaitForReport([](const ReportedFrame& f) { return FindReported(f, "player") != nullptr; });
  ASSERT_TRUE(road_->Focus());
  // Held: the key still down, the player has not moved for a second of the game's time, south of the camp.
  Shell("xdotool keydown s");
  ReportedCharacter last;
  double stillSince = -1;
  WaitForReport([&](const ReportedFrame& f) {
    const ReportedCharacter* player = FindReported(f, "player");
    if (player == nullptr) return false;
    const bool still = player->y > 36.0f && player->x == last.x && player->y == last.y;
    if (!still) stillSince = -1;
    else if (stillSince < 0) stillSince = f.time;
    last = *player;
    return stillSince >= 0 && f.time >= stillSince + 1.0;
  });
  Shell("xdotool keyup s");
  Screenshot("greeted_held.png");
  QuitWithYes(false, menuroad::IsNewGame);
  Lump saved;
  ASSERT_TRUE(ReadLump(lump, saved)) << ReadFile(stderr_);
  EXPECT_NEAR(saved.x, last.x, 0.001f);
  EXPECT_NEAR(saved.y, last.y, 0.001f);
  ClickBack(menuroad::IsMainMenu);

  const long left = LastReport().frame;
  ASSERT_TRUE(road_->LoadFirstGame());
  const auto check = [&](const ReportedFrame& f, bool drawn) {
    const ReportedCharacter* player = FindReported(f, "player");
    ASSERT_NE(player, nullptr) << "frame " << f.frame;
    EXPECT_NEAR(player->x, saved.x, 0.001f) << "frame " << f.frame;
    EXPECT_NEAR(player->y, saved.y, 0.001f) << "frame " << f.frame;
    const bool marked = std::any_of(f.markers.begin(), f.markers.end(), [](const ReportedMarker& m) { return m.over == "player"; });
    EXPECT_TRUE(marked || !drawn) << "frame " << f.frame << " names no marker over the player";
  };
  // The first game's last frame was at most four after its last report, so the loaded game's first frame,
  // whose draw was still of the menus, is at most five after it: the report after that one is of a frame the
  // loaded game drew, at most ten frames in.
  const ReportedFrame first = WaitForReport([&](const ReportedFrame& f) { return f.frame > left; });
  check(first, first.frame > left + kReportEvery);
  check(WaitForReport([&](const ReportedFrame& f) { return f.frame > left + kReportEvery; }), true);
  Screenshot("greeted_loaded.png");
  WaitGameSeconds(2.0);
  check(LastReport(), true);
  game_->Signal(SIGKILL);
  game_.reset();
}

// A saved game, and a new game under its name whose player the level's script fells a second in: the player
// is told so on the screen; Escape and Yes go back to the new-game screen and save nothing, so that folder
// holds no game. The game list then offers first another saved game (named after it), which loads.
TEST_F(PlayEndToEndTest, AFallenPlayerIsToldSoAndTheGameListOffersOnlyGamesThatLoad) {
  const fs::path saves = scratch_ / "Data" / "saves";
  StartGame("saving");
  ASSERT_TRUE(road_->NewGame("Yarrow", TakenByTheGame()));
  WaitForPlay();
  QuitWithYes(false, menuroad::IsNewGame);
  ClickBack(menuroad::IsMainMenu);
  QuitFromMenu();
  ASSERT_TRUE(fs::is_regular_file(saves / "Yarrow" / "lump.sav")) << "the saves hold:" << Listing(saves) << "\n"
                                                                   << ReadFile(stderr_);
  fs::copy(saves / "Yarrow", saves / "Wren", fs::copy_options::recursive);
  // The meadow's morning fells the player a second after the game begins.
  const fs::path script = scratch_ / "Data" / "scripts" / "meadow.gus";
  std::string text = ReadFile(script);
  const std::string first = "#sequence \"dawn\";\n";
  const std::size_t dawn = text.find(first);
  ASSERT_NE(dawn, std::string::npos) << "the meadow's script no longer has its dawn";
  text.insert(dawn + first.size(), "# timer_make(\"fall\", 1, \"char_damage(\\\"player\\\", 1000);\");\n");
  { std::ofstream(script, std::ios::trunc) << text; }

  StartGame("falling");
  ASSERT_TRUE(road_->NewGame("Wren", TakenByTheGame()));
  ASSERT_TRUE(road_->WaitFor(ShowsTheFall, patience::kHangBound)) << ReadFile(stderr_);
  Screenshot("falling_fallen.png");
  EXPECT_FALSE(fs::exists(saves / "Wren" / "lump.sav")) << "the new game emptied the folder";
  QuitWithYes(false, menuroad::IsNewGame);
  EXPECT_TRUE(fs::is_directory(saves / "Wren"));
  EXPECT_FALSE(fs::exists(saves / "Wren" / "lump.sav")) << "the fallen player was saved";
  ClickBack(menuroad::IsMainMenu);
  const long fallen = LastReport().frame;
  ASSERT_TRUE(road_->LoadFirstGame());
  // A game offered that does not load shows its box (and would end the program once it is answered), whose
  // text is on stderr at once; one that loads is played, and its frames are reported, however long the
  // machine takes over the load.
  LineFollower said(stderr_);
  bool failed = false;
  const ReportedFrame loaded = WaitForReport([&](const ReportedFrame& f) {
    for (const std::string& line : said.NewLines()) failed = failed || line.find("Game Loading Error!") != std::string::npos;
    return failed || f.frame > fallen;
  });
  ASSERT_FALSE(failed) << "the first game offered does not load\n" << ReadFile(stderr_);
  ASSERT_GT(loaded.frame, fallen) << "the loaded game was never played\n" << ReadFile(stderr_);
  ASSERT_TRUE(road_->WaitFor(IsPlayScreen, patience::kHangBound));
  Screenshot("falling_loaded.png");
  ASSERT_TRUE(road_->Focus());
  QuitWithYes(true, menuroad::IsSelectGame);
  ClickBack(menuroad::IsMainMenu);
  QuitFromMenu();
  EXPECT_TRUE(fs::is_regular_file(saves / "Yarrow" / "lump.sav"));
}

}  // namespace
