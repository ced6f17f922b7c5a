// Ground, outline, marks and water drawn under Xvfb and read back (the map and view of
// tests/terrain/terrain_pixel_fixture.h).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/effect_sprite.h"
#include "effects/texture_decal.h"
#include "platform/display_list.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "terrain/terrain_maps.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/test_window.h"
#include "tests/terrain/terrain_pixel_fixture.h"

namespace {

using terrainpixel::kFull;
using terrainpixel::kMap;
using terrainpixel::kPixels;
using terrainpixel::kScale;
using terrainpixel::TerrainPixelTest;

// Detail 1 makes the whole map a single tile, and one default draw both bakes it and shows it. The
// points at 0.3 and 7.7 lie in the outermost cells, so a splat that stopped short of the map's
// edge would let the blue clear colour through there.
TEST_F(TerrainPixelTest, RedSplatsDrawRed) {
  CTerrainMaps& t = Make("red", 1);
  Clear(0, 0, 1, 1);
  DrawGround();
  for (auto p : {std::pair{4.0f, 4.0f}, {0.3f, 0.3f}, {7.7f, 7.7f}, {2.5f, 6.1f}})
    EXPECT_TRUE(RgbNear(At(p.first, p.second), {kFull, 0, 0}, 2))
        << p.first << "," << p.second << ": " << At(p.first, p.second)[0] << " " << At(p.first, p.second)[2];
  EXPECT_EQ(t.GetTile(0)->upToDate, true);
}

TEST_F(TerrainPixelTest, TwoLandTypesDrawSideBySide) {
  // Detail 4 cuts the 8-unit map into tiles of 2 units, so the border between the colours at x = 4
  // runs along a tile edge and no tile's own cells mix the two types.
  CTerrainMaps& t = Make("red", 4);
  for (int r = 0; r < kMap; ++r)
    for (int c = 4; c < kMap; ++c) t.SetLandType(c + r * kMap, Type("green"));
  Clear(0, 0, 0, 1);
  DrawGround();
  EXPECT_TRUE(RgbNear(At(1.5f, 3.5f), {kFull, 0, 0}, 2));
  EXPECT_TRUE(RgbNear(At(6.5f, 3.5f), {0, kFull, 0}, 2));
}

TEST_F(TerrainPixelTest, SphereMapBrightensOnlyWhereTheTileHoldsShine) {
  // With one tile for the whole map, the shiny and the dull half share a texture, so the shine has
  // to be told apart texel by texel and not tile by tile.
  CTerrainMaps& t = Make("dull", 1);
  for (int r = 0; r < kMap; ++r)
    for (int c = 0; c < 4; ++c) t.SetLandType(c + r * kMap, Type("shiny"));
  // Alpha is cleared to 0 so that any alpha read back afterwards was written by the ground itself.
  Clear(0, 0, 0, 0);
  DrawGround();
  const auto shinyPlain = At(1.5f, 4.5f), dullPlain = At(6.5f, 4.5f);
  EXPECT_GT(shinyPlain[3], 250) << "the shine mask reaches the frame buffer's alpha";
  EXPECT_LT(dullPlain[3], 5);
  // The shine pass weights its light by the alpha already in the frame buffer, which takes effect
  // only with blending on. The grey alone reads about 0.2 * 223 = 45, and white at half scale can
  // add about 127, which leaves room over the margin of 100 asked for below.
  glEnable(GL_BLEND);
  Clear(0, 0, 0, 0);
  CDrawParams params;
  params.highlightTexture = CTextureManager::Instance().GetTexture(Folder("textures") + "white.tga");
  params.specularScale = 0.5f;
  DrawGround(params);
  const auto shiny = At(1.5f, 4.5f), dull = At(6.5f, 4.5f);
  EXPECT_GT(shiny[0], shinyPlain[0] + 100) << shiny[0] << " vs " << shinyPlain[0];
  EXPECT_TRUE(PixelsNear(dull, dullPlain, 1)) << dull[0] << " vs " << dullPlain[0];
  GLint src = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  EXPECT_EQ(src, GL_DST_ALPHA) << "the blend function stays as the shine pass set it";
}

TEST_F(TerrainPixelTest, AdditivePassKeepsDestinationAlphaAndRestoresTheMask) {
  Make("red", 1);
  glEnable(GL_BLEND);
  Clear(0, 0, 0.2f, 0.5f);
  CDrawParams params;
  params.additive = true;
  params.textured = false;
  DrawGround();  // bakes first
  // Wipes the picture left by the baking draw, so the additive pass starts from known values: blue
  // 0.2 * 255 = 51 and alpha 0.5, which reads 128. The pass should add 223 to a red of 0 and leave
  // the other two alone.
  Clear(0, 0, 0.2f, 0.5f);
  DrawGround(params);
  const auto p = At(4, 4);
  EXPECT_NEAR(p[3], 128, 1);
  EXPECT_NEAR(p[0], kFull, 1);
  EXPECT_NEAR(p[2], 51, 1) << "additive keeps what was there";
  // glClear obeys the colour mask too, so a pass that left alpha writes off would also stop later
  // clears from resetting alpha.
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (GLboolean m : mask) EXPECT_TRUE(m);
}

TEST_F(TerrainPixelTest, OutlineDrawsBlackBackFacesShiftedUpAndAlong) {
  Make("red", 4);
  // At detail 4 this window is exactly the tile from (2, 2) to (4, 4). Moved 0.3 along y its
  // outline covers y 2.3 to 4.3, which is why 4.2 is black and 2.1 stays white.
  terrain_->SetDrawWindow(2, 2, 4, 4);
  DrawGround();  // bakes (an update pass) before the outline, which never does
  // GL writes no depth while the depth test is off, and View turns it off, so it has to be enabled
  // here for the depth read below to mean anything.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  Clear(1, 1, 1, 1);
  terrain_->DrawGroundStrokes(CVector3D(0, 0, 0));
  EXPECT_TRUE(RgbNear(At(3, 4.2f), {0, 0, 0}, 0)) << "moved 0.3 along y " << At(3, 4.2f)[0];
  EXPECT_TRUE(RgbNear(At(3, 2.1f), {255, 255, 255}, 0));
  EXPECT_TRUE(RgbNear(At(1.8f, 3), {255, 255, 255}, 0)) << "only the window's tile";
  float depth = 0;
  glReadPixels(static_cast<int>(3 * kScale), static_cast<int>(3 * kScale), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  // The projection runs from -100 to 100, so height z lands at depth 0.5 - z / 200. The tolerance
  // of 2e-4 amounts to 0.04 units of height.
  EXPECT_NEAR(depth, 0.5f - 0.42f / 200, 2e-4f) << "raised by 0.42";
  // Seen from the side its front faces face, nothing is drawn.
  View(true);
  // View has just switched the depth test off again. The flipped projection also mirrors y, so
  // world y 3.2 is read at 8 - 3.2 below.
  glEnable(GL_DEPTH_TEST);
  Clear(1, 1, 1, 1);
  terrain_->DrawGroundStrokes(CVector3D(0, 0, 0));
  EXPECT_TRUE(RgbNear(At(3, 8 - 3.2f), {255, 255, 255}, 0));
}

TEST_F(TerrainPixelTest, AWindowOfOneTileDrawsOnlyThatTile) {
  Make("red", 4);
  // The four points just outside are each half a unit past one side of this tile, so a neighbour
  // drawn by mistake on any side shows up as red over the blue.
  terrain_->SetDrawWindow(2, 2, 4, 4);
  Clear(0, 0, 1, 1);
  DrawGround();
  EXPECT_TRUE(RgbNear(At(3, 3), {kFull, 0, 0}, 2));
  for (auto p : {std::pair{1.5f, 3.0f}, {4.5f, 3.0f}, {3.0f, 1.5f}, {3.0f, 4.5f}, {6, 6}})
    EXPECT_TRUE(RgbNear(At(p.first, p.second), {0, 0, 255}, 0)) << p.first << "," << p.second;
}

TEST_F(TerrainPixelTest, AMarkOverFourTilesChangesThoseFour) {
  CTerrainMaps& t = Make("red", 4);
  Clear(0, 0, 0, 1);
  DrawGround();
  std::vector<std::vector<unsigned char>> before;
  // The copies are taken after the first draw has baked the tiles; taken earlier, the bake itself
  // would count as a change in every tile.
  for (int i = 0; i < t.GetTileCount(); ++i) before.push_back(TexturePixels(t.GetTile(i)->texture));
  // Made with new because the terrain deletes the mark once it is baked. The pointer must not be
  // used after the update.
  auto* mark = new CTextureDecal;
  mark->texture = CTextureManager::Instance().GetTexture(Folder("textures") + "white.tga");
  mark->colour = CColorRGBA{0, 0, 1, 1};
  mark->x = mark->y = 4;
  mark->width = mark->height = 1;
  t.AddMark(mark);
  t.Update(0.001f);  // bakes and deletes the mark
  EXPECT_EQ(t.PendingMarkCount(), 0u);
  for (int i = 0; i < t.GetTileCount(); ++i) {
    // Tiles are numbered column + row * 4, and the mark's centre (4, 4) is the corner shared by
    // columns 1 and 2 and rows 1 and 2: 1 + 4 = 5, then 6, 9 and 10.
    const bool under = i == 5 || i == 6 || i == 9 || i == 10;
    EXPECT_EQ(TexturePixels(t.GetTile(i)->texture) != before[static_cast<std::size_t>(i)], under) << "tile " << i;
  }
  Clear(0, 0, 0, 1);
  DrawGround();
  EXPECT_TRUE(RgbNear(At(4.2f, 4.2f), {0, 0, 255}, 2));
  EXPECT_TRUE(RgbNear(At(3.2f, 3.2f), {kFull, 0, 0}, 2));
}

TEST_F(TerrainPixelTest, AnUnswirledSpriteKeepsTheGroundsLook) {
  CTerrainMaps& t = Make("red", 1);
  for (int r = 0; r < kMap; ++r)
    for (int c = 4; c < kMap; ++c) t.SetLandType(c + r * kMap, Type("green"));
  Clear(0, 0, 0, 1);
  DrawGround();
  auto* sprite = new CEffectSprite;
  sprite->x = 4;
  sprite->y = 4;
  sprite->radius = 0.8f;
  // The ground must already be baked and drawn with both colours here, since the sprite takes its
  // picture from it. Baking that picture back at the same place should then change nothing but
  // small sampling differences, hence the wider tolerance of 8.
  sprite->CaptureGround(&t);
  ASSERT_NE(sprite->texture, nullptr);
  EXPECT_EQ(sprite->texture->GetWidth(), 128);
  t.AddMark(sprite);
  t.BakePendingMarks();
  t.SetDrawWindow(0, 0, kMap, kMap);
  View(false);
  Clear(0, 0, 0, 1);
  CDrawParams params;
  // An untextured draw does not bake, so the frame shows the tiles as the sprite's bake left them.
  params.textured = false;
  DrawGround(params);
  EXPECT_TRUE(RgbNear(At(3.6f, 4), {kFull, 0, 0}, 8));
  EXPECT_TRUE(RgbNear(At(4.4f, 4), {0, kFull, 0}, 8));
}

TEST_F(TerrainPixelTest, TheGroundLooksTheSameAfterTheWindowIsMadeAgain) {
  CTerrainMaps& t = Make("red", 2);
  // Three green rows end inside the lower tiles, which reach up to y = 4, so tiles that came back
  // blank, swapped or in one colour would alter the frame.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < kMap; ++c) t.SetLandType(c + r * kMap, Type("green"));
  Clear(0, 0, 0, 1);
  DrawGround();
  const std::vector<unsigned char> before = ReadGlFrame(0, 0, kPixels, kPixels);
  // The lists are deleted while the context that owns them still exists, and rebuilt only once the
  // new window has one. The new context starts from GL's defaults, so the view has to be set again
  // as well.
  CDisplayListRegistry::DeleteAll();
  glwin::Destroy();
  std::string error;
  ASSERT_TRUE(OpenTestWindow(kPixels, kPixels, &error)) << error;
  CDisplayListRegistry::RebuildAll();
  View(false);
  Clear(0, 0, 0, 1);
  DrawGround();
  const std::vector<unsigned char> after = ReadGlFrame(0, 0, kPixels, kPixels);
  ASSERT_EQ(before.size(), after.size());
  int worst = 0;
  for (std::size_t i = 0; i < before.size(); ++i) worst = std::max(worst, std::abs(before[i] - after[i]));
  EXPECT_LE(worst, 1);
}

TEST_F(TerrainPixelTest, DryWaterChangesNothingAndALakeBlendsByItsThickness) {
  CTerrainMaps& t = Make("red", 1, 5000);  // ground at 10 world units
  glEnable(GL_BLEND);
  Clear(0.2f, 0.2f, 0.2f, 1);
  const std::vector<unsigned char> empty = ReadGlFrame(0, 0, kPixels, kPixels);
  CDrawParams params;
  t.DrawWater(params);
  EXPECT_EQ(ReadGlFrame(0, 0, kPixels, kPixels), empty) << "a dry map's sheet is fully transparent";
  // Heights are stored at 500 to the world unit: 4000 is 8 units, 4 below the water level of 12
  // set next, while the ground left at 5000 is 10 units high and 2 below it.
  for (int r = 0; r < kMap; ++r)
    for (int c = 5; c < kMap; ++c) t.SetGround(c, r, 4000);  // 4 units deep at the last columns: opaque
  t.SetWaterLevel(12);  // 2 units over the ground elsewhere: alpha 0.727
  Clear(0, 0, 0, 1);
  View(false);
  glEnable(GL_BLEND);
  // The ground is never drawn in this test, so each pixel is the white sheet over black and reads
  // its alpha directly: 0.727 * 255 = 185.
  t.DrawWater(params);
  EXPECT_NEAR(At(3, 4)[0], 185, 2);  // white at 0.727 over black
  EXPECT_NEAR(At(6.5f, 4)[0], 255, 1);
}

// The polygons a splat sends in the specular pass, counted through GL's feedback mode.
int SpecularPolygons(float intensity) {
  CTerrainSplat splat;
  splat.halfSize = 1;
  splat.specularIntensity = intensity;
  splat.specularPass = true;
  std::vector<GLfloat> buffer(4096);
  // The buffer has to be given before feedback mode is entered. GL sends nothing for polygons
  // clipped away entirely, so the caller needs a current view in which a splat at the default
  // position shows.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  splat.Draw();
  // Leaving feedback mode returns how many values were written, or a negative number if the buffer
  // overflowed; the loop then does not run and the count stays 0.
  const GLint values = glRenderMode(GL_RENDER);
  int polygons = 0;
  for (GLint k = 0; k < values;) {
    const auto token = static_cast<GLint>(buffer[static_cast<std::size_t>(k)]);
    if (token == GL_POLYGON_TOKEN) {
      ++polygons;
      // A polygon is its token, a vertex count and three floats for each vertex, so a quad takes 2
      // + 3 * 4 = 14 values. Other values are stepped over one at a time.
      k += 2 + 3 * static_cast<GLint>(buffer[static_cast<std::size_t>(k) + 1]);
    } else {
      ++k;
    }
  }
  return polygons;
}

TEST_F(TerrainPixelTest, SpecularPassSkipsFaintSplats) {
  // The two values pin the cutoff: an intensity of 0.0005 itself is still drawn.
  EXPECT_EQ(SpecularPolygons(0.0004f), 0);
  EXPECT_GT(SpecularPolygons(0.0005f), 0);
}

// Enables, blend function, colour, matrices and binding: what a draw could leave changed.
std::vector<float> GlStateSnapshot() {
  std::vector<float> out;
  for (GLenum cap : {GL_BLEND, GL_LIGHTING, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_CULL_FACE, GL_COLOR_MATERIAL,
                     GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
    out.push_back(glIsEnabled(cap) ? 1.0f : 0.0f);
  for (GLenum q : {GL_BLEND_SRC, GL_BLEND_DST, GL_TEXTURE_BINDING_2D, GL_MATRIX_MODE}) {
    GLint v = 0;
    glGetIntegerv(q, &v);
    out.push_back(static_cast<float>(v));
  }
  for (GLenum q : {GL_CURRENT_COLOR, GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_VIEWPORT}) {
    // The colour and the viewport fill only 4 of the 16 places. Zeroing the rest keeps them equal
    // between snapshots, so the vectors can be compared whole.
    GLfloat v[16] = {};
    glGetFloatv(q, v);
    out.insert(out.end(), v, v + 16);
  }
  return out;
}

TEST_F(TerrainPixelTest, HeatShimmerLeavesEveryStateAsFound) {
  CTerrainMaps& t = Make("red", 1);
  // Blending, lighting and an odd colour are set on purpose: code that reset them to defaults
  // instead of restoring them would otherwise go unnoticed.
  glEnable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  Clear(0.3f, 0.3f, 0.3f, 1);
  const std::vector<float> state = GlStateSnapshot();
  const std::vector<unsigned char> frame = ReadGlFrame(0, 0, kPixels, kPixels);
  t.GetHeat().Draw();
  EXPECT_EQ(GlStateSnapshot(), state);
  // Switched on with a grid of still points it draws nothing either.
  t.heatOn = true;
  t.heatGridWidth = t.heatGridHeight = 3;
  // The record list must hold width * height entries, here 3 * 3 = 9, in step with the count set
  // below.
  t.heatGrid.assign(9, CTerrainMaps::HeatRecord{});
  t.heatRecordCount = 9;
  t.GetHeat().Draw();
  EXPECT_EQ(GlStateSnapshot(), state);
  EXPECT_EQ(ReadGlFrame(0, 0, kPixels, kPixels), frame);
}

// The shipped land types, each painted as a patch into the shipped grass, show their own colours in a
// plain light: a splat texture that did not load, lost its picture or took another land type's look fails
// here. Every shipped land type must say here how it looks.
TEST_F(TerrainPixelTest, APatchOfEachShippedLandTypeShowsItsColour) {
  struct Mean {
    double r, g, b;
    double Spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
  };
  struct Look {
    const char* name;
    bool (*shows)(const Mean& m, double blossoms);
  };
  const Look looks[] = {
      {"grass", [](const Mean& m, double) { return m.g > m.r + 20 && m.g > m.b + 20; }},
      {"flowers", [](const Mean& m, double blossoms) { return m.g > m.r && m.g > m.b && blossoms > 0.03; }},
      {"dirt", [](const Mean& m, double) { return m.r > m.g + 10 && m.g > m.b + 10 && m.r > 72 && m.r < 150; }},
      {"bog", [](const Mean& m, double) { return m.r > m.g + 5 && m.g > m.b + 5 && m.r < 75; }},
      {"beach", [](const Mean& m, double) { return m.r > m.g && m.g > m.b + 25 && m.r > 150; }},
      {"bank", [](const Mean& m, double) { return std::abs(m.r - m.g) < 15 && m.g > m.b + 15 && m.r < 100; }},
      {"bedrock", [](const Mean& m, double) { return m.Spread() < 25 && m.r > 60 && m.r < 170; }},
      {"cobbles", [](const Mean& m, double) { return m.Spread() < 25 && m.r > 60 && m.r < 170; }},
      // White, with the blue of snow's shadows.
      {"frost", [](const Mean& m, double) { return std::min({m.r, m.g, m.b}) > 160 && m.b >= m.r && m.b < m.r + 40; }},
  };
  const std::string data = std::string(MORVANE_SOURCE_DIR) + "/Data/";
  terraintest::SetGlobalString("path_land_type", data + "land_types/");
  terraintest::SetGlobalString("path_texture", data + "textures/");
  // The fixture's own test types are dropped first, so the count below covers just those found in
  // the shipped folder. The paths are set before loading because the types are read from there.
  CLandType::ClearAll();
  for (const auto& entry : std::filesystem::directory_iterator(data + "land_types"))
    CLandType::Request(entry.path().stem().string());
  CLandType::LoadRequested(nullptr);
  ASSERT_EQ(static_cast<std::size_t>(CLandType::Count()), std::size(looks)) << "a shipped land type without its look here";
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    ASSERT_NE(CLandType::Find(look.name), nullptr);
    // Make replaces the previous terrain, so each land type starts from fresh grass. The patch
    // leaves a ring of grass one cell wide around it.
    CTerrainMaps& t = Make("grass", 1);
    for (int r = 1; r < kMap - 1; ++r)
      for (int c = 1; c < kMap - 1; ++c) t.SetLandType(c + r * kMap, Type(look.name));
    Clear(0, 0, 0, 1);
    DrawGround();
    // The middle two units of the patch, where no grass splat reaches.
    const int from = static_cast<int>(3 * kScale), to = static_cast<int>(5 * kScale);
    const std::vector<unsigned char> frame = ReadGlFrame(from, from, to - from, to - from);
    Mean m{0, 0, 0};
    // A share of the pixels from 0 to 1. The square read is 64 x 64, so the flowers' limit of 0.03
    // needs at least 123 of its 4096 pixels.
    double blossoms = 0;
    const double count = static_cast<double>(frame.size() / 4);
    for (std::size_t i = 0; i < frame.size(); i += 4) {
      const int r = frame[i], g = frame[i + 1], b = frame[i + 2];
      m.r += r / count, m.g += g / count, m.b += b / count;
      // Petals: anything that is not a shade of the blades' green.
      blossoms += (b > g || r > g + 20 || std::min({r, g, b}) > 150 ? 1.0 : 0.0) / count;
    }
    EXPECT_TRUE(look.shows(m, blossoms)) << "mean " << m.r << " " << m.g << " " << m.b << ", blossoms " << blossoms;
  }
}

}  // namespace
