// Hostile model and frame files, one table for both readers: the game's model reader and the compiler's
// frame reader (through the program). A texture name that may not be used as a path costs the texture,
// never the model: it is not opened, and the box names it. A name that points at anything but a regular
// file (a FIFO, a folder, a device behind a link) is that reader's ordinary failure, at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "render/model/model_desc.h"
#include "tests/model_compiler/compiler/compiler_process.h"
#include "tests/model_compiler/compiler/model_bytes.h"
#include "tests/render/model_test_support.h"
#include "tests/support/box_texts.h"
#include "tests/support/fifo_watch.h"

namespace {

namespace fs = std::filesystem;

// A texture that exists and would load: named by its absolute path, it must still not be opened.
const std::string kAbsoluteTexture = fs::absolute(fs::path(MORVANE_SOURCE_DIR) / "Data/textures/font.tga").string();

struct Case {
  const char* what;
  std::string texture;                        // a texture case: the name the material gives
  std::function<void(const fs::path&)> make;  // a special-file case: makes it at the file's path
};

const Case kCases[] = {
    {"an absolute texture name", kAbsoluteTexture, nullptr},
    {"a texture name climbing out with ..", "textures/../../outside.tga", nullptr},
    {"a FIFO", "", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"a folder", "", [](const fs::path& p) { fs::create_directory(p); }},
    {"a link to /dev/zero", "", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"a link to /dev/null", "", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
};

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(HostileModelFiles, TheGamesModelReader) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    modeltest::ModelFolder folder;
    const fs::path file = folder.Root() / "models/hostile.dam";
    if (c.make) {
      c.make(file);
    } else {
      folder.WriteModel("hostile", damtest::Write(damtest::Cube(1, c.texture)));
    }
    EXPECT_TRUE(ReturnedWithoutAWriter(file, [] {
      CModelDesc::Request("hostile");
      CModelDesc::LoadRequested();
    })) << "the reader waited on the file";
    CModelDesc* desc = CModelDesc::Find("hostile");
    ASSERT_NE(desc, nullptr);
    if (c.make) {
      EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open File:\n  models/hostile.dam"});
      EXPECT_TRUE(desc->frames.empty());
    } else {
      EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could not open texture file " + c.texture});
      EXPECT_EQ(desc->frames.size(), 1u) << "the model loads";
      ASSERT_EQ(desc->materials.size(), 1u);
      EXPECT_EQ(desc->materials[0].texture, nullptr);
    }
  }
}

TEST(HostileModelFiles, TheCompilersFrameReader) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    modeltest::ModelFolder folder;
    const fs::path frames = folder.Root() / "data/models/intermediate";
    WriteBytes(frames / "hostile.jas", "add_anim( \"still\", \"h_frame\", 1 );\n");
    if (c.make) {
      c.make(frames / "h_frame.frm");
    } else {
      WriteBytes(frames / "h_frame.frm", mbytes::FrameBytes(mbytes::Cube(1, c.texture)));
    }
    // A compiler that waited on the file would wait for ever: only the hang bound ends it.
    const ctest::CompilerRun run = ctest::RunCompiler(folder.Root().Path(), "hostile\nn\n\n");
    EXPECT_FALSE(run.timedOut) << "the compiler waited on the file";
    if (c.make) {
      EXPECT_NE(run.out.find("Failed Loading data/models/intermediate/h_frame.frm For "
                             "data/models/intermediate/hostile.jas."),
                std::string::npos)
          << run.out;
      EXPECT_FALSE(fs::exists(folder.Root() / "data/models/hostile.dam"));
      continue;
    }
    ASSERT_NE(run.out.find("Compilation complete."), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("Could not open texture file " + c.texture), std::string::npos) << run.err;
    // The model stores the material untextured, and the game reads it so without a word.
    fs::rename(folder.Root() / "data/models/hostile.dam", folder.Root() / "models/hostile.dam");
    CModelDesc::Request("hostile");
    CModelDesc::LoadRequested();
    CModelDesc* desc = CModelDesc::Find("hostile");
    ASSERT_NE(desc, nullptr);
    EXPECT_TRUE(TakeBoxTexts().empty());
    ASSERT_FALSE(desc->frames.empty());
    ASSERT_EQ(desc->materials.size(), 1u);
    EXPECT_EQ(desc->materials[0].texture, nullptr);
  }
}

}  // namespace
