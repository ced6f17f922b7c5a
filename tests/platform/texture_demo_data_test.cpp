// The demo textures in Data/ load, and are what their generator makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/message_box.h"
#include "platform/texture.h"
#include "tests/platform/generator_output.h"

namespace fs = std::filesystem;

namespace {

// Built from the source folder given at compile time, so the tests do not depend on the directory
// they are run from.
const fs::path kTextures = fs::path(MORVANE_SOURCE_DIR) / "Data" / "textures";
// Paths relative to kTextures. Both tests walk this one list, so a file added here must be made by
// the generator and must also load.
const char* const kGenerated[] = {"stroke_01.tga",      "stroke_02.tga",      "stroke_03.tga",
                                  "particles/magic_dust_01.tga",
                                  "sky_01.tga",         "water_ripple.tga",   "water_sparkle.tga",
                                  "grass_splat_01.tga", "grass_splat_02.tga", "dirt_splat_01.tga",
                                  "dirt_splat_02.tga",  "shine_splat_01.tga", "sand_splat_01.tga",
                                  "sand_splat_02.tga",  "rock_splat_01.tga",  "rock_splat_02.tga",
                                  "mud_splat_01.tga",   "mud_splat_02.tga",   "snow_splat_01.tga",
                                  "snow_splat_02.tga",  "flower_splat_01.tga", "flower_splat_02.tga",
                                  "bank_splat_01.tga",  "bank_splat_02.tga",  "cobble_splat_01.tga",
                                  "cobble_splat_02.tga", "decals/leak_01.tga",
                                  "decals/goo_01.tga",  "decals/explosion.tga",
                                  "indicator_star.tga",
                                  "intro/blot.tga",     "intro/nut1.tga",     "intro/nut2.tga",
                                  "intro/splash.tga",   "intro/splash_text.tga",
                                  "menu/eye.tga",       "menu/eye_ember.tga", "menu/eye_frost.tga",
                                  "menu/eye_moss.tga"};

TEST(TextureDemoData, GeneratorMakesTheCommittedFiles) {
  ExpectGeneratorMakesCommittedFiles("texgen", kTextures, std::vector<std::string>(std::begin(kGenerated), std::end(kGenerated)));
}

TEST(TextureDemoData, EveryGeneratedTextureLoads) {
  // The record of boxes outlives a single test; clearing it makes the check at the end speak for
  // these loads alone.
  msgbox::ClearRecorded();
  CTextureManager manager;
  for (const char* file : kGenerated) {
    SCOPED_TRACE(file);
    const CTexture* texture = manager.GetTexture((kTextures / file).string());
    // Must be an assertion that stops the test, since the next line reads through the pointer.
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(texture->GetWidth(), 0);
  }
  // A load that fails with a box would leave it here, so an empty record confirms that no file
  // raised one.
  EXPECT_TRUE(msgbox::Recorded().empty());
}

}  // namespace
