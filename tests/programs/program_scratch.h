#pragma once
// A folder of its own for one test of the game program, under the build tree and emptied first: ctest runs
// the tests side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/demo_data.h"

// <build>/tests-programs/<suite>/<test>, made afresh, holding a copy of the demo data in Data/.
inline std::filesystem::path FreshProgramScratch(const std::string& suite) {
  namespace fs = std::filesystem;
  const fs::path scratch = fs::path(MORVANE_BINARY_DIR) / "tests-programs" / suite /
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  CopyDemoData(scratch / "Data");
  return scratch;
}

// The game program run on a private display, in `scratch`, with its errors and reports going to
// `stderrFile`, and `moreEnv` ("NAME=value") added to its environment. The time bound only stops a game
// that hangs: a test on a loaded machine waits for what it needs.
inline ChildSpec GameOnDisplay(const std::filesystem::path& scratch, const std::filesystem::path& stderrFile,
                               const std::string& display, const std::string& wmClass,
                               const std::vector<std::string>& moreEnv) {
  ChildSpec spec;
  spec.argv = {"timeout", "-k", "300", "3600", std::string(MORVANE_BINARY_DIR) + "/morvane"};
  spec.dropEnv = {"MORVANE_HEADLESS"};
  spec.addEnv = {"MORVANE_VSYNC=0", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null", "SDL_VIDEO_X11_WMCLASS=" + wmClass,
                 "DISPLAY=" + display};
  spec.addEnv.insert(spec.addEnv.end(), moreEnv.begin(), moreEnv.end());
  spec.workDir = scratch;
  spec.stderrFile = stderrFile;
  return spec;
}
