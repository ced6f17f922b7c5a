#pragma once
// The ground drawn under Xvfb and read back: an 8 x 8 map of unit cells seen from straight above at 32
// pixels a unit, so world point (x, y) is pixel (32 x, 32 y) from the bottom. Tile bakes draw in a corner
// of the frame buffer, so the window is as large as a tile texture. Land types "red", "green", "shiny"
// (grey with full shine) and "dull" (the same grey without) each cover their cells exactly.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "terrain/terrain_maps.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/test_window.h"
#include "tests/terrain/terrain_fixture.h"

namespace terrainpixel {

constexpr int kPixels = 256;
constexpr int kMap = 8;
constexpr float kScale = static_cast<float>(kPixels) / kMap;
// Splats on ground at height 0 are tinted by 0.875 (higher ground is brighter): a full channel reads 223.
constexpr int kFull = 223;

class TerrainPixelTest : public terraintest::TerrainDataTest {
 protected:
  void SetUp() override {
    TerrainDataTest::SetUp();
    std::string error;
    ASSERT_TRUE(OpenTestWindow(kPixels, kPixels, &error)) << error;
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_GT(alphaBits, 0) << "the ground's shine mask needs destination alpha";
    for (const char* name : {"white.tga", "sky_01.tga", "water_sparkle.tga", "water_ripple.tga"})
      WriteSolid(name, {255, 255, 255, 255});
    // Each land type covers its cell exactly: half-size 0.5 on unit cells, no jitter, no rotation.
    WriteLandType("red", Flat("colorRGB(1, 0, 0)", ""));
    WriteLandType("green", Flat("colorRGB(0, 1, 0)", ""));
    WriteLandType("shiny", Flat("colorRGB(0.2, 0.2, 0.2)", "*spec_textures = {\"white.tga\"};\n*spec_intensities = {1.0};\n"));
    WriteLandType("dull", Flat("colorRGB(0.2, 0.2, 0.2)", ""));
    LoadLandTypes({"red", "green", "shiny", "dull"});
    View(false);
  }
  void TearDown() override {
    terrain_.reset();
    CDisplayListRegistry::DeleteAll();
    glwin::Destroy();
    TerrainDataTest::TearDown();
  }

  static std::string Flat(const std::string& colour, const std::string& extra) {
    return "*textures = {\"white.tga\"};\n*colors = {" + colour + "};\n*jitter = 0;\n" + extra;
  }
  void WriteSolid(const std::string& name, texfix::Rgba p) const {
    const texfix::Bytes bytes = texfix::Tga2(2, 2, 32, std::vector<texfix::Rgba>(4, p));
    std::ofstream(dir_ / "textures" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static int Type(const char* name) { return CLandType::Find(name)->index; }

  // From straight above; flipped, the ground's front faces point at the viewer as in the game.
  static void View(bool flipped) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (flipped)
      glOrtho(0, kMap, kMap, 0, -100, 100);
    else
      glOrtho(0, kMap, 0, kMap, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
  }
  // A map of one land type at detail d (d x d tiles of 256 texels), the whole map in view.
  CTerrainMaps& Make(const char* type, int detail, float ground = 0) {
    terrain_ = std::make_unique<CTerrainMaps>();
    return Fill(*terrain_, type, detail, ground);
  }
  // Makes the given terrain such a map.
  static CTerrainMaps& Fill(CTerrainMaps& t, const char* type, int detail, float ground = 0) {
    t.Create(kMap, kMap, 1, 1, CLandType::Find(type), ground, 0);
    t.SetTextureDetail(detail * 255, detail * 255, 256);
    t.SetDrawWindow(0, 0, kMap, kMap);
    return t;
  }
  // The colour channels only: the ground writes its shine mask into the frame buffer's alpha.
  static bool RgbNear(std::array<int, 4> got, std::array<int, 3> want, int tolerance) {
    return PixelsNear(got, {want[0], want[1], want[2], got[3]}, tolerance);
  }
  static std::array<int, 4> At(float x, float y) {
    return ReadGlPixel(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
  }
  static void Clear(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void DrawGround(CDrawParams params = CDrawParams()) { terrain_->DrawGround(params); }

  std::unique_ptr<CTerrainMaps> terrain_;
};

}  // namespace terrainpixel
