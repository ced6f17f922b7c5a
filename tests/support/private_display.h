#pragma once
// An Xvfb of the test's own, on a display number the server picks itself: numbers left taken by servers
// killed before their clean-up are passed over, and two tests starting at once never ask for the same one.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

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

  // Starts the server with one screen of `screen` ("800x600x24"); its messages go to `log`. False when it
  // did not take connections within ten seconds.
  bool Start(const std::string& screen, const std::filesystem::path& log) {
    numberFile_ = log.string() + ".display";
    ChildSpec spec;
    spec.argv = {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen};
    spec.stdoutFile = numberFile_;
    spec.stderrFile = log;
    if (!server_.Start(spec)) return false;
    started_ = true;
    // Xvfb writes its number once it takes connections.
    for (int i = 0; i < 200 && name_.empty() && !server_.Ended(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::string number = ReadFile(numberFile_);
      if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
    }
    return !name_.empty();
  }
  // ":N", or empty while there is no server.
  const std::string& Name() const { return name_; }

 private:
  ChildProcess server_;
  std::filesystem::path numberFile_;
  std::string name_;
  bool started_ = false;
};
