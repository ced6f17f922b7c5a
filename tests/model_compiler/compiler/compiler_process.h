#pragma once
// Test helper: runs the model_compiler program in a folder with the given text as its standard input (a
// file, as when input is piped), without a display, optionally under a limit on the size of the files it
// may write (with SIGXFSZ ignored, so an oversized write fails instead of ending the program).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/patience.h"
#include "tests/support/read_file.h"

namespace ctest {

struct CompilerRun {
  ChildExit end;
  bool timedOut = false;  // still running at the time limit: it was killed
  std::string out;
  std::string err;
  // It exited with `status`; otherwise the failure says how it ended, with its output.
  ::testing::AssertionResult EndedWith(int status) const {
    return ChildEndedWith(end, status, err + (timedOut ? "\n(killed at the time limit)" : "") + "\nits stdout:\n" + out);
  }
};

inline std::string CompilerProgram() { return std::string(MORVANE_BINARY_DIR) + "/model_compiler"; }

inline CompilerRun RunCompiler(const std::filesystem::path& folder, const std::string& input,
                               long fileSizeLimit = -1,
                               int secondsLimit = static_cast<int>(patience::kHangBound.count())) {
  const std::filesystem::path io = folder / ".compiler_io";
  std::filesystem::create_directories(io);
  ChildSpec spec;
  spec.argv = {CompilerProgram()};
  spec.dropEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  spec.workDir = folder;
  spec.stdinFile = io / "in";
  spec.stdoutFile = io / "out";
  spec.stderrFile = io / "err";
  spec.fileSizeLimit = fileSizeLimit;
  std::ofstream(spec.stdinFile, std::ios::binary) << input;
  CompilerRun run;
  ChildProcess child;
  if (child.Start(spec)) {
    // A program stuck (on a file that never answers) is killed at the limit instead of stalling the suite.
    for (int tick = 0; tick < secondsLimit * 50 && !child.Ended(); ++tick) usleep(20000);
    if (!child.Ended()) {
      child.Signal(SIGKILL);
      run.timedOut = true;
    }
    run.end = child.Wait();
  }
  run.out = ReadFile(spec.stdoutFile);
  run.err = ReadFile(spec.stderrFile);
  std::filesystem::remove_all(io);
  return run;
}

}  // namespace ctest
