#pragma once
// Checks that a data generator of tools/ still makes the files committed in Data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/audio_mix.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"

// Runs the tool with the argument "." in a fresh folder (a tool writes inside its working folder only) and
// compares each file it wrote with the file of the same relative name in `committed`.
inline void ExpectGeneratorMakesCommittedFiles(const std::string& toolName, const std::filesystem::path& committed,
                                               const std::vector<std::string>& files) {
  const std::filesystem::path tool = std::filesystem::path(MORVANE_BINARY_DIR) / "tools" / toolName;
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << toolName << " was not built";
  const std::filesystem::path out = audiotest::TestDir();
  ChildSpec spec;
  spec.argv = {tool.string(), "."};
  spec.workDir = out;
  spec.stdoutFile = "/dev/null";
  ASSERT_TRUE(ChildEndedWith(RunChild(spec), 0));
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFileBytes(out / file), ReadFileBytes(committed / file));
  }
}
