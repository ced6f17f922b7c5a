// Starts the real game program under the test display with the demo data, lets it run, asks it to quit
// with SIGTERM and checks how it ended and what it wrote on stderr (where headless boxes go).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/read_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFrameLine = "morvane: frame 100 done";

struct RunResult {
  bool reachedMark = false;
  bool exited = false;
  int exitCode = -1;
  std::vector<std::string> stderrLines;
};

bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line == wanted) return true;
  return false;
}

// Runs the game in workDir until its 100th frame, then sends SIGTERM and waits for the end.
RunResult RunGame(const fs::path& workDir, const fs::path& stderrFile) {
  RunResult result;
  ChildSpec spec;
  spec.argv = {"timeout", "-k", "5", "60", std::string(MORVANE_BINARY_DIR) + "/morvane"};
  // A sanitizer build lists the suppressions it used on stderr; only the game's own lines are wanted there.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  spec.addEnv = {"MORVANE_HEADLESS=1", "MORVANE_FRAME_MARK=100", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                 "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":print_suppressions=0"};
  spec.workDir = workDir;
  spec.stderrFile = stderrFile;
  ChildProcess game;
  if (!game.Start(spec)) return result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  bool finished = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (game.Ended()) {
      finished = true;
      break;
    }
    if (Contains(ReadFileLines(stderrFile), kFrameLine)) {
      result.reachedMark = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // timeout passes the signal on to the game.
  if (!finished) game.Signal(SIGTERM);
  const ChildExit end = game.Wait();
  result.exited = end.exited;
  result.exitCode = end.exitCode;
  result.stderrLines = ReadFileLines(stderrFile);
  return result;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& line : lines) out << line << "\n";
  return out.str();
}

class GameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    scratch_ = fs::path(MORVANE_BINARY_DIR) / "tests-programs" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  fs::path scratch_;
};

TEST_F(GameProgramTest, RunsAHundredFramesAndQuitsCleanlyOnSigterm) {
  const RunResult run = RunGame(MORVANE_SOURCE_DIR, scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << Joined(run.stderrLines);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0) << Joined(run.stderrLines);
  // Nothing but the frame mark: a headless box would have written "caption: text" here.
  EXPECT_EQ(run.stderrLines, std::vector<std::string>{kFrameLine}) << Joined(run.stderrLines);
}

TEST_F(GameProgramTest, AMissingGravitySettingIsReportedOnce) {
  const fs::path data = scratch_ / "Data";
  fs::copy(fs::path(MORVANE_SOURCE_DIR) / "Data", data, fs::copy_options::recursive);
  const fs::path settings = data / "global_vars" / "vell_globals.jas";
  std::vector<std::string> kept;
  for (const std::string& line : ReadFileLines(settings))
    if (line.find("env_gravity") == std::string::npos) kept.push_back(line);
  {
    std::ofstream out(settings, std::ios::trunc);
    for (const std::string& line : kept) out << line << "\n";
  }

  const RunResult run = RunGame(scratch_, scratch_ / "stderr.txt");
  EXPECT_TRUE(run.reachedMark) << Joined(run.stderrLines);
  EXPECT_EQ(run.exitCode, 0);
  int shown = 0;
  for (const std::string& line : run.stderrLines)
    if (line == "Global Var Error: env_gravity does not exist or is of the incorrect type.") ++shown;
  EXPECT_EQ(shown, 1) << Joined(run.stderrLines);
}

}  // namespace
