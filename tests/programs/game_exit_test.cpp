// How the real game program ends at awkward moments: asked to quit while a stderr that nobody reads holds
// it up, while a box waits on the display for a person (by a signal or by the window's close button), and
// with nobody left at all to read its stderr.
// Its stderr goes into a pipe that the test holds, so that the test decides when the pipe is read, full or
// without a reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sanitized_build.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_data.h"
#include "tests/support/menu_road.h"
#include "tests/support/patience.h"
#include "tests/support/read_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGravityLine = "Global Var Error: env_gravity does not exist or is of the incorrect type.";
constexpr int kExitFailure = 1;
constexpr int kSigpipeBit = SIGPIPE - 1;

std::string GameBinary() { return std::string(MORVANE_BINARY_DIR) + "/morvane"; }

// Calls `done` until it holds; false when the hang bound passed first.
bool Until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + patience::kHangBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The pipe a game's stderr goes into. The test keeps both ends: it reads what the game writes, fills the
// pipe with bytes of its own, or closes its reading end, the only one.
class StderrPipe {
 public:
  StderrPipe() {
    ok_ = pipe2(fds_, O_CLOEXEC) == 0 && fcntl(fds_[0], F_SETFL, O_NONBLOCK) == 0 &&
          fcntl(fds_[1], F_SETFL, O_NONBLOCK) == 0;
  }
  ~StderrPipe() {
    CloseReader();
    if (fds_[1] >= 0) close(fds_[1]);
  }
  StderrPipe(const StderrPipe&) = delete;
  StderrPipe& operator=(const StderrPipe&) = delete;

  bool Ok() const { return ok_; }
  // The name under which a child opens the writing end for its stderr: the descriptor is open in the
  // child between its fork and its exec, and closed at the exec.
  std::string WriterName() const { return "/proc/self/fd/" + std::to_string(fds_[1]); }

  // Everything written so far and not yet read, without waiting.
  const std::string& Read() {
    char chunk[4096];
    ssize_t n;
    while (fds_[0] >= 0 && ((n = read(fds_[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)))
      if (n > 0) text_.append(chunk, static_cast<std::size_t>(n));
    return text_;
  }
  bool Holds(const std::string& text) { return Read().find(text) != std::string::npos; }
  // What the game wrote, without the test's own filling.
  std::string GameText() {
    std::string text = Read();
    std::erase(text, kFilling);
    return text;
  }

  // Fills the pipe with bytes of the test's own until it takes not one more: the game's next write of a
  // line, however short, then waits for a reader.
  void Fill() {
    const std::string block(4096, kFilling);
    ssize_t n;
    do n = write(fds_[1], block.data(), block.size());
    while (n > 0 || (n < 0 && errno == EINTR));
    do n = write(fds_[1], &kFilling, 1);
    while (n > 0 || (n < 0 && errno == EINTR));
  }

  void CloseReader() {
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = -1;
  }

 private:
  static constexpr char kFilling = '#';
  int fds_[2] = {-1, -1};
  bool ok_ = false;
  std::string text_;
};

// /proc/<pid>/syscall of the process's main thread: the system call it waits in, then its arguments.
std::vector<std::string> SystemCallOf(pid_t pid) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The process's main thread waits in a write to its stderr.
bool WritingStderr(pid_t pid) {
  const std::vector<std::string> call = SystemCallOf(pid);
  return call.size() >= 2 && call[0] == std::to_string(SYS_write) && std::strtol(call[1].c_str(), nullptr, 16) == 2;
}

// The signals the process ignores, from /proc/<pid>/status (bit n - 1 for signal n).
unsigned long long IgnoredSignals(pid_t pid) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigIgn:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 16);
  return 0;
}

// How the game stands, for a failure message; never waits.
std::string Standing(ChildProcess& game) { return game.Ended() ? game.Wait().Description() : "is still running"; }

bool GameWindowShown() { return menuroad::FindTitled("Morvane").window != 0; }

// Whether a box with that caption shows on the display (SDL titles a box's window by its caption).
bool BoxShown(const std::string& caption) { return menuroad::FindTitled(caption).window != 0; }

// Asks the window to close as a window manager does when its close button is pressed: WM_DELETE_WINDOW
// sent to the window's own client.
bool AskToClose(const std::string& windowId) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || windowId.empty()) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 10));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);
  return sent;
}

// The number after the last mark in the text, -1 before any.
long LastReported(const std::string& text, const std::string& mark) {
  const std::size_t at = text.rfind(mark);
  return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + mark.size(), nullptr, 10);
}
// The last frame number the game reported in the text, -1 before any.
long LastReportedFrame(const std::string& text) { return LastReported(text, "morvane: frame "); }
// The key presses the game had taken by its last report.
long LastReportedKeys(const std::string& text) { return LastReported(text, " keys "); }

// From the main menu into the level editor ("Kerrow").
bool IntoTheEditor(menuroad::Road& road) {
  return road.ClickMenuButton(3) && road.WaitFor(menuroad::IsEditor, patience::kHangBound);
}

// The editor's level list (Ctrl+O): pressed until it shows, as the first press may come before the
// editor's first frame.
bool OpenTheLevelList(menuroad::Road& road) {
  const auto listShown = [](const XWindowPixels& f) {
    return menuroad::Near(f, 400, 300, 245, 245, 245, 25) && menuroad::Near(f, 300, 400, 245, 245, 245, 25);
  };
  return road.WaitFor(listShown, patience::kHangBound, [&] { road.Key("ctrl+o"); });
}

// F12's dump in its box on the display: pressed until the game takes it, as the first presses may come
// before its first frame. False when the game ended first.
bool ShowTheDump(menuroad::Road& road, StderrPipe& stderrPipe, ChildProcess& game) {
  const bool shown = Until([&] {
    if (game.Ended() || (stderrPipe.Holds("Action Dump:") && BoxShown("Action Dump"))) return true;
    if (!stderrPipe.Holds("Action Dump:")) road.Key("F12");
    return false;
  });
  return shown && !game.Ended();
}

class GameExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!menuroad::OnPath("Xvfb") || !menuroad::OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    scratch_ = fs::path(MORVANE_BINARY_DIR) / "tests-programs" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    // A display of its own: the game's window is looked for by its title, and the menus driven by clicks.
    ASSERT_TRUE(display_.Start(scratch_)) << "no private X display";
  }

  // The demo data in the scratch folder; with `missingGravity` the settings leave out the gravity the
  // game reads every frame, so that the game reports it once at its first frame and counts the repeats for
  // its summary at the end.
  void CopyData(bool missingGravity) const {
    CopyDemoData(scratch_ / "Data");
    if (!missingGravity) return;
    const fs::path settings = scratch_ / "Data" / "global_vars" / "vell_globals.jas";
    std::ostringstream kept;
    for (const std::string& line : ReadFileLines(settings))
      if (line.find("env_gravity") == std::string::npos) kept << line << "\n";
    std::ofstream(settings, std::ios::trunc) << kept.str();
  }

  // The game started from `workDir` with its stderr into `pipe`; headless (boxes answered on stderr) unless
  // `onDisplay`, where boxes show on the display and wait for a person.
  bool Start(ChildProcess& game, StderrPipe& pipe, const fs::path& binary, const fs::path& workDir,
             std::vector<std::string> addEnv = {}, bool onDisplay = false) const {
    ChildSpec spec;
    spec.argv = {binary.string()};
    spec.workDir = workDir;
    spec.stderrFile = pipe.WriterName();
    spec.dropEnv = {"MORVANE_FRAME_REPORT", "MORVANE_FRAME_MARK", "MORVANE_FRAME_TIME", "MORVANE_HEADLESS"};
    // A sanitizer build would list the suppressions it used on the stderr.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    spec.addEnv = {"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null", "SDL_VIDEO_X11_WMCLASS=" + WindowClass(),
                   "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":print_suppressions=0"};
    if (!onDisplay) spec.addEnv.push_back("MORVANE_HEADLESS=1");
    spec.addEnv.insert(spec.addEnv.end(), addEnv.begin(), addEnv.end());
    return game.Start(spec);
  }

  std::string WindowClass() const { return "morvane-exit-" + std::to_string(getpid()); }

  // A copy of the program in a folder of its own with no Data/ beside it or above it, so that it stops at
  // its first box; empty (the test skipped) where some folder above holds a Data folder.
  fs::path ProgramWithoutData() const {
    const fs::path home = fs::temp_directory_path() / ("morvane-exit-nodata-" + std::to_string(getpid()));
    for (fs::path folder = home; !folder.empty(); folder = folder.parent_path()) {
      if (fs::exists(folder / "Data")) return {};
      if (folder == folder.parent_path()) break;
    }
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy_file(GameBinary(), home / "morvane");
    return home / "morvane";
  }

  fs::path scratch_;
  menuroad::PrivateDisplay display_;
};

// A stderr that nobody reads fills up, and the game's next write waits for a reader: held so in its frame
// loop, the game is asked to quit. The loop takes the quit, and on the way out the summary of repeated
// messages waits in its turn; when the grace of the quit is over the game ends all the same, with the
// status of the quit.
TEST_F(GameExitTest, AGameHeldUpByAFullStderrStillEndsAfterSigterm) {
  CopyData(true);
  StderrPipe stderrPipe;
  ASSERT_TRUE(stderrPipe.Ok());
  ChildProcess game;
  // A line every frame, so that the loop too writes into the full pipe; a short grace, for a short test.
  ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {"MORVANE_FRAME_REPORT=1", "MORVANE_QUIT_GRACE=1"}));
  // By its second frame the game has read the missing setting again: the summary will have a line.
  ASSERT_TRUE(Until([&] { return stderrPipe.Holds("morvane: drawn 2 keys") || game.Ended(); }) && !game.Ended())
      << "the game did not draw two frames; it " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
  ASSERT_TRUE(stderrPipe.Holds(kGravityLine)) << stderrPipe.GameText();
  stderrPipe.Fill();
  const pid_t pid = game.Pid();
  ASSERT_TRUE(Until([&] { return game.Ended() || WritingStderr(pid); }) && !game.Ended())
      << "the game never waited in a write to its stderr; it " << Standing(game);
  ASSERT_TRUE(GameWindowShown()) << "the game's window went before the quit";

  game.Signal(SIGTERM);
  const bool ended = Until([&] { return game.Ended(); });
  if (!ended) game.Signal(SIGKILL);
  EXPECT_TRUE(ended) << "the game was still there long after SIGTERM (its window "
                     << (GameWindowShown() ? "still up" : "gone") << ", waiting in system call "
                     << ReadFile("/proc/" + std::to_string(pid) + "/syscall") << ")";
  EXPECT_TRUE(ChildEndedWith(game.Wait(), 0, stderrPipe.GameText()));
}

// With its stderr's reader gone, a game that cannot start says nothing anybody reads, and still ends with
// the failure status, not by the signal of a write to a closed pipe; a game that runs is not stopped by the
// reader's going either: it quits from its menu as ever. What it starts would not inherit an ignored SIGPIPE.
TEST_F(GameExitTest, WithItsStderrsReaderGoneTheGameEndsWithItsOwnStatus) {
  {
    SCOPED_TRACE("no Data folder anywhere");
    const fs::path program = ProgramWithoutData();
    if (program.empty()) GTEST_SKIP() << "a folder above the temporary folder holds a Data folder";
    StderrPipe stderrPipe;
    ASSERT_TRUE(stderrPipe.Ok());
    stderrPipe.CloseReader();
    ChildProcess game;
    ASSERT_TRUE(Start(game, stderrPipe, program, program.parent_path()));
    const bool ended = Until([&] { return game.Ended(); });
    fs::remove_all(program.parent_path());
    ASSERT_TRUE(ended) << "the game did not end";
    EXPECT_TRUE(ChildEndedWith(game.Wait(), kExitFailure, std::string("(its reader was gone)")));
  }
  {
    SCOPED_TRACE("a game in its menus");
    CopyData(false);
    StderrPipe stderrPipe;
    ASSERT_TRUE(stderrPipe.Ok());
    ChildProcess game;
    // A line every frame: every frame after the reader's going writes into the closed pipe.
    ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {"MORVANE_FRAME_REPORT=1"}));
    ASSERT_TRUE(Until([&] { return stderrPipe.Holds("morvane: drawn 1 keys") || game.Ended(); }) &&
                !game.Ended())
        << "the game drew no frame; it " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
    EXPECT_EQ(IgnoredSignals(game.Pid()) & (1ull << kSigpipeBit), 0u) << "the game ignores SIGPIPE";
    stderrPipe.CloseReader();
    menuroad::Road road(display_.Name(), WindowClass());
    ASSERT_TRUE(road.ToMainMenu()) << "the main menu did not come; the game " << Standing(game);
    const bool quit = road.QuitFromMainMenu(game);
    if (!quit) game.Signal(SIGKILL);
    EXPECT_TRUE(quit) << "the game did not end after Quit";
    EXPECT_TRUE(ChildEndedWith(game.Wait(), 0, std::string("(its reader was gone)")));
  }
}

// A box shown on the display waits for a person, and nothing can take a quit meanwhile: a SIGTERM then ends
// the game at once, as it ends a program by default, and the box (shown by a process of its own) goes with
// it. So before the window opens (no Data/ found) and in the frame loop (F12's dump).
TEST_F(GameExitTest, ABoxWaitingOnTheDisplayEndsWithTheGameAtTheFirstSigterm) {
  const auto endsWithItsBox = [](ChildProcess& game, const std::string& caption) {
    const pid_t pid = game.Pid();
    game.Signal(SIGTERM);
    const bool ended = Until([&] { return game.Ended(); });
    if (!ended) game.Signal(SIGKILL);
    EXPECT_TRUE(ended) << "the game was still there after SIGTERM (it waited in system call "
                       << ReadFile("/proc/" + std::to_string(pid) + "/syscall") << ")";
    const ChildExit end = game.Wait();
    EXPECT_TRUE(!end.exited && end.signal == SIGTERM) << "the game " << end.Description();
    EXPECT_TRUE(Until([&] { return !BoxShown(caption); })) << "the box stayed on the display";
  };
  {
    SCOPED_TRACE("before the window, no Data folder anywhere");
    const fs::path program = ProgramWithoutData();
    if (program.empty()) GTEST_SKIP() << "a folder above the temporary folder holds a Data folder";
    StderrPipe stderrPipe;
    ASSERT_TRUE(stderrPipe.Ok());
    ChildProcess game;
    ASSERT_TRUE(Start(game, stderrPipe, program, program.parent_path(), {}, true));
    const bool shown = Until([&] {
      return game.Ended() || (stderrPipe.Holds("ERROR: Can't Find The Data Folder.") && BoxShown("ERROR"));
    });
    fs::remove_all(program.parent_path());
    ASSERT_TRUE(shown && !game.Ended()) << "no box came; the game " << Standing(game) << "; its stderr:\n"
                                        << stderrPipe.GameText();
    endsWithItsBox(game, "ERROR");
  }
  {
    SCOPED_TRACE("in the frame loop, F12's dump");
    CopyData(false);
    StderrPipe stderrPipe;
    ASSERT_TRUE(stderrPipe.Ok());
    ChildProcess game;
    ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {}, true));
    menuroad::Road road(display_.Name(), WindowClass());
    ASSERT_FALSE(road.Window().empty()) << "the game's window did not come; the game " << Standing(game);
    ASSERT_TRUE(ShowTheDump(road, stderrPipe, game)) << "no box came; the game " << Standing(game)
                                                     << "; its stderr:\n" << stderrPipe.GameText();
    endsWithItsBox(game, "Action Dump");
  }
}

// In play, Escape asks "Are you sure you want to quit?" in a box that holds the game while it waits: keys
// struck at the game's window meanwhile are lost with the wait. "No" plays on; the window's close button,
// pressed while the question waits, ends the game as it does in play: the box goes, the game is saved into
// its folder and the program ends.
TEST_F(GameExitTest, TheCloseButtonEndsTheGameWhileTheQuitQuestionWaitsAndNoPlaysOn) {
  CopyData(false);
  StderrPipe stderrPipe;
  ASSERT_TRUE(stderrPipe.Ok());
  ChildProcess game;
  ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {"MORVANE_FRAME_REPORT=10"}, true));
  menuroad::Road road(display_.Name(), WindowClass());
  ASSERT_TRUE(road.ToMainMenu()) << "the main menu did not come; the game " << Standing(game);
  ASSERT_TRUE(road.NewGame()) << "no new game; the game " << Standing(game);
  const fs::path saves = scratch_ / "Data" / "saves" / "Tobble";
  ASSERT_TRUE(Until([&] { return game.Ended() || stderrPipe.Holds(" character player "); }) && !game.Ended())
      << "the game was not played; it " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
  const auto ask = [&] {
    EXPECT_TRUE(road.Key("Escape"));
    return Until([&] { return game.Ended() || (stderrPipe.Holds("Vell: Are you sure you want to quit?") && BoxShown("Vell")); }) &&
           !game.Ended();
  };
  {
    SCOPED_TRACE("No");
    // Keys struck at the game's window while the question waits were meant for the box: the game, played on,
    // takes none of them. Only the Escape that asked counts.
    const long played = LastReportedFrame(stderrPipe.Read());
    ASSERT_TRUE(Until([&] { return game.Ended() || LastReportedFrame(stderrPipe.Read()) >= played + 20; }))
        << "the game stopped drawing";
    const long keysBefore = LastReportedKeys(stderrPipe.Read());
    ASSERT_TRUE(ask()) << "no quit question; the game " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
    ASSERT_TRUE(road.Key("y n w 1"));
    const menuroad::Found box = menuroad::FindTitled("Vell");
    // No is the right of the box's two buttons, on the row below the question.
    ASSERT_TRUE(road.Run("windowraise " + std::to_string(box.window) + " sleep 0.3 mousemove " +
                         std::to_string(box.x + box.width * 166 / 240) + " " + std::to_string(box.y + box.height * 72 / 100) +
                         " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1"));
    ASSERT_TRUE(Until([&] { return !BoxShown("Vell"); })) << "the box stayed";
    // Played on: twenty frames more are drawn, and the game is still there after them.
    const long answered = LastReportedFrame(stderrPipe.Read());
    ASSERT_TRUE(Until([&] { return game.Ended() || LastReportedFrame(stderrPipe.Read()) >= answered + 20; }))
        << "the game stopped drawing";
    EXPECT_FALSE(game.Ended()) << "No ended the game: it " << Standing(game);
    EXPECT_FALSE(fs::exists(saves / "lump.sav")) << "No saved the game";
    EXPECT_EQ(LastReportedKeys(stderrPipe.Read()), keysBefore + 1)
        << "the game took keys struck while its question waited";
  }
  {
    SCOPED_TRACE("the window's close button");
    ASSERT_TRUE(ask()) << "no quit question; the game " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
    ASSERT_TRUE(AskToClose(road.Window()));
    const bool ended = Until([&] { return game.Ended(); });
    if (!ended) game.Signal(SIGKILL);
    ASSERT_TRUE(ended) << "the game was still there after its window's close, the box "
                       << (BoxShown("Vell") ? "still up" : "gone");
    EXPECT_TRUE(ChildEndedWith(game.Wait(), 0, stderrPipe.GameText()));
    EXPECT_TRUE(Until([&] { return !BoxShown("Vell"); })) << "the box stayed on the display";
    EXPECT_TRUE(fs::exists(saves / "lump.sav")) << "the game was not saved as it ended";
  }
}


// Every file under the folder with its bytes, by path inside it.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  return files;
}

// A level's read is held after its header (MORVANE_LEVEL_READ_HOLD) and the game asked to quit there, in
// the middle of a load: the read gives up where it stands and says so, no box comes, the game ends with
// status 0, and the files the load came from are left as they were, not written over with the part read.
// So for a saved game loaded from the game list (a game in play is saved as it quits) and for a level
// opened in the editor.
TEST_F(GameExitTest, ASigtermInTheMiddleOfALoadEndsTheGameWithItsFilesAsTheyWere) {
  CopyData(false);
  const fs::path saves = scratch_ / "Data" / "saves" / "Tobble";
  {
    SCOPED_TRACE("a saved game made: a new game played, then quit by SIGTERM");
    StderrPipe stderrPipe;
    ASSERT_TRUE(stderrPipe.Ok());
    ChildProcess game;
    ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {"MORVANE_FRAME_REPORT=10"}));
    menuroad::Road road(display_.Name(), WindowClass(), [&] { return game.Ended(); });
    ASSERT_TRUE(road.ToMainMenu()) << "the main menu did not come; the game " << Standing(game);
    ASSERT_TRUE(road.NewGame()) << "no new game; the game " << Standing(game);
    ASSERT_TRUE(Until([&] { return game.Ended() || stderrPipe.Holds(" character player "); }) && !game.Ended())
        << "the game was not played; it " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
    game.Signal(SIGTERM);
    const bool ended = Until([&] { return game.Ended(); });
    if (!ended) game.Signal(SIGKILL);
    ASSERT_TRUE(ended) << "the game was still there after SIGTERM";
    ASSERT_TRUE(ChildEndedWith(game.Wait(), 0, stderrPipe.GameText()));
    ASSERT_TRUE(fs::exists(saves / "lump.sav")) << "the game was not saved as it ended";
  }

  struct Way {
    const char* name;
    fs::path files;  // the folder the load reads from
    std::function<bool(menuroad::Road&)> load;
    // The load done and shown, by a game that does not hold its loads.
    std::function<bool(menuroad::Road&, StderrPipe&)> loaded;
  };
  const auto openInEditor = [](menuroad::Road& road) {
    // The first row of the level list (the meadow, the only level), then Open.
    return IntoTheEditor(road) && OpenTheLevelList(road) && road.Click(200, 167) && road.Click(525, 475);
  };
  const auto playing = [](menuroad::Road&, StderrPipe& pipe) { return pipe.Holds(" character player "); };
  const auto editing = [](menuroad::Road& road, StderrPipe&) {
    const XWindowPixels f = road.Shot();
    return menuroad::IsEditor(f) && !menuroad::Near(f, 400, 300, 245, 245, 245, 20);
  };
  const Way ways[] = {
      {"a saved game from the game list", saves, [](menuroad::Road& road) { return road.LoadFirstGame(); }, playing},
      {"a level opened in the editor", scratch_ / "Data" / "levels", openInEditor, editing},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::map<std::string, std::string> before = FolderBytes(way.files);
    StderrPipe stderrPipe;
    ASSERT_TRUE(stderrPipe.Ok());
    ChildProcess game;
    ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {"MORVANE_FRAME_REPORT=10", "MORVANE_LEVEL_READ_HOLD=1"}));
    menuroad::Road road(display_.Name(), WindowClass(), [&] { return game.Ended(); });
    ASSERT_TRUE(road.ToMainMenu()) << "the main menu did not come; the game " << Standing(game);
    ASSERT_TRUE(way.load(road)) << "the load was not begun; the game " << Standing(game);
    // Held, or (a game that does not hold its loads) loaded and shown.
    const std::string held = "morvane: reading level meadow held until a quit is asked";
    ASSERT_TRUE(Until([&] { return game.Ended() || stderrPipe.Holds(held) || way.loaded(road, stderrPipe); }));
    ASSERT_TRUE(stderrPipe.Holds(held) && !game.Ended())
        << "the load was not held; the game " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();

    game.Signal(SIGTERM);
    const bool ended = Until([&] { return game.Ended(); });
    if (!ended) game.Signal(SIGKILL);
    ASSERT_TRUE(ended) << "the game was still there after SIGTERM";
    const std::string text = stderrPipe.GameText();
    EXPECT_TRUE(ChildEndedWith(game.Wait(), 0, text));
    EXPECT_NE(text.find("reading stopped at the level body at byte "), std::string::npos)
        << "the read did not give up for the quit:\n" << text;
    EXPECT_NE(text.find(": the game is quitting."), std::string::npos) << text;
    for (const char* box : {"Game Loading Error!", "LevelIO Error", "MainUpdate Failed."})
      EXPECT_EQ(text.find(box), std::string::npos) << box << " was shown:\n" << text;
    const std::map<std::string, std::string> after = FolderBytes(way.files);
    for (const auto& [name, bytes] : before)
      EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name << " was changed or removed";
    for (const auto& entry : after) EXPECT_TRUE(before.contains(entry.first)) << entry.first << " was added";
  }
}

// Whether the screen shows the editor's file dialog: its column headers' pale cyan below the row that
// names the folder, across the list.
bool FileDialogShown(const XWindowPixels& f) {
  return menuroad::Near(f, 300, 158, 211, 255, 255, 12) && menuroad::Near(f, 600, 158, 211, 255, 255, 12) &&
         menuroad::Near(f, 300, 140, 255, 255, 255, 12);
}

// Whether the conversation window stands over the lower half of the (night-dark) meadow: its pale text area.
bool ConversationShown(const XWindowPixels& f) {
  int pale = 0;
  for (int y = 350; y < 440; y += 2)
    for (int x = 60; x < 740; x += 2) pale += menuroad::Near(f, x, y, 172, 172, 190, 24) ? 1 : 0;
  return pale > 340 * 45 * 3 / 4;
}

// The game's own windows that hold its frame loop up or stand over it, each left open in turn, and each way
// a person or the system asks the game to quit: SIGTERM, SIGINT (Ctrl+C) and the window's close button.
// Whichever it is, the game ends well inside the grace of a quit, never by the grace's running out: the
// editor's file dialogs (frames of their own) and a level's read held after its header give up as the quit
// comes, and the quit goes on as it does in play; the level list and the conversation window stand in the
// frame loop, and a game played is saved as it ends. A box on the display (F12's dump) goes with the game
// at a signal, and is taken away by the window's close.
TEST_F(GameExitTest, EveryWayOutEndsTheGameWhicheverOfItsWindowsIsOpen) {
  CopyData(false);
  // The meadow's morning begins with a talk: the conversation window opens as the game starts.
  const fs::path script = scratch_ / "Data" / "scripts" / "meadow.gus";
  std::string morning = ReadFile(script);
  const std::string dawn = "#sequence \"dawn\";\n";
  ASSERT_NE(morning.find(dawn), std::string::npos);
  morning.insert(morning.find(dawn) + dawn.size(), "# load_event(\"demo_guardian\");\n");
  std::ofstream(script, std::ios::trunc) << morning;
  const fs::path saves = scratch_ / "Data" / "saves" / "Tobble";

  using Road = menuroad::Road;
  const auto inEditor = [](const std::function<bool(Road&)>& then) {
    return [then](Road& road, StderrPipe&, ChildProcess&) { return IntoTheEditor(road) && then(road); };
  };
  // Level Info from the toolbar's button, then one of its file buttons.
  const auto levelInfoFile = [](int x, int y) {
    return [x, y](Road& road) {
      const auto infoShown = [](const XWindowPixels& f) { return menuroad::Near(f, 450, 255, 255, 255, 255, 12); };
      return road.WaitFor(infoShown, patience::kHangBound, [&] { road.Click(300, 20); }) && road.Click(x, y) &&
             road.WaitFor(FileDialogShown, patience::kHangBound);
    };
  };
  struct Opened {
    const char* name;
    std::vector<std::string> env;
    std::function<bool(Road&, StderrPipe&, ChildProcess&)> open;
    bool box = false;    // a box on the display, which a signal takes away with the game
    bool saved = false;  // a game played, saved as it ends
  };
  const Opened windows[] = {
      {"the character tool's file dialog",
       {},
       inEditor([](Road& road) {
         return road.Key("F4") && road.WaitFor(FileDialogShown, patience::kHangBound, [&] { road.Click(500, 400); });
       })},
      {"a region's file dialog",
       {},
       inEditor([](Road& road) {
         // A region closed at its first corner, then the action tool's click inside it.
         return road.Key("F5") && road.Click(500, 350) && road.Click(650, 350) && road.Click(650, 500) &&
                road.Click(500, 500) && road.Click(500, 350) && road.Click(440, 20) &&
                road.WaitFor(FileDialogShown, patience::kHangBound, [&] { road.Click(575, 425); });
       })},
      {"Level Info's On Load file dialog", {}, inEditor(levelInfoFile(369, 317))},
      {"Level Info's water file dialog", {}, inEditor(levelInfoFile(408, 347))},
      {"the level list", {}, inEditor(OpenTheLevelList)},
      {"the conversation window",
       {},
       [](Road& road, StderrPipe&, ChildProcess&) {
         return road.NewGame() && road.WaitFor(ConversationShown, patience::kHangBound);
       },
       false, true},
      {"F12's dump",
       {},
       [](Road& road, StderrPipe& stderrPipe, ChildProcess& game) { return ShowTheDump(road, stderrPipe, game); },
       true},
      {"the start level's read, held",
       {"MORVANE_LEVEL_READ_HOLD=1"},
       [](Road& road, StderrPipe& stderrPipe, ChildProcess& game) {
         return road.NewGame() && Until([&] {
                  return game.Ended() || stderrPipe.Holds("morvane: reading level meadow held until a quit is asked");
                }) && !game.Ended();
       }},
  };
  struct Way {
    const char* name;
    int signal;  // 0: the window's close button
  };
  const Way ways[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"the window's close", 0}};

  for (const Opened& window : windows) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(window.name) + ", " + way.name);
      RemoveSavedGames(scratch_ / "Data");
      StderrPipe stderrPipe;
      ASSERT_TRUE(stderrPipe.Ok());
      ChildProcess game;
      ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, window.env, true));
      Road road(display_.Name(), WindowClass(), [&] { return game.Ended(); });
      if (!window.box) {
        ASSERT_TRUE(road.ToMainMenu()) << "the main menu did not come; the game " << Standing(game);
      }
      ASSERT_TRUE(window.open(road, stderrPipe, game) && !game.Ended())
          << "it did not open; the game " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();

      if (way.signal != 0) {
        game.Signal(way.signal);
      } else {
        ASSERT_TRUE(AskToClose(road.Window()));
      }
      const bool ended = Until([&] { return game.Ended(); });
      if (!ended) game.Signal(SIGKILL);
      ASSERT_TRUE(ended) << "the game was still there";
      const std::string text = stderrPipe.GameText();
      EXPECT_EQ(text.find("did not end the game in time"), std::string::npos) << "the quit waited out its grace:\n"
                                                                            << text;
      const ChildExit end = game.Wait();
      if (window.box && way.signal != 0)
        EXPECT_TRUE(!end.exited && end.signal == way.signal) << "the game " << end.Description();
      else
        EXPECT_TRUE(ChildEndedWith(end, 0, text));
      EXPECT_EQ(fs::exists(saves / "lump.sav"), window.saved) << "saved as it ended";
    }
  }
}

// The most memory the process has held, in bytes, from /proc/<pid>/status; 0 once it is gone.
std::uint64_t PeakMemory(pid_t pid) {
  std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  return 0;
}

// The game time of the last frame the game reported in the text, -1 before any.
double LastReportedTime(const std::string& text) {
  const std::string mark = " time ";
  const std::size_t at = text.rfind(mark);
  return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + mark.size(), nullptr);
}

// A modder's morning that fills the world to its bounds: a global script loaded as the level begins makes a
// floating text in every operation and never waits (on its own it grew the game to 1.7 GB and drew no frame
// for 30 s), and two seconds in a small crate is made whose debris is sixty-four small crates a second later
// (each round multiplied the last: no frame for 90 s). Each make beyond the world's most is refused and said
// once, naming the script's place or the crate's file and key; the game draws on, its memory stays far below
// a gigabyte, and at a SIGTERM it ends by itself, well inside five seconds: the grace of the quit, given as
// five seconds here, never runs out.
TEST_F(GameExitTest, AWorldAtItsBoundsDrawsOnAndEndsByItselfSoonAfterSigterm) {
  CopyData(false);
  const fs::path data = scratch_ / "Data";
  std::ofstream(data / "scripts" / "flood.gus") << "#sequence \"s\";\n"
                                                  "# floating_text_make(\"no wait\", 32, 29, 4, 0, 0, 0, 20, "
                                                  "colorRGB(1, 1, 1), 30, 1, 1, 1);\n";
  std::ofstream(data / "obstacles" / "crate_small.jas", std::ios::app)
      << "*deb_types = {\"obstacle\"};\n*deb_names = {\"crate_small\"};\n*deb_die_nums = {64};\n"
         "*deb_life_ls = {100};\n*deb_life_hs = {100};\n*deb_speed_ls = {1};\n*deb_speed_hs = {2};\n"
         "*deb_time_ls = {1};\n*deb_time_hs = {1};\n";
  const fs::path meadow = data / "scripts" / "meadow.gus";
  std::string morning = ReadFile(meadow);
  const std::string dawn = "#sequence \"dawn\";\n";
  ASSERT_NE(morning.find(dawn), std::string::npos);
  morning.insert(morning.find(dawn) + dawn.size(),
                 "# script_load(\"flood\");\n"
                 "  timer_make(\"small\", 2, \"obs_make(\\\"crate_small\\\", \\\"first\\\", 34, 34, 0, 0, 1, 1);\");\n");
  std::ofstream(meadow, std::ios::trunc) << morning;

  StderrPipe stderrPipe;
  ASSERT_TRUE(stderrPipe.Ok());
  ChildProcess game;
  const std::string grace = kSanitizedBuild ? "60" : "5";
  ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {"MORVANE_FRAME_REPORT=10", "MORVANE_QUIT_GRACE=" + grace}));
  menuroad::Road road(display_.Name(), WindowClass(), [&] { return game.Ended(); });
  ASSERT_TRUE(road.ToMainMenu()) << "the main menu did not come; the game " << Standing(game);
  ASSERT_TRUE(road.NewGame()) << "no new game; the game " << Standing(game);

  const std::string texts = "JAS Parsing Error: JAS floating_text_make: Too Many Floating Texts Made.";
  const std::string crates = "CObstacleDesc Error: Data/obstacles/crate_small.jas: deb_die_nums: ";
  const pid_t pid = game.Pid();
  constexpr std::uint64_t kGigabyte = 1ull << 30;
  // A sanitizer build keeps freed memory in quarantine and a shadow of all it holds: the same world takes
  // about twice the memory there (under 600 MB where the release game takes under 200).
  constexpr std::uint64_t kMost = kSanitizedBuild ? 3 * kGigabyte / 2 : kGigabyte / 2;
  std::uint64_t peak = 0;
  // Both bounds reached (the crates' in the first seconds of play), then five seconds more of game time
  // played on.
  double reached = -1;
  const bool played = Until([&] {
    peak = std::max(peak, PeakMemory(pid));
    if (game.Ended() || peak >= 2 * kMost) return true;
    const std::string& text = stderrPipe.Read();
    if (reached < 0 && text.find(texts) != std::string::npos && text.find(crates) != std::string::npos)
      reached = LastReportedTime(text);
    return reached >= 0 ? LastReportedTime(text) >= reached + 5 : LastReportedTime(text) > 30;
  });
  ASSERT_TRUE(played && !game.Ended() && reached >= 0)
      << "the game " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
  EXPECT_LT(peak, kMost) << "the game grew to " << peak / (1 << 20) << " MB";

  game.Signal(SIGTERM);
  const bool ended = Until([&] { return game.Ended(); });
  if (!ended) game.Signal(SIGKILL);
  ASSERT_TRUE(ended) << "the game was still there after SIGTERM";
  // The pipe was never filled: all it holds is the game's (its lines name sequences with a '#').
  const std::string text = stderrPipe.Read();
  EXPECT_EQ(text.find("did not end the game in time"), std::string::npos) << "the quit waited out its grace:\n"
                                                                        << text;
  EXPECT_TRUE(ChildEndedWith(game.Wait(), 0, text));
  // Each box once, and its repeats counted at the end: for the script, on the line that places its call.
  const std::string place = "Data/scripts/flood.gus #sequence \"s\": JAS floating_text_make: Too Many Floating "
                            "Texts Made. Most Allowed At Once: 128 at line 2, column 3:";
  const auto count = [&](const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(texts), 1u) << text;
  EXPECT_EQ(count(place), 2u) << text;
  EXPECT_EQ(count(crates), 2u) << text;
  EXPECT_NE(text.find(" more times)", text.rfind(place)), std::string::npos) << text;
  EXPECT_NE(text.find(" more times)", text.rfind(crates)), std::string::npos) << text;
}

// However long the game would take to end, it is gone within five seconds of a SIGTERM: here its stderr
// fills and nobody reads it, so that its way out waits in a write for ever; the quit's grace, which no
// setting changes here, ends it.
TEST_F(GameExitTest, AGameHeldUpAtSigtermIsGoneWithinFiveSeconds) {
  if (kSanitizedBuild) GTEST_SKIP() << "a sanitizer build gives its leak check a longer grace";
  CopyData(true);
  StderrPipe stderrPipe;
  ASSERT_TRUE(stderrPipe.Ok());
  ChildProcess game;
  ASSERT_TRUE(Start(game, stderrPipe, GameBinary(), scratch_, {"MORVANE_FRAME_REPORT=1"}));
  ASSERT_TRUE(Until([&] { return stderrPipe.Holds("morvane: drawn 2 keys") || game.Ended(); }) && !game.Ended())
      << "the game did not draw two frames; it " << Standing(game) << "; its stderr:\n" << stderrPipe.GameText();
  stderrPipe.Fill();
  const pid_t pid = game.Pid();
  ASSERT_TRUE(Until([&] { return game.Ended() || WritingStderr(pid); }) && !game.Ended())
      << "the game never waited in a write to its stderr; it " << Standing(game);

  const auto asked = std::chrono::steady_clock::now();
  game.Signal(SIGTERM);
  const bool ended = Until([&] { return game.Ended(); });
  const auto took = std::chrono::steady_clock::now() - asked;
  if (!ended) game.Signal(SIGKILL);
  ASSERT_TRUE(ended) << "the game was still there long after SIGTERM";
  EXPECT_LT(took, std::chrono::seconds(5)) << "the game took "
                                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                           << " ms to end";
  EXPECT_TRUE(ChildEndedWith(game.Wait(), 0, stderrPipe.GameText()));
}

}  // namespace
