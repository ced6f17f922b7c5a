#pragma once
// Test helper: a fresh folder that is, for the helper's lifetime, the working folder and so the root that
// the file calls may write inside (any root declared before is withdrawn meanwhile). Both are restored and
// the folder removed at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/confinement.h"

class ScratchRoot {
 public:
  // The folder is named after the running test and this process, so parallel runs never share it.
  explicit ScratchRoot(const std::string& tag = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "morvane_scratch_" + std::to_string(::getpid()) + "_" + tag;
    if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/' || c == '\\') c = '_';
    path_ = std::filesystem::weakly_canonical(std::filesystem::temp_directory_path()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    previousFolder_ = std::filesystem::current_path();
    previousRoot_ = DeclaredFileRoot();
    SetFileRoot("");
    std::filesystem::current_path(path_);
  }
  ~ScratchRoot() {
    std::error_code ignored;
    std::filesystem::current_path(previousFolder_, ignored);
    SetFileRoot(previousRoot_);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previousFolder_;
  std::string previousRoot_;
};
