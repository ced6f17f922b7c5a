// The demo textures in Data/ load, and are what their generator makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/message_box.h"
#include "platform/texture.h"
#include "tests/platform/audio_mix.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTextures = fs::path(MORVANE_SOURCE_DIR) / "Data" / "textures";
const char* const kGenerated[] = {"stroke_01.tga",      "stroke_02.tga",      "stroke_03.tga",
                                  "particles/magic_dust_01.tga",
                                  "sky_01.tga",         "water_ripple.tga",   "water_sparkle.tga",
                                  "grass_splat_01.tga", "grass_splat_02.tga", "dirt_splat_01.tga",
                                  "dirt_splat_02.tga",  "shine_splat_01.tga"};

TEST(TextureDemoData, GeneratorMakesTheCommittedFiles) {
  fs::path tool = fs::path(MORVANE_BINARY_DIR) / "tools" / "texgen";
  if (!fs::exists(tool)) GTEST_SKIP() << "texgen was not built";
  fs::path out = audiotest::TestDir();
  // A tool writes inside its working folder only, so it runs in the folder it fills.
  ChildSpec spec;
  spec.argv = {tool.string(), "."};
  spec.workDir = out;
  spec.stdoutFile = "/dev/null";
  ASSERT_TRUE(RunChild(spec).Passed());
  for (const char* file : kGenerated) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFileBytes(out / file), ReadFileBytes(kTextures / file));
  }
}

TEST(TextureDemoData, EveryGeneratedTextureLoads) {
  msgbox::ClearRecorded();
  CTextureManager manager;
  for (const char* file : kGenerated) {
    SCOPED_TRACE(file);
    const CTexture* texture = manager.GetTexture((kTextures / file).string());
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(texture->GetWidth(), 0);
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

}  // namespace
