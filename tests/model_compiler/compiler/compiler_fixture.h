#pragma once
// Test helper: a scratch game root with the compiler's folders (Data/models/intermediate/ for scripts and
// frames, Data/models/ for the output), the compiler's folder globals declared, and console output captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model_compiler/driver.h"
#include "platform/message_box.h"
#include "tests/model_compiler/compiler/model_bytes.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"

namespace ctest {

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class CompilerTest : public ::testing::Test {
 protected:
  CompilerTest() {
    DeclareCompilerFolders();
    std::filesystem::create_directories(root_ / "Data/models/intermediate");
    msgbox::ClearRecorded();
  }
  ~CompilerTest() override { msgbox::ClearRecorded(); }

  std::filesystem::path Intermediate(const std::string& name) const { return root_ / "Data/models/intermediate" / name; }
  std::filesystem::path Model(const std::string& name) const { return root_ / "Data/models" / name; }
  void WriteScript(const std::string& name, const std::string& text) { WriteBytes(Intermediate(name + ".jas"), text); }
  void WriteFrame(const std::string& name, const mbytes::Frame& frame) { WriteBytes(Intermediate(name + ".frm"), mbytes::FrameBytes(frame)); }
  std::string ModelFile(const std::string& name) const { return ReadFile(Model(name + ".dam")); }

  // Runs f with standard output captured and returns what it printed.
  template <class F>
  static std::string Console(F&& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
  }

  ScratchRoot root_{"compiler"};
};

}  // namespace ctest
