#pragma once
// Particle kinds written on the fly into a scratch folder that path_particle points at, with the textures
// taken from the demo data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "tests/support/box_texts.h"
#include "tests/support/global_settings.h"
#include "tests/support/scratch_root.h"

namespace ptest {

using ::SetGlobalString;

// A kind that lives 10 s at full alpha, 1 x 2 units, unlit and untinted, showing its whole texture, with `extra` statements after
// those defaults (later assignments win).
inline std::string KindText(const std::string& extra = "") {
  return "*random_rotation = 0; *width = 1; *height = 2; *random_scale_factor = 1;\n"
         "*min_life = 10; *max_life = 10; *fade_in_time = 0; *fade_out_time = 0; *curvature = 0.5;\n"
         "*lit = 0; *additive = 0; *texture = \"stroke_01.tga\"; *tex_right = 1; *tex_bottom = 1;\n"
         "*col_diffuse = colorRGB(1, 1, 1);\n" +
         extra;
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ / "particles");
    SetGlobalString("path_particle", "particles/");
    SetGlobalString("path_texture", std::string(MORVANE_SOURCE_DIR) + "/Data/textures/");
    GameRandom::ResetForTests();
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
  }

  void WriteKind(const std::string& name, const std::string& text) {
    std::ofstream(root_ / ("particles/" + name + ".jas")) << text;
  }

  ScratchRoot root_{"particles"};
  CParticleManager manager_;
};

}  // namespace ptest
