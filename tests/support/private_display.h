#pragma once
// An Xvfb of the test's own, on a display number the server picks itself: numbers left taken by servers
// killed before their clean-up are passed over, and two tests starting at once never ask for the same one.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/read_file.h"

class CPrivateXvfb {
 public:
  CPrivateXvfb() = default;
  CPrivateXvfb(const CPrivateXvfb&) = delete;
  CPrivateXvfb& operator=(const CPrivateXvfb&) = delete;
  ~CPrivateXvfb() {
    if (!started_) return;
    server_.Signal(SIGTERM);
    server_.Wait();
    std::error_code ignored;
    std::filesystem::remove(numberFile_, ignored);
  }

  // Starts the server with one screen of `screen` ("800x600x24"); its messages go to `log`. Waits until it
  // takes connections, however long a loaded machine makes that; false when it ended instead.
  // The server never resets: by default it starts over each time its last client leaves, and drops every
  // connection still being set up meanwhile. On this display the test's own short looks (is the window
  // there yet?) are often the only clients, so a look's leaving would refuse whatever the program was just
  // opening: the box a game shows before its window, or the window itself.
  bool Start(const std::string& screen, const std::filesystem::path& log) {
    numberFile_ = log.string() + ".display";
    log_ = log;
    ChildSpec spec;
    spec.argv = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", screen};
    spec.stdoutFile = numberFile_;
    spec.stderrFile = log;
    if (!server_.Start(spec)) return false;
    started_ = true;
    // Xvfb writes its number once it takes connections.
    while (name_.empty() && !server_.Ended()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::string number = ReadFile(numberFile_);
      if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
    }
    return !name_.empty();
  }
  // ":N", or empty while there is no server.
  const std::string& Name() const { return name_; }

  // For a failure message: whether the server still runs (or how it ended), and its log.
  std::string Report() {
    if (!started_) return "the display server was not started";
    const std::string state =
        server_.Ended() ? "the display server " + server_.Wait().Description() : "the display server still runs";
    return state + "; its log:\n" + ReadFile(log_);
  }

 private:
  ChildProcess server_;
  std::filesystem::path numberFile_;
  std::filesystem::path log_;
  std::string name_;
  bool started_ = false;
};

// What would lead a child to a display other than the one it is given.
inline const std::vector<std::string> kOtherDisplayVariables = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XAUTHORITY"};

// Runs the named test of this program again in a child whose only display is `display` (":N"), with `addEnv`
// besides; true when it passed, as RunThisTestInChild.
inline bool RunThisTestOnDisplay(const std::string& filter, const std::string& display, std::vector<std::string> addEnv,
                                 const std::string& logName) {
  addEnv.insert(addEnv.begin(), "DISPLAY=" + display);
  return RunThisTestInChild(filter, kOtherDisplayVariables, addEnv, logName);
}

// Runs the running test again in a child of this program on an 800 x 600 Xvfb of its own, with `mark`=1 set so
// that the child knows where it is; a server that does not start and a child that does not pass are failures of
// the running test. For tests that read what the X server itself holds (the screen, the pointer), which the tests
// running beside them on the display the suite shares would change. The child's filter is the running test's own
// name, so that a renamed test cannot leave its child matching nothing and passing.
inline void RunThisTestOnItsOwnDisplay(const std::string& mark, const std::string& logStem) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  CPrivateXvfb server;
  if (!server.Start("800x600x24", ::testing::TempDir() + std::to_string(getpid()) + "_" + logStem + "_xvfb.log")) {
    ADD_FAILURE() << "no X server of its own: " << server.Report();
    return;
  }
  if (!RunThisTestOnDisplay(filter, server.Name(), {mark + "=1"}, logStem + "_child.log"))
    ADD_FAILURE() << server.Report();
}
