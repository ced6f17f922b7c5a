// Starts the real game program as a child process and checks how it ended and what it wrote on stderr
// (where every box goes): a normal run from the source folder and from elsewhere, broken settings, no sound
// device, no data and no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>
#include <vector>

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

constexpr const char* kFrameLine = "morvane: frame 100 done";
constexpr const char* kGravityLine = "Global Var Error: env_gravity does not exist or is of the incorrect type.";
constexpr const char* kSilentLine = "Audio: no sound device could be opened; running with silent output.";
constexpr int kExitFailure = 1;
// Where the start camera (over the first spawn point, (32, 32)) shows the demo level's grass at (32, 48),
// the middle of its dirt band at (32, 38) and the middle of its lake at (41, 25).
constexpr int kGrassX = 400, kGrassY = 540;
constexpr int kDirtX = 400, kDirtY = 380;
constexpr int kLakeX = 590, kLakeY = 125;
// The demo morning's explosion goes off south-east of the fire; its scorch lies there.
constexpr int kScorchX = 490, kScorchY = 272;

struct RunResult {
  bool reachedMark = false;
  // The game went quiet for the whole hang bound and the test ended it.
  bool stoppedByTest = false;
  ChildExit end;
  std::vector<std::string> stderrLines;
  // The game exited with `status`; otherwise the failure says how it ended, with its stderr.
  ::testing::AssertionResult EndedWith(int status) const;
  // Why a run stopped short of its mark: who ended the game and how, and the last lines it wrote.
  std::string Ending() const;
};

bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line == wanted) return true;
  return false;
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  int count = 0;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) ++count;
  return count;
}

std::string GameBinary() { return std::string(MORVANE_BINARY_DIR) + "/morvane"; }

// How often a game run reports its frames when the run does not say.
constexpr long kDefaultReportEvery = 20;

// How a run reaches its game: through the menus into a new one or the first saved one, or not at all (a
// start that fails before the menus).
enum class Way { kNewGame, kLoadGame, kNone };

struct GameRun {
  explicit GameRun(fs::path folder, Way way = Way::kNewGame) : workDir(std::move(folder)), way(way) {}
  fs::path workDir;
  Way way;
  // The frame after which the game is asked to quit.
  long frameMark = 100;
  fs::path binary = GameBinary();
  std::vector<std::string> dropEnv;
  std::vector<std::string> addEnv;
  // Runs once the mark is reached, while the game still shows its frames.
  std::function<void()> onMark;
  // Runs about every 50 ms from the time the game was started until the mark (input for a long game).
  std::function<void()> whilePlaying;
  // How long the game may go without a word on stderr before it is taken to hang, in seconds of the test's
  // clock.
  int markWithin = static_cast<int>(patience::kHangBound.count());
};

std::string FrameLine(long frame) { return "morvane: frame " + std::to_string(frame) + " done"; }

// Runs the game, goes through the menus on the display of this process (a private one) as the run says,
// plays until the frame mark (the 100th frame of the game unless the run says otherwise), then sends
// SIGTERM and waits for the end; a game that ends by itself (a failed start) is simply waited for.
RunResult RunGame(const GameRun& run, const fs::path& stderrFile) {
  RunResult result;
  ChildSpec spec;
  // The test itself stops a game that hangs; timeout passes on the SIGTERM the test sends at the mark and
  // kills a game that has not ended five minutes later (a sanitizer build's shutdown on a loaded machine
  // needs far more than seconds).
  spec.argv = {"timeout", "-k", "300", "1d", run.binary.string()};
  // A sanitizer build lists the suppressions it used on stderr; only the game's own lines are wanted there.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // The game reports its frames, so that a long wait for the mark goes on as long as the game plays; unless
  // the run asked for the reports itself, they are left out of the lines the run's test reads.
  const std::vector<std::string> defaults = {"MORVANE_HEADLESS=1", "MORVANE_FRAME_MARK=" + std::to_string(run.frameMark),
                                            "MORVANE_FRAME_REPORT=" + std::to_string(kDefaultReportEvery),
                                            "SDL_AUDIODRIVER=dummy",
                                            "ALSOFT_DRIVERS=null",
                                            "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":print_suppressions=0"};
  bool ownReports = false;
  // The run's own settings win over the defaults.
  for (const std::string& entry : defaults) {
    const std::string name = child_process_detail::NameOf(entry);
    bool overridden = child_process_detail::Listed(run.dropEnv, name);
    for (const std::string& own : run.addEnv) overridden = overridden || child_process_detail::NameOf(own) == name;
    if (name == "MORVANE_FRAME_REPORT") ownReports = overridden;
    if (!overridden) spec.addEnv.push_back(entry);
  }
  spec.addEnv.insert(spec.addEnv.end(), run.addEnv.begin(), run.addEnv.end());
  // The menus are driven through the window found by its class.
  std::string wmClass;
  for (const std::string& own : run.addEnv)
    if (child_process_detail::NameOf(own) == "SDL_VIDEO_X11_WMCLASS") wmClass = own.substr(own.find('=') + 1);
  if (wmClass.empty()) {
    wmClass = "morvane-program-" + std::to_string(getpid());
    if (run.way != Way::kNone) spec.addEnv.push_back("SDL_VIDEO_X11_WMCLASS=" + wmClass);
  }
  spec.dropEnv = run.dropEnv;
  spec.workDir = run.workDir;
  spec.stderrFile = stderrFile;
  ChildProcess game;
  if (!game.Start(spec)) return result;
  if (run.way != Way::kNone) {
    const char* display = std::getenv("DISPLAY");
    menuroad::Road road(display != nullptr ? display : "", wmClass);
    const bool menu = road.ToMainMenu();
    if (menu) {
      if (run.way == Way::kNewGame) road.NewGame();
      else road.LoadFirstGame();
    }
  }
  // The bound runs from the game's last word: a long game, which reports its frames, is waited for as long as
  // it goes on playing them, however slowly. The frames drawn on other screens do not count: a game stuck
  // in a menu draws on without playing.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.markWithin);
  const std::string markLine = FrameLine(run.frameMark);
  LineFollower said(stderrFile);
  bool marked = false;
  bool finished = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (game.Ended()) {
      finished = true;
      break;
    }
    for (const std::string& line : said.NewLines()) {
      marked = marked || line == markLine;
      if (!IsDrawnLine(line)) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.markWithin);
    }
    if (marked) {
      result.reachedMark = true;
      if (run.onMark) run.onMark();
      break;
    }
    if (run.whilePlaying) run.whilePlaying();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // timeout passes the signal on to the game.
  if (!finished) game.Signal(SIGTERM);
  result.stoppedByTest = !finished && !marked;
  result.end = game.Wait();
  for (std::string& line : ReadFileLines(stderrFile))
    if (ownReports || !IsReportLine(line)) result.stderrLines.push_back(std::move(line));
  return result;
}

// Calls `done` over and over until it holds, while the game whose stderr is `stderrFile` plays on, up to its
// played frame `lastFrame` (what is waited for comes at a time of the game's own); false once that frame has
// passed without it, or when the game has reported no new frame for the hang bound.
bool UntilTheGameFrame(const fs::path& stderrFile, long lastFrame, const std::function<bool()>& done) {
  ReportFollower reports(stderrFile);
  ReportedFrame last;
  bool seen = false;
  UntilAReportHolds(
      reports, [&](const ReportedFrame& f) { return (seen = done()) || f.frame > lastFrame; }, [] { return false; }, last);
  return seen;
}

// Writes `lines` over the file, each ending in a newline.
void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
}

// The settings line that adds the global `name` in the game root's Data/ replaced by `line`.
void ReplaceSetting(const fs::path& data, const std::string& name, const std::string& line) {
  const fs::path settings = data / "global_vars" / "vell_globals.jas";
  std::vector<std::string> lines = ReadFileLines(settings);
  for (std::string& old : lines)
    if (old.find("\"" + name + "\"") != std::string::npos) old = line;
  WriteLines(settings, lines);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& line : lines) out << line << "\n";
  return out.str();
}

::testing::AssertionResult RunResult::EndedWith(int status) const {
  return ChildEndedWith(end, status, Joined(stderrLines));
}

std::string RunResult::Ending() const {
  constexpr std::size_t kLastLines = 40;
  std::ostringstream out;
  out << (stoppedByTest ? "the game wrote nothing for the hang bound, and the test ended it: it " : "the game ")
      << end.Description() << "; the end of its stderr:\n";
  const std::size_t from = stderrLines.size() > kLastLines ? stderrLines.size() - kLastLines : 0;
  for (std::size_t i = from; i < stderrLines.size(); ++i) out << stderrLines[i] << "\n";
  return out.str();
}

// A scratch folder per test under the build folder.
fs::path FreshScratch(const fs::path& base) {
  const fs::path scratch = base / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  return scratch;
}

class GameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!menuroad::OnPath("Xvfb") || !menuroad::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    scratch_ = FreshScratch(fs::path(MORVANE_BINARY_DIR) / "tests-programs");
    // A display of its own: the menus are driven by key taps and clicks that no other window may take.
    ASSERT_TRUE(display_.Start(scratch_)) << "no private X display";
  }
  // The demo data copied into the scratch folder, without saved games: the game saves its game there.
  fs::path CopyData() const {
    CopyDemoData(scratch_ / "Data");
    return scratch_;
  }
  fs::path scratch_;
  menuroad::PrivateDisplay display_;
};

TEST_F(GameProgramTest, RunsAHundredFramesAndQuitsCleanlyOnSigterm) {
  const RunResult run = RunGame(GameRun(CopyData()), scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  // Nothing but the frame mark: a box would have written "caption: text" here.
  EXPECT_EQ(run.stderrLines, std::vector<std::string>{kFrameLine}) << Joined(run.stderrLines);
}

// The demo's start level plays: its scripts and the world run every frame and time their parts into the
// profiling figures, and nothing goes wrong on the way.
TEST_F(GameProgramTest, PlaysTheStartLevelForSixHundredFramesWithItsProfilingFigures) {
  const char* const figures[] = {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"};
  GameRun game(CopyData());
  game.frameMark = 600;
  std::string names;
  for (const char* name : figures) names += std::string(names.empty() ? "" : ",") + name;
  game.addEnv = {"MORVANE_FRAME_MARK_GLOBALS=" + names};
  const RunResult run = RunGame(game, scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  // The frame line, then one line per figure; a box would have written "caption: text" among them.
  ASSERT_EQ(run.stderrLines.size(), 1 + std::size(figures)) << Joined(run.stderrLines);
  EXPECT_EQ(run.stderrLines[0], FrameLine(600));
  for (std::size_t i = 0; i < std::size(figures); ++i) {
    const std::string prefix = std::string("morvane: ") + figures[i] + " = ";
    const std::string& line = run.stderrLines[i + 1];
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const double ms = std::strtod(line.c_str() + prefix.size(), nullptr);
    // Written every frame: a time was taken (never the 0 it was declared with) and it is a frame's part.
    EXPECT_GT(ms, 0.0) << line;
    EXPECT_LT(ms, 1000.0) << line;
  }
}

// Leaving saves the game into its folder, and the next start goes on with it: the player stands where it
// stood, with what it had.
TEST_F(GameProgramTest, TheGameIsSavedOnTheWayOutAndGoesOnAtTheNextStart) {
  const fs::path root = CopyData();
  const fs::path save = root / "Data" / "saves" / "Tobble";
  RunResult run = RunGame(GameRun(root), scratch_ / "stderr.txt");
  EXPECT_TRUE(run.EndedWith(0));
  ASSERT_TRUE(fs::is_regular_file(save / "lump.sav"));
  ASSERT_TRUE(fs::is_regular_file(save / "meadow.lvl"));
  const std::string lump = ReadFile(save / "lump.sav");
  EXPECT_EQ(lump.substr(0, 7), std::string("meadow\0", 7));

  // A second run loads it from the game list without a word and saves it again on the way out.
  run = RunGame(GameRun(root, Way::kLoadGame), scratch_ / "stderr2.txt");
  EXPECT_TRUE(run.EndedWith(0));
  EXPECT_EQ(run.stderrLines, std::vector<std::string>{kFrameLine}) << Joined(run.stderrLines);
  EXPECT_TRUE(fs::is_regular_file(save / "lump.sav"));

  // A damaged save is reported, not played over: the game ends with a failure and leaves it for a look.
  { std::ofstream(save / "lump.sav", std::ios::binary | std::ios::trunc) << "meadow"; }
  run = RunGame(GameRun(root, Way::kLoadGame), scratch_ / "stderr3.txt");
  EXPECT_TRUE(run.EndedWith(kExitFailure));
  // The terminal first says where the file stopped reading, then the box.
  ASSERT_EQ(run.stderrLines.size(), 3u) << Joined(run.stderrLines);
  EXPECT_EQ(run.stderrLines[0],
            "Saved game " + (save / "lump.sav").string() + ": reading stopped at the level's name at byte 0: the file ends.");
  EXPECT_EQ(run.stderrLines[1], "Game Loading Error!: Failed Loading Saved Game: " + save.string() + "/");
  EXPECT_EQ(run.stderrLines[2], "MAIN LOOP ERROR: MainUpdate Failed.");
  EXPECT_EQ(ReadFile(save / "lump.sav"), "meadow");
}

// A start level that does not load ends the game at once with its own box and a failure status.
// The demo level shows its ground: grass, the band of dirt and the lake, each at the place the start
// camera projects it to (measured once from the level's layout; the screenshot is kept beside the test's
// scratch folder for a person to look at).
TEST_F(GameProgramTest, TheStartLevelShowsGrassDirtAndTheLake) {
  struct Spot {
    const char* what;
    int x, y;  // pixels from the top left of the 800 x 600 frame
    bool (*looks)(int r, int g, int b);
  };
  const auto grass = [](int r, int g, int b) { return g > r + 20 && g > b + 20; };
  // Brown; under the plain morning light, with no fire or flash near, the band reads about 57 40 15 there.
  const auto dirt = [](int r, int g, int b) { return r > g + 10 && g > b + 10 && r > 40; };
  // The lake is opaque there and shows the pale sky it reflects under the level's light.
  const auto lake = [](int r, int g, int b) { return r > 80 && g > 90 && b > 80; };
  const Spot spots[] = {{"grass", kGrassX, kGrassY, grass}, {"dirt", kDirtX, kDirtY, dirt}, {"lake", kLakeX, kLakeY, lake}};
  const auto shows = [&](const XWindowPixels& frame, const Spot& spot) {
    const unsigned char* p = frame.At(spot.x, spot.y);
    return spot.looks(p[0], p[1], p[2]);
  };

  // Under load the first frames can each take half a second of game time: the morning's explosion would throw
  // the player, and the camera with them, before the frame is caught.
  const fs::path data = CopyData();
  ASSERT_TRUE(DelayTheMorning(data, 100));
  GameRun game(data);
  game.frameMark = 120;
  // Other tests' windows share the display: this game's window is found by a class name of its own, raised,
  // and read again until it shows a whole frame (a loaded machine may take a while to draw after the raise).
  const std::string wmClass = "morvane-ground-" + std::to_string(getpid());
  game.addEnv = {"SDL_VIDEO_X11_WMCLASS=" + wmClass};
  XWindowPixels frame;
  game.onMark = [&] {
    const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
    do {
      frame = CaptureXWindow(wmClass, std::chrono::milliseconds(300));
      if (!frame.Empty() && shows(frame, spots[0]) && shows(frame, spots[1]) && shows(frame, spots[2])) break;
    } while (std::chrono::steady_clock::now() < deadline);
  };
  const RunResult run = RunGame(game, scratch_ / "stderr.txt");
  ASSERT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  ASSERT_FALSE(frame.Empty()) << "no window of class " << wmClass << " on the display";
  WritePng((scratch_ / "meadow.png").string(), frame.width, frame.height, frame.BottomUp());
  for (const Spot& spot : spots) {
    const unsigned char* p = frame.At(spot.x, spot.y);
    EXPECT_TRUE(shows(frame, spot)) << spot.what << " at " << spot.x << "," << spot.y << " reads " << int(p[0]) << " "
                                    << int(p[1]) << " " << int(p[2]);
  }
}

// The demo's explosion leaves a scorch in the meadow: burnt, unlike grass, where there was only grass before.
TEST_F(GameProgramTest, TheDemoExplosionScorchesTheMeadow) {
  // Pixels of the 30 x 30 square round the scorch that are dark and not green.
  const auto burnt = [](const XWindowPixels& frame) {
    int n = 0;
    for (int y = kScorchY - 15; y < kScorchY + 15; ++y)
      for (int x = kScorchX - 15; x < kScorchX + 15; ++x) {
        const unsigned char* p = frame.At(x, y);
        n += p[0] < 70 && p[1] < p[0] * 13 / 10 + 6 && p[2] < 40;
      }
    return n;
  };
  // Every frame is a twentieth of a second of the game's time, however slowly the machine draws it, and the
  // morning starts thirty seconds (six hundred frames) late: the meadow is seen untouched long before the
  // morning's boar, as dark as a scorch, and its blast (35 seconds in, frame 700) come. By frame 1200 the
  // scorch has long been drawn.
  constexpr long kScorchedBy = 1200;
  const fs::path data = CopyData();
  ASSERT_TRUE(DelayTheMorning(data, 30));
  GameRun game(data);
  game.frameMark = 20;
  const std::string wmClass = "morvane-scorch-" + std::to_string(getpid());
  game.addEnv = {"SDL_VIDEO_X11_WMCLASS=" + wmClass, "MORVANE_FRAME_TIME=0.05", "MORVANE_VSYNC=0"};
  const fs::path stderrFile = scratch_ / "stderr.txt";
  XWindowPixels before, after;
  game.onMark = [&] {
    UntilTheGameFrame(stderrFile, kScorchedBy, [&] {
      XWindowPixels frame = CaptureXWindow(wmClass, std::chrono::milliseconds(300));
      if (frame.Empty()) return false;
      // The first whole frame of the meadow (grass where grass is; not one still fading in).
      const unsigned char* g = frame.At(kGrassX, kGrassY);
      if (before.Empty() && g[1] > g[0] + 20 && g[1] > g[2] + 20) before = frame;
      after = frame;
      return !before.Empty() && burnt(after) > 400;
    });
  };
  const RunResult run = RunGame(game, stderrFile);
  ASSERT_TRUE(run.reachedMark) << run.Ending();
  ASSERT_FALSE(after.Empty()) << "no window of class " << wmClass << " on the display";
  WritePng((scratch_ / "scorch.png").string(), after.width, after.height, after.BottomUp());
  ASSERT_FALSE(before.Empty()) << "the meadow was never seen whole";
  EXPECT_LT(burnt(before), 100);
  EXPECT_GT(burnt(after), 400);
}

// A place the player walks to by W, A, S, D or the arrow keys, for at most so many game frames (a place
// beyond an edge is walked at until the time is up), painting on the way or not.
struct Waypoint {
  float x, y;
  long frames;
  bool arrows, paint;
};

// What a round of play left: how the game ended, how many steps of the round the player walked, and the
// reported frames.
struct Round {
  RunResult run;
  std::size_t steps = 0;
  std::vector<ReportedFrame> frames;
};

std::string Described(const ScreenBox& b) {
  std::ostringstream out;
  out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
  return out.str();
}

// A new game on the demo data in `workDir`, at a fixed frame time of 0.05 s (the same game however busy
// the machine), for `frames` frames, reported every ten, the player steered round `way` (over and over) by
// its last reported place, the letter keys or the arrows as each step says; its stderr and report in
// `scratch`.
Round PlayRound(const fs::path& workDir, const fs::path& scratch, const std::vector<Waypoint>& way, long frames) {
  constexpr long kReportEvery = 10;
  GameRun game(workDir);
  game.frameMark = frames;
  // A sanitizer build on a machine busy with other builds draws as few as two frames a second: the game
  // reports every tenth frame, and the test waits for the frames as long as the reports come.
  const std::string wmClass = "morvane-meadow-" + std::to_string(getpid());
  game.addEnv = {"SDL_VIDEO_X11_WMCLASS=" + wmClass, "MORVANE_FRAME_TIME=0.05",
                 "MORVANE_FRAME_REPORT=" + std::to_string(kReportEvery), "MORVANE_VSYNC=0"};
  const fs::path stderrFile = scratch / "stderr.txt";
  menuroad::Road road(std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "", wmClass);
  Round round;
  ReportFollower reports(stderrFile);
  long lastSeen = 0;
  long stepStart = -1;
  std::string held;
  bool painting = false;
  const auto hold = [&](const std::string& keys, bool paint) {
    if (keys == held && paint == painting) return;
    if (!road.Focus()) return;
    std::string command;
    if (!held.empty()) command += "keyup " + held + " ";
    if (painting && !paint) command += "mouseup 1 ";
    if (!keys.empty()) command += "keydown " + keys + " ";
    if (paint && !painting) command += "mousemove --window " + road.Window() + " 560 260 mousedown 1";
    if (!command.empty() && road.Run(command)) held = keys, painting = paint;
  };
  // Steers by the player's last reported place: the keys of the way to the step's place.
  game.whilePlaying = [&] {
    const ReportedFrame& latest = reports.Latest();
    if (latest.frame == lastSeen) return;
    lastSeen = latest.frame;
    const ReportedCharacter* player = FindReported(latest, "player");
    if (player == nullptr) return;
    const long now = latest.frame;
    if (stepStart < 0) stepStart = now;
    const Waypoint* w = &way[round.steps % way.size()];
    if (std::hypot(w->x - player->x, w->y - player->y) < 1.5f || now - stepStart >= w->frames) {
      w = &way[++round.steps % way.size()];
      stepStart = now;
    }
    const float dx = w->x - player->x, dy = w->y - player->y;
    std::string keys;
    const auto add = [&](const char* letter, const char* arrow) {
      keys += std::string(keys.empty() ? "" : " ") + (w->arrows ? arrow : letter);
    };
    if (dx > 0.5f) add("d", "Right");
    if (dx < -0.5f) add("a", "Left");
    if (dy > 0.5f) add("s", "Down");
    if (dy < -0.5f) add("w", "Up");
    hold(keys, w->paint);
  };
  game.onMark = [&] { hold("", false); };
  round.run = RunGame(game, stderrFile);
  WriteLines(scratch / "report.txt", round.run.stderrLines);
  round.frames = ReadReports(round.run.stderrLines);
  return round;
}

// From this much game time on every frame of a new game on the demo data shows the gold marker over the
// player: the game-wide script makes it 0.4 s in, and it is drawn from the next frame on, fading in.
constexpr double kPlayerMarkedFrom = 1.0;

// Every reported frame keeps every character on the 64 x 64 meadow and the player's whole body and its
// marker inside the window, a few pixels clear of its edges, the marker above the player; a frame from
// kPlayerMarkedFrom on that names no marker over the player fails too (its marker is drawn then). The
// failure names the first frame that does not hold.
::testing::AssertionResult EveryoneInTheMeadowAndThePlayerOnScreen(const std::vector<ReportedFrame>& frames) {
  constexpr float kMapSize = 64.0f;
  constexpr float kMargin = 4;  // pixels
  for (const ReportedFrame& f : frames) {
    std::ostringstream fault;
    for (const ReportedCharacter& c : f.characters)
      if (!(c.x >= 0 && c.x < kMapSize && c.y >= 0 && c.y < kMapSize))
        fault << c.name << " at " << c.x << ", " << c.y << "; ";
    const ReportedCharacter* player = FindReported(f, "player");
    if (player == nullptr) {
      fault << "no player";
    } else {
      const auto inside = [&](const ScreenBox& b) {
        return b.left >= kMargin && b.top >= kMargin && b.right <= f.width - kMargin && b.bottom <= f.height - kMargin;
      };
      if (!inside(player->body))
        fault << "the player at " << player->x << ", " << player->y << " shows at " << Described(player->body) << "; ";
      int markers = 0;
      for (const ReportedMarker& m : f.markers) {
        if (m.over != "player") continue;
        ++markers;
        if (!inside(m.box))
          fault << "the player at " << player->x << ", " << player->y << " has its marker at " << Described(m.box)
                << "; ";
        // Its tip stands over the player's head: its middle lies within the player's width, give or take
        // what the marker turns by near the screen's edge and the player's move since the frame's draw.
        constexpr float kOverSlack = 24;  // pixels
        const float middle = 0.5f * (m.box.left + m.box.right);
        if (middle < player->body.left - kOverSlack || middle > player->body.right + kOverSlack)
          fault << "the marker at " << Described(m.box) << " is not over the player at " << Described(player->body)
                << "; ";
      }
      if (markers == 0 && f.time >= kPlayerMarkedFrom) fault << "no marker over the player";
    }
    if (!fault.str().empty())
      return ::testing::AssertionFailure() << "frame " << f.frame << " (" << f.time << " s in): " << fault.str();
  }
  return ::testing::AssertionSuccess();
}

// The check itself, on made-up reports of a 800 x 600 window: a sound report passes it, and one with a
// single fault fails it, a marker off the screen or a frame that names no marker over the player among them.
TEST(MeadowRoundCheck, EachFaultOfAReportFailsTheCheck) {
  const auto frame = [](long number, double time) {
    ReportedFrame f;
    f.frame = number;
    f.time = time;
    f.width = 800;
    f.height = 600;
    f.characters.push_back({"player", 32, 32, 100, 400, 330, {380, 250, 420, 335}});
    f.characters.push_back({"boar", 14, 42, 40, 100, 500, {80, 450, 130, 510}});
    if (time >= kPlayerMarkedFrom) f.markers.push_back({"player", {388, 222, 412, 252}});
    return f;
  };
  // The first frame comes before the marker is drawn, and needs none.
  std::vector<ReportedFrame> sound;
  for (long n = 10; n <= 60; n += 10) sound.push_back(frame(n, 0.05 * static_cast<double>(n)));
  ASSERT_TRUE(sound[0].markers.empty());
  ASSERT_TRUE(EveryoneInTheMeadowAndThePlayerOnScreen(sound));
  const struct {
    const char* fault;
    std::function<void(ReportedFrame&)> make;
  } faults[] = {
      {"the marker off the screen", [](ReportedFrame& f) { f.markers[0].box = {-30, 222, -6, 252}; }},
      {"the marker below the screen's edge", [](ReportedFrame& f) { f.markers[0].box = {388, 590, 412, 620}; }},
      {"no marker over the player", [](ReportedFrame& f) { f.markers.clear(); }},
      {"the only marker over another", [](ReportedFrame& f) { f.markers[0].over = "boar"; }},
      {"the marker away from the player", [](ReportedFrame& f) { f.markers[0].box = {588, 222, 612, 252}; }},
      {"the player off the screen", [](ReportedFrame& f) { f.characters[0].body = {380, 560, 420, 645}; }},
      {"no player", [](ReportedFrame& f) { f.characters.erase(f.characters.begin()); }},
      {"a boar off the meadow", [](ReportedFrame& f) { f.characters[1].x = -0.5f; }},
  };
  for (const auto& c : faults) {
    std::vector<ReportedFrame> report = sound;
    c.make(report[3]);
    EXPECT_FALSE(EveryoneInTheMeadowAndThePlayerOnScreen(report)) << c.fault;
  }
}

// Twenty seconds at the first spawn point, a short walk away and back: from the time the gold marker is
// drawn over the player every reported frame names it, over the player and on the screen.
TEST_F(GameProgramTest, EveryFrameReportNamesTheMarkerDrawnOverThePlayer) {
  constexpr long kFrames = 400;
  const std::vector<Waypoint> way = {{32, 36, 150, false, false}, {32, 32, 1000, true, false}};
  const Round round = PlayRound(CopyData(), scratch_, way, kFrames);
  ASSERT_TRUE(round.run.reachedMark) << "the game stopped short of " << kFrames << " frames: " << round.run.Ending();
  EXPECT_TRUE(round.run.EndedWith(0));
  ASSERT_GE(round.frames.size(), static_cast<std::size_t>(kFrames / 10)) << Joined(round.run.stderrLines);
  int marked = 0;
  for (const ReportedFrame& f : round.frames)
    for (const ReportedMarker& m : f.markers) marked += m.over == "player" ? 1 : 0;
  EXPECT_GE(marked, static_cast<int>(kFrames / 10) - 2) << "reported frames that name the player's marker";
  EXPECT_TRUE(EveryoneInTheMeadowAndThePlayerOnScreen(round.frames));
}

// Three minutes among the boars: the player walks a fixed round by W, A, S, D and the arrow keys,
// painting on the way, and presses against each edge of the meadow in turn: the player and every other
// character stay on the 64 x 64 meadow the whole time, and the player stays on screen.
TEST_F(GameProgramTest, ThreeMinutesAmongTheBoarsKeepEveryoneInTheMeadowAndThePlayerOnScreen) {
  constexpr long kFrames = 3600;  // three minutes of game time at 0.05 s a frame
  // The round: the lurking boar east of the camp, the east edge, the third boar by the camp, the south
  // edge, the western boar, the west edge, back past the camp and the north side of it (well clear of the
  // bandits in the north-west, whom it would wake), the meadow's south-east, the north edge. The letter
  // keys and the arrows take turns.
  const std::vector<Waypoint> way = {{44, 38, 200, false, false}, {75, 40, 300, true, true},  {38, 34, 200, false, true},
                                     {44, 75, 300, true, false},  {16, 42, 300, false, true}, {-10, 44, 300, true, false},
                                     {24, 36, 200, false, false}, {30, 26, 200, true, true},  {50, 48, 300, false, false},
                                     {52, -10, 300, true, false}};
  const Round round = PlayRound(CopyData(), scratch_, way, kFrames);
  ASSERT_TRUE(round.run.reachedMark) << "the game stopped short of " << kFrames << " frames: " << round.run.Ending();
  EXPECT_TRUE(round.run.EndedWith(0));
  // The round came round: each edge was pressed against.
  EXPECT_GE(round.steps, way.size()) << "the player walked only " << round.steps << " steps of the round";
  ASSERT_GE(round.frames.size(), static_cast<std::size_t>(kFrames / 10)) << Joined(round.run.stderrLines);
  EXPECT_TRUE(EveryoneInTheMeadowAndThePlayerOnScreen(round.frames));
}

// Ten minutes of wandering without a fight: the player walks a fixed round through every part of the
// meadow, over the bandits' hill (waking its raider, roller, pusher and turret, who then hunt it) and along
// the edges by it, past the pond, through the camp, round the lake, past the boars and along the other
// edges, never turning on anyone. It is still alive at the end, has stayed on the meadow and on screen,
// and so has everyone else on the meadow.
TEST_F(GameProgramTest, TenMinutesOfWanderingThroughTheBanditsHillThePondAndTheCampLeaveThePlayerAlive) {
  constexpr long kFrames = 12000;  // ten minutes of game time at 0.05 s a frame
  const std::vector<Waypoint> way = {
      {20, 31, 200, false, false}, {16, 20, 200, true, false},  {16, 12, 200, false, false}, {17, -10, 160, true, false},
      {-10, 14, 200, false, false}, {9, 24, 200, true, false},  {20, 29, 200, false, true},  {32, 30, 200, true, false},
      {47, 15, 300, false, false}, {75, 22, 200, true, false},  {50, 44, 300, false, true},  {44, 75, 200, true, false},
      {26, 52, 300, false, false}, {-10, 50, 200, true, false}, {14, 42, 200, false, false}, {32, 33, 300, true, true}};
  const Round round = PlayRound(CopyData(), scratch_, way, kFrames);
  ASSERT_TRUE(round.run.reachedMark) << "the game stopped short of " << kFrames << " frames: " << round.run.Ending();
  EXPECT_TRUE(round.run.EndedWith(0));
  EXPECT_GE(round.steps, 2 * way.size()) << "the player walked only " << round.steps << " steps of the round";
  ASSERT_GE(round.frames.size(), static_cast<std::size_t>(kFrames / 10)) << Joined(round.run.stderrLines);
  float lowest = 100;
  for (const ReportedFrame& f : round.frames)
    if (const ReportedCharacter* player = FindReported(f, "player")) lowest = std::min(lowest, player->health);
  const ReportedCharacter* last = FindReported(round.frames.back(), "player");
  ASSERT_NE(last, nullptr) << "the player is gone at the end";
  EXPECT_GT(last->health, 0.0f);
  std::printf("the player's lowest health: %.1f, at the end: %.1f\n", lowest, last->health);
  EXPECT_TRUE(EveryoneInTheMeadowAndThePlayerOnScreen(round.frames));
}

TEST_F(GameProgramTest, AStartLevelThatDoesNotLoadEndsTheGameWithItsBox) {
  const fs::path data = scratch_ / "Data";
  CopyDemoData(data);
  ReplaceSetting(data, "sp_start_level", R"(add_var( "sp_start_level", "string", "nowhere" );)");
  const RunResult run = RunGame(GameRun(scratch_), scratch_ / "stderr.txt");
  EXPECT_FALSE(run.reachedMark);
  EXPECT_TRUE(run.EndedWith(kExitFailure));
  EXPECT_EQ(run.stderrLines, (std::vector<std::string>{"Level Loading Errror!: Failed Loading Starting Level: nowhere",
                                                        "MAIN LOOP ERROR: MainUpdate Failed."}))
      << Joined(run.stderrLines);
}

// A terrain detail in the settings that the ground cannot be drawn at (400 asked for 40 GB of textures,
// and the game grew without drawing another frame; 64 took 1.4 GB and drew a frame in four times as long)
// is brought to the nearest level it can be drawn at,
// said once in a line that names the settings file, the setting and the value, and the new game plays; one
// it can be drawn at is played as it stands, without a word.
TEST_F(GameProgramTest, ATerrainDetailTheGroundCannotBeDrawnAtIsBroughtInRangeWithOneLineAndTheGamePlays) {
  const struct {
    const char* value;
    const char* line;  // empty: nothing is said
  } cases[] = {
      {"400", "Global Var Error: Data/global_vars/vell_globals.jas: gfx_terrain_detail is 400, but the terrain is "
              "drawn at 1 to 11: 11 is used."},
      {"64", "Global Var Error: Data/global_vars/vell_globals.jas: gfx_terrain_detail is 64, but the terrain is "
             "drawn at 1 to 11: 11 is used."},
      {"0", "Global Var Error: Data/global_vars/vell_globals.jas: gfx_terrain_detail is 0, but the terrain is drawn "
            "at 1 to 11: 1 is used."},
      {"-7", "Global Var Error: Data/global_vars/vell_globals.jas: gfx_terrain_detail is -7, but the terrain is "
             "drawn at 1 to 11: 1 is used."},
      {"11", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const fs::path folder = scratch_ / (std::string("detail") + c.value);
    const fs::path data = folder / "Data";
    fs::create_directories(folder);
    CopyDemoData(data);
    ReplaceSetting(data, "gfx_terrain_detail",
                   std::string(R"(add_var( "gfx_terrain_detail", "int", )") + c.value + " );");
    const RunResult run = RunGame(GameRun(folder), folder / "stderr.txt");
    EXPECT_TRUE(run.reachedMark) << run.Ending();
    EXPECT_TRUE(run.EndedWith(0));
    std::vector<std::string> expected;
    if (*c.line != '\0') expected.push_back(c.line);
    expected.push_back(kFrameLine);
    EXPECT_EQ(run.stderrLines, expected) << Joined(run.stderrLines);
  }
}

// A modder's absurd values, all in one game: a billion skill slots a character (the game grew to 4.6 GB and
// drew no frame for 70 s, and SIGTERM waited out its grace), a field of view of -40 degrees (a black screen),
// no ground on the screen (the eye inside the ground) and particles of the camp fire that live a billion
// seconds (the screen went white and the clock fell behind). Each is served at the nearest value the game can
// serve and said once in a line that names its file, key and value; the new game plays and ends at once.
TEST_F(GameProgramTest, AbsurdSettingsAndParticleLivesAreServedWithOneLineEachAndTheGamePlays) {
  const fs::path folder = scratch_ / "absurd";
  const fs::path data = folder / "Data";
  fs::create_directories(folder);
  CopyDemoData(data);
  ReplaceSetting(data, "ch_max_skills", R"(add_var( "ch_max_skills", "int", 1000000000 );)");
  ReplaceSetting(data, "cam_fov", R"(add_var( "cam_fov", "float", -40 );)");
  ReplaceSetting(data, "cam_play_screen_height", R"(add_var( "cam_play_screen_height", "float", 0 );)");
  std::ofstream(data / "particles" / "fire_01.jas", std::ios::app) << "*min_life = 1e9;\n*max_life = 1e9;\n";
  const RunResult run = RunGame(GameRun(folder), folder / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  const std::string settings = "Global Var Error: Data/global_vars/vell_globals.jas: ";
  const std::string fire = "JAS Parsing Error: Data/particles/fire_01.jas: ";
  EXPECT_EQ(run.stderrLines,
            (std::vector<std::string>{
                settings + "cam_play_screen_height is 0, but the screen shows 5 to 40 units of ground: 5 is used.",
                settings + "ch_max_skills is 1000000000, but a character holds 1 to 100 skill slots: 100 is used.",
                settings + "cam_fov is -40, but at a tilt of 30 degrees the camera's view spans 1 to 80 degrees: 1 "
                           "is used.",
                fire + "min_life is 1000000000, but a particle lives at most 600 seconds: 600 is used.",
                fire + "max_life is 1000000000, but a particle lives at most 600 seconds: 600 is used.", kFrameLine}))
      << Joined(run.stderrLines);
}

// Broken settings and no sound card: each problem reaches the terminal once, in the game's own words, and
// the repeats of the one that comes every frame are counted once at the end.
TEST_F(GameProgramTest, EachProblemReachesTheTerminalOnceAndRepeatsAreCountedAtTheEnd) {
  const fs::path data = scratch_ / "Data";
  CopyDemoData(data);
  const fs::path settings = data / "global_vars" / "vell_globals.jas";
  std::vector<std::string> kept;
  for (const std::string& line : ReadFileLines(settings))
    if (line.find("env_gravity") == std::string::npos) kept.push_back(line);
  WriteLines(settings, kept);
  // No machine has this sound device, so the open fails as it does without a sound card, and the audio
  // libraries would report it in lines of their own.
  const fs::path audioConf = scratch_ / "alsoft.conf";
  std::ofstream(audioConf) << "[alsa]\ndevice = morvane-no-such-device\n";

  GameRun game(scratch_);
  game.dropEnv = {"ALSOFT_LOGLEVEL"};
  game.addEnv = {"ALSOFT_DRIVERS=alsa", "ALSOFT_CONF=" + audioConf.string()};
  const RunResult run = RunGame(game, scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  ASSERT_EQ(run.stderrLines.size(), 4u) << Joined(run.stderrLines);
  // The order of the first two depends only on when the first frame reads the setting.
  EXPECT_TRUE(Contains(run.stderrLines, kSilentLine)) << Joined(run.stderrLines);
  EXPECT_TRUE(Contains(run.stderrLines, kGravityLine)) << Joined(run.stderrLines);
  EXPECT_EQ(run.stderrLines[2], kFrameLine);
  const std::string countPrefix = std::string(kGravityLine) + " (repeated ";
  ASSERT_EQ(run.stderrLines[3].rfind(countPrefix, 0), 0u) << Joined(run.stderrLines);
  // Read every frame: at least the 99 frames after the first.
  EXPECT_GE(std::atol(run.stderrLines[3].c_str() + countPrefix.size()), 99) << run.stderrLines[3];
}

// A modder's script with a mistake that never waits: its two boxes name its file and sequence, each comes
// once (the terminal also gets the line where reading stopped), the game plays on to its mark and the
// repeats are counted at the end.
TEST_F(GameProgramTest, AFaultyScriptIsNamedOnceAndTheGamePlaysOn) {
  const fs::path data = scratch_ / "Data";
  CopyDemoData(data);
  std::ofstream(data / "scripts" / "faulty.gus") << "// Never waits, and its second operation does not read.\n"
                                                   "#sequence \"spin\";\n"
                                                   "# avar(\"spins\", add(avar(\"spins\"), 1));\n"
                                                   "# floting_text_make(\"hi\", 32, 29, 2);\n";
  // The meadow's own script starts it as the level begins.
  const fs::path meadow = data / "scripts" / "meadow.gus";
  std::vector<std::string> lines;
  for (const std::string& line : ReadFileLines(meadow)) {
    lines.push_back(line);
    if (line == "#sequence \"dawn\";") lines.push_back("# script_load(\"faulty\");");
  }
  WriteLines(meadow, lines);
  const RunResult run = RunGame(GameRun(scratch_), scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  const std::string name = "Data/scripts/faulty.gus #sequence \"spin\"";
  const std::string error = "JAS Parsing Error: Error In " + name;
  const std::string loop = "Script Error In " + name + ": Infinite Loop Suspected";
  ASSERT_EQ(run.stderrLines.size(), 6u) << Joined(run.stderrLines);
  EXPECT_EQ(run.stderrLines[0], error);
  EXPECT_EQ(run.stderrLines[1], name + ": reading stopped at line 4, column 3:  floting_text_make(\"hi\", 32, 29, 2);");
  EXPECT_EQ(run.stderrLines[2], loop);
  EXPECT_EQ(run.stderrLines[3], kFrameLine);
  // 150 faulty runs and one warning in each frame: at least the 99 frames after the first.
  for (const auto& [index, line] : {std::pair<std::size_t, std::string>{4, error}, {5, loop}}) {
    const std::string prefix = line + " (repeated ";
    ASSERT_EQ(run.stderrLines[index].rfind(prefix, 0), 0u) << Joined(run.stderrLines);
    EXPECT_GE(std::atol(run.stderrLines[index].c_str() + prefix.size()), 99) << run.stderrLines[index];
  }
}

// A modder's conversation whose response has a guard that gives no number, loaded in the meadow's morning:
// the box names the file, the prompt and the term, the terminal the file's line and that the conversation
// was not opened, and the game plays on to its mark.
TEST_F(GameProgramTest, AConversationWithAMistakeIsNamedByItsFileAndTheGamePlaysOn) {
  const fs::path data = scratch_ / "Data";
  CopyDemoData(data);
  std::ofstream(data / "events" / "mine.ded") << "#prompt \"p\";\n#text \"Guarded.\";\n#response\n"
                                                  "#text \"Yes.\";\n#guard \"yes\";\n";
  const fs::path meadow = data / "scripts" / "meadow.gus";
  std::vector<std::string> lines;
  for (const std::string& line : ReadFileLines(meadow)) {
    lines.push_back(line);
    if (line == "#sequence \"dawn\";") lines.push_back("# load_event(\"mine\");");
  }
  WriteLines(meadow, lines);
  const RunResult run = RunGame(GameRun(scratch_), scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  const std::string name = "Data/events/mine.ded #prompt \"p\" #response #guard";
  EXPECT_EQ(run.stderrLines,
            (std::vector<std::string>{"JAS Parsing Error: Error In " + name,
                                      name + ": reading stopped at line 5, column 8:  \"yes\";",
                                      "CVellEvent Error: Data/events/mine.ded #prompt \"p\" stopped at its mistake: "
                                      "the conversation is not opened.",
                                      kFrameLine}))
      << Joined(run.stderrLines);
}

// A modder's calls that built-ins refuse, in the settings, in a script, in the code of a timer the script
// makes, and in a sequence that pushes itself: each box keeps the built-in's own words, the terminal names
// the file, the variable, sequence or timer and the line once for each place, the pushing sequence stops at
// the deepest stack with one box, and the game plays on to its mark. Each run of a call is counted once,
// however often the grammar makes a call that stands as an operand: the script that runs three times and
// the timer it makes three times are each told once and counted twice more, the settings' refusal is not
// counted again, and the sequence that tries to push itself 745 times past the deepest stack, in five ticks
// that each reach the limit of operations, is counted 744 and 4 more times.
TEST_F(GameProgramTest, ARefusedCallIsPlacedOnceAndTheGamePlaysOn) {
  const fs::path data = scratch_ / "Data";
  CopyDemoData(data);
  const fs::path settings = data / "global_vars" / "vell_globals.jas";
  std::vector<std::string> lines = ReadFileLines(settings);
  lines.push_back("add_var( \"cam_fov\", \"flot\", 40 );");
  const std::size_t settingsLine = lines.size();
  WriteLines(settings, lines);
  std::ofstream(data / "scripts" / "refusals.gus")
      << "// Calls that are refused, three times a fifth of a second apart.\n"
         "#sequence \"main\";\n"
         "# time_set(\"noon\");\n"
         "# floating_text_make(\"Few\", 32);\n"
         "# nop(add(1, div(1, 0)));\n"
         "# timer_make(\"later\", 0.1, \"time_set(\\\"noon\\\");\");\n"
         "# lvar(\"n\", add(lvar(\"n\"), 1)); wait(0.2);\n"
         "# seq_jump(if(less(lvar(\"n\"), 3), \"main\", \"done\"));\n"
         "#sequence \"done\";\n"
         "# wait(1000);\n";
  std::ofstream(data / "scripts" / "deep.gus") << "// Pushes itself, and goes on trying past the deepest stack.\n"
                                                  "#sequence \"deep\";\n"
                                                  "# lvar(\"d\", add(lvar(\"d\"), 1));\n"
                                                  "  seq_push(\"deep\");\n"
                                                  "# seq_jump(if(less(lvar(\"d\"), 1000), \"deep\", \"still\"));\n"
                                                  "#sequence \"still\";\n"
                                                  "# wait(1000);\n";
  const fs::path meadow = data / "scripts" / "meadow.gus";
  lines.clear();
  for (const std::string& line : ReadFileLines(meadow)) {
    lines.push_back(line);
    if (line == "#sequence \"dawn\";") lines.push_back("# script_load(\"refusals\"); script_load(\"deep\");");
  }
  WriteLines(meadow, lines);
  // Every frame a twentieth of a second: the scripts are done long before the mark, whatever the machine.
  GameRun game(scratch_);
  game.addEnv = {"MORVANE_FRAME_TIME=0.05"};
  const RunResult run = RunGame(game, scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  const std::string main = "Data/scripts/refusals.gus #sequence \"main\"";
  const std::string deep = "Data/scripts/deep.gus #sequence \"deep\"";
  const std::string type = "JAS time_set: Arg 1 Must Be A Number.";
  const std::string count = "JAS floating_text_make: Requires Exactly 13 Args.";
  const std::string zero = "JAS /: All Args But The First Must Be Nonzero.";
  const std::string same = "JAS +: All Args Must Be The Same Type.";
  const std::string match = "JAS add_var: Var Does Not Match Type.";
  const std::string depth = "JAS seq_push: Too Many Sequences On The Stack In Call To: deep.";
  const struct {
    std::string place;
    std::string message;
    // The times it came again.
    long repeats;
  } places[] = {
      {"Data/global_vars/vell_globals.jas: " + match + " (variable \"cam_fov\") at line " + std::to_string(settingsLine) +
           ", column 1: add_var( \"cam_fov\", \"flot\", 40 );",
       match, 0},
      {main + ": " + type + " at line 3, column 3:  time_set(\"noon\");", type, 2},
      {main + ": " + count + " at line 4, column 3:  floating_text_make(\"Few\", 32);", count, 2},
      {main + ": " + zero + " at line 5, column 14:  nop(add(1, div(1, 0)));", zero, 2},
      // What the refused division gave (none) is no number to add.
      {main + ": " + same + " at line 5, column 7:  nop(add(1, div(1, 0)));", same, 2},
      {"timer \"later\" made by " + main + ", line 6: " + type + " at line 1, column 1: time_set(\"noon\");", type, 2},
      {deep + ": " + depth + " Most Allowed: 256 at line 4, column 3:   seq_push(\"deep\");", depth, 744},
  };
  // Each place once, followed by the box's own line, and counted at the end as often as it came again; the
  // pushing sequence also warns once of its loop, counted for the ticks after.
  std::vector<std::string> repeats;
  for (const auto& [place, message, again] : places) {
    EXPECT_EQ(std::count(run.stderrLines.begin(), run.stderrLines.end(), place), 1) << place << "\n" << Joined(run.stderrLines);
    const auto at = std::find(run.stderrLines.begin(), run.stderrLines.end(), place);
    ASSERT_NE(at, run.stderrLines.end()) << place;
    ASSERT_NE(at + 1, run.stderrLines.end()) << place;
    EXPECT_EQ(at[1], "JAS Parsing Error: " + message) << place;
    if (again > 0) repeats.push_back(place + " (repeated " + std::to_string(again) + " more times)");
  }
  const std::string loop = "Script Error In " + deep + ": Infinite Loop Suspected";
  repeats.push_back(loop + " (repeated 4 more times)");
  EXPECT_EQ(std::count(run.stderrLines.begin(), run.stderrLines.end(), "    Most Allowed: 256"), 1) << Joined(run.stderrLines);
  EXPECT_EQ(std::count(run.stderrLines.begin(), run.stderrLines.end(), loop), 1) << Joined(run.stderrLines);
  EXPECT_TRUE(Contains(run.stderrLines, kFrameLine)) << Joined(run.stderrLines);
  // The counts close the run; nothing else is written.
  std::vector<std::string> counted;
  for (const std::string& line : run.stderrLines)
    if (line.find(" (repeated ") != std::string::npos) counted.push_back(line);
  std::sort(counted.begin(), counted.end());
  std::sort(repeats.begin(), repeats.end());
  EXPECT_EQ(counted, repeats) << Joined(run.stderrLines);
  EXPECT_EQ(run.stderrLines.size(), std::size(places) * 2 + 1 + 1 + 1 + repeats.size()) << Joined(run.stderrLines);
}

// A modder's damaged and empty files in the meadow: a texture cut in its header, a footstep sound that is
// no WAVE file and another cut short in its samples, a piglet and a gem with no model, an item, a region
// and a land type left empty. Each box keeps its reader's own words, the terminal says once which file it is and
// what is wrong with it (and counts the second piglet), and the game plays on to its mark.
TEST_F(GameProgramTest, DamagedAndEmptyFilesAreNamedOnceAndTheGamePlaysOn) {
  const fs::path data = scratch_ / "Data";
  CopyDemoData(data);
  const auto keepFirst = [](const fs::path& file, std::size_t bytes) {
    const std::string whole = ReadFile(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, bytes);
  };
  const auto dropModel = [](const fs::path& file) {
    std::vector<std::string> kept;
    for (const std::string& line : ReadFileLines(file))
      if (line.rfind("*model ", 0) != 0 && line.rfind("*model=", 0) != 0) kept.push_back(line);
    WriteLines(file, kept);
  };
  keepFirst(data / "textures" / "dirt_splat_01.tga", 5);
  std::ofstream(data / "sounds" / "step_dirt_02.wav", std::ios::trunc) << "not a wave";
  const std::size_t stepSamples = ReadFile(data / "sounds" / "step_dirt_01.wav").size() - 44;
  keepFirst(data / "sounds" / "step_dirt_01.wav", 3000);
  dropModel(data / "characters" / "piglet.npc");
  dropModel(data / "items" / "gem.itm");
  for (const char* empty : {"items/heart.itm", "regions/camp_gate.drd", "land_types/flowers.jas"})
    std::ofstream(data / empty, std::ios::trunc);
  // Every frame a twentieth of a second: the piglets come three seconds in, before the mark.
  GameRun game(scratch_);
  game.addEnv = {"MORVANE_FRAME_TIME=0.05"};
  const RunResult run = RunGame(game, scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  const std::string noTerm = ": the file holds no term (a line that begins with \"#\" and a name): nothing is read from it.";
  const std::string noModel = ": no *model is given: nothing is drawn for the ";
  const std::string unlinked = "MODEL DRAWING ERROR: Model not linked to Desc.";
  const std::vector<std::string> said = {
      "Texture Data/textures/dirt_splat_01.tga: reading stopped at the header at byte 0: the file ends.",
      "Texture Loading Error: Could not read file header",
      "JAS Parsing Error: Couldn't load dirt_splat_01.tga texture in dirt.jas.",
      "Sound Data/sounds/step_dirt_02.wav: it does not begin as a RIFF WAVE file does.",
      "Audio Error: Data/sounds/step_dirt_02.wav",
      "Invalid wave file format.",
      "JAS Parsing Error: Couldn't load step_dirt_02.wav sound in dirt.jas.",
      "Data/land_types/flowers.jas: no *textures are given: the ground of this type is drawn without one.",
      "Data/regions/camp_gate.drd" + noTerm,
      "Data/items/heart.itm" + noTerm,
      "Data/items/heart.itm" + noModel + "item.",
      "Data/items/gem.itm" + noModel + "item.",
      "Data/characters/piglet.npc" + noModel + "character.",
      unlinked,
      "Sound Data/sounds/step_dirt_01.wav: its sample data is cut short: 2956 of its " + std::to_string(stepSamples) +
          " bytes are in the file; what is there plays.",
      kFrameLine,
      "Data/characters/piglet.npc" + noModel + "character. (repeated 1 more time)",
      unlinked + " (repeated 3 more times)",
  };
  for (const std::string& line : said)
    EXPECT_EQ(std::count(run.stderrLines.begin(), run.stderrLines.end(), line), 1) << line << "\n" << Joined(run.stderrLines);
  EXPECT_EQ(run.stderrLines.size(), said.size()) << Joined(run.stderrLines);
}

// Started from a folder without Data/, the game finds it above its own program and runs as from there.
TEST_F(GameProgramTest, StartedElsewhereItFindsItsDataAboveTheProgram) {
  // A copy of the program in bin/ below a copy of the demo data, so that the game it saves stays there.
  CopyData();
  fs::create_directories(scratch_ / "bin");
  fs::create_directories(scratch_ / "elsewhere");
  fs::copy_file(GameBinary(), scratch_ / "bin" / "morvane");
  GameRun game(scratch_ / "elsewhere");
  game.binary = scratch_ / "bin" / "morvane";
  const RunResult run = RunGame(game, scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << run.Ending();
  EXPECT_TRUE(run.EndedWith(0));
  EXPECT_EQ(run.stderrLines, std::vector<std::string>{kFrameLine}) << Joined(run.stderrLines);
}

// On a display the box is shown and waits for the player; its text is on stderr already, so a terminal
// user sees why the game waits.
TEST_F(GameProgramTest, ABoxOnADisplayAlsoReachesStderr) {
  // A copy of the program with no Data/ beside it or above it stops at once with a box.
  const fs::path home = fs::temp_directory_path() / ("morvane-box-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const fs::path binary = home / "morvane";
  fs::copy_file(GameBinary(), binary);
  const fs::path stderrFile = scratch_ / "stderr.txt";
  ChildSpec spec;
  // SDL shows the box from a forked process; timeout signals its whole process group, box included.
  spec.argv = {"timeout", "-k", "1", std::to_string(patience::kHangBound.count()), binary.string()};
  spec.dropEnv = {"MORVANE_HEADLESS"};
  spec.addEnv = {"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"};
  spec.workDir = home;
  spec.stderrFile = stderrFile;
  ChildProcess game;
  ASSERT_TRUE(game.Start(spec));
  bool seen = false;
  const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    seen = CountStartingWith(ReadFileLines(stderrFile), "ERROR: Can't Find The Data Folder.") == 1;
    if (!seen && game.Ended()) break;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The box waits for a click that never comes.
  game.Signal(SIGTERM);
  game.Wait();
  fs::remove_all(home);
  EXPECT_TRUE(seen) << ReadFile(stderrFile);
}

// Failures that need no display.
class GameStartFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { scratch_ = FreshScratch(fs::path(MORVANE_BINARY_DIR) / "tests-programs"); }
  fs::path scratch_;
};

// With no Data/ in the working folder, beside the program or above it, one box names every folder looked
// in and the game ends with a failure status before it opens its window.
TEST_F(GameStartFailureTest, NoDataAnywhereIsOneBoxNamingTheFoldersAndAFailureStatus) {
  const fs::path home = fs::temp_directory_path() / ("morvane-nodata-" + std::to_string(getpid()));
  const fs::path bin = home / "bin";
  const fs::path work = home / "work";
  for (fs::path folder = home; !folder.empty(); folder = folder.parent_path()) {
    if (fs::exists(folder / "Data")) GTEST_SKIP() << folder << " holds a Data folder";
    if (folder == folder.parent_path()) break;
  }
  fs::remove_all(home);
  fs::create_directories(bin);
  fs::create_directories(work);
  fs::copy_file(GameBinary(), bin / "morvane");

  GameRun game(work, Way::kNone);
  game.binary = bin / "morvane";
  const RunResult run = RunGame(game, scratch_ / "stderr.txt");
  fs::remove_all(home);
  EXPECT_TRUE(run.EndedWith(kExitFailure));
  EXPECT_FALSE(run.reachedMark);
  std::vector<std::string> expected = {"ERROR: Can't Find The Data Folder. Looked In:", work.string()};
  for (fs::path folder = bin; !folder.empty(); folder = folder.parent_path()) {
    expected.push_back(folder.string());
    if (folder == folder.parent_path()) break;
  }
  EXPECT_EQ(run.stderrLines, expected) << Joined(run.stderrLines);
}

// A window that cannot open ends the game with a failure status, after the window-creation box.
TEST_F(GameStartFailureTest, AWindowThatCannotOpenIsAFailureStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> dropEnv;
    std::vector<std::string> addEnv;
  };
  const Case cases[] = {
      {"no display", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {}},
      {"unknown video driver", {}, {"SDL_VIDEODRIVER=morvane-no-such-driver"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun game(MORVANE_SOURCE_DIR, Way::kNone);
    game.dropEnv = c.dropEnv;
    game.addEnv = c.addEnv;
    const RunResult run = RunGame(game, scratch_ / "stderr.txt");
      EXPECT_TRUE(run.EndedWith(kExitFailure));
    // Before it the display may have been asked for its full-screen modes, and the question answered.
    EXPECT_EQ(CountStartingWith(run.stderrLines, "ERROR: "), 1) << Joined(run.stderrLines);
    EXPECT_TRUE(Contains(run.stderrLines, "ERROR: Window Creation Error.")) << Joined(run.stderrLines);
  }
}

}  // namespace
