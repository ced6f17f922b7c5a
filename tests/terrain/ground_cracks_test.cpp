// The ground stays whole where it is cut, raised and smoothed: seen tilted, so that a step between two
// tiles' edges would open onto the background, after edits at several places and sizes, across tile
// borders too (the map and window of tests/terrain/terrain_pixel_fixture.h, 4 x 4 tiles of 2 units); and
// every tile's mesh follows the heights, also where the edited vertices have no splats to mark the tiles.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/draw_params.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"
#include "tests/support/gl_pixels.h"
#include "tests/terrain/terrain_pixel_fixture.h"

namespace {

using terrainpixel::kMap;
using terrainpixel::kPixels;
using terrainpixel::TerrainPixelTest;

// The flat ground's height (5 world units), the floor of a pit and the top of a mound, stored units.
constexpr float kBase = 2500;
constexpr float kFloor = 0;
constexpr float kRise = 2500;

struct GroundCase {
  const char* what;
  const char* landType;  // null: no land type, so no splats
  float cell;
};

class GroundCrackTest : public TerrainPixelTest, public ::testing::WithParamInterface<GroundCase> {
 protected:
  // Tilted 30 degrees from straight down as the game's camera is, looking north over the map's middle,
  // parallel: the walls of pits and the sides of tile edges face the viewer.
  static void TiltedView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-6, 6, -6, 6, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-30, 1, 0, 0);
    glTranslatef(-kMap / 2.0f, -kMap / 2.0f, -kBase * 0.002f);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
  }
  // Where a world point is drawn, in pixels from the bottom left.
  static void ToScreen(float x, float y, float z, float& sx, float& sy) {
    float m[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    float e[4], c[4];
    const float v[4] = {x, y, z, 1};
    for (int r = 0; r < 4; ++r) e[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    for (int r = 0; r < 4; ++r) c[r] = p[r] * e[0] + p[4 + r] * e[1] + p[8 + r] * e[2] + p[12 + r] * e[3];
    sx = (c[0] / c[3] + 1) / 2 * kPixels;
    sy = (c[1] / c[3] + 1) / 2 * kPixels;
  }
  // Pixels of the clear colour (magenta) inside the picture of the flat ground's square [1, 6] x [1, 6]:
  // every ray through it meets the ground, in a pit on its far wall or floor.
  static int BackgroundInsideTheGround(std::string& where) {
    float qx[4], qy[4];
    const float corners[4][2] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
    for (int k = 0; k < 4; ++k) ToScreen(corners[k][0], corners[k][1], kBase * 0.002f, qx[k], qy[k]);
    const std::vector<unsigned char> frame = ReadGlFrame(0, 0, kPixels, kPixels);
    int count = 0;
    for (int y = 0; y < kPixels; ++y) {
      for (int x = 0; x < kPixels; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        bool inside = true;
        for (int k = 0; k < 4 && inside; ++k) {
          const int n = (k + 1) % 4;
          // One pixel in from the square's picture, on whichever side it winds.
          const float edge = std::hypot(qx[n] - qx[k], qy[n] - qy[k]);
          const float cross = (qx[n] - qx[k]) * (py - qy[k]) - (qy[n] - qy[k]) * (px - qx[k]);
          inside = cross / edge > 1.0f;
        }
        if (!inside) continue;
        const unsigned char* p = &frame[4 * (static_cast<std::size_t>(y) * kPixels + static_cast<std::size_t>(x))];
        if (p[0] > 247 && p[1] < 8 && p[2] > 247) {
          if (count++ == 0) where = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    return count;
  }
  // The first mesh vertex of any tile that does not stand on the ground's height where it lies: a tile
  // left with its old mesh after an edit that reached it.
  std::string StaleMeshPoint() const {
    for (int k = 0; k < terrain_->GetTileCount(); ++k) {
      for (const CVector3D& p : terrain_->GetTile(k)->vertices) {
        if (std::fabs(p.z - terrain_->GetGroundHeight(p.x, p.y)) > 1e-4f)
          return "tile " + std::to_string(k) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + ": " +
                 std::to_string(p.z) + " for " + std::to_string(terrain_->GetGroundHeight(p.x, p.y));
      }
    }
    return "";
  }
  void DrawTilted() {
    TiltedView();
    Clear(1, 0, 1, 1);
    DrawGround();
    // The bakes draw into the frame buffer's corner first: the frame read is the one drawn after them.
    Clear(1, 0, 1, 1);
    DrawGround();
    glFinish();
  }

  int Col(float x) const { return static_cast<int>(std::lround(x / GetParam().cell)); }
  // The height tool's cut: the inner disc down to the floor, a cosine rim back up to the flat ground.
  void Dig(float x, float y, int outer, int inner) {
    const int column = Col(x), row = Col(y);
    for (int i = -outer; i <= outer; ++i) {
      for (int j = -outer; j <= outer; ++j) {
        const float d = std::sqrt(static_cast<float>(i * i + j * j));
        if (d > static_cast<float>(outer)) continue;
        float t = kFloor;
        if (d >= static_cast<float>(inner)) {
          const float s = (static_cast<float>(outer) - d) / static_cast<float>(outer - inner);
          t = kFloor + (kBase - kFloor) * (1 + std::cos(3.141592f * s)) / 2;
        }
        terrain_->SetGround(column + i, row + j, t);
      }
    }
  }
  // An explosion's kind of change, upwards: the vertex and its four neighbours raised.
  void Raise(float x, float y) {
    const int column = Col(x), row = Col(y);
    terrain_->RaiseGround(column, row, kRise);
    for (const auto& [a, b] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) terrain_->RaiseGround(column + a, row + b, kRise / 2);
  }
  // The smoothing tool's pass over a disc, each vertex toward the mean of its neighbours.
  void Smooth(float x, float y, int radius) {
    const int column = Col(x), row = Col(y);
    for (int i = -radius; i <= radius; ++i) {
      for (int j = -radius; j <= radius; ++j) {
        if (i * i + j * j > radius * radius) continue;
        const int c = column + i, w = row + j;
        const float mean = (terrain_->GetGroundAt(c - 1, w) + terrain_->GetGroundAt(c + 1, w) +
                            terrain_->GetGroundAt(c, w - 1) + terrain_->GetGroundAt(c, w + 1)) / 4;
        terrain_->SetGround(c, w, 0.7f * terrain_->GetGroundAt(c, w) + 0.3f * mean);
      }
    }
  }
};

TEST_P(GroundCrackTest, NoBackgroundShowsThroughTheEditedGround) {
  const GroundCase& param = GetParam();
  terrain_ = std::make_unique<CTerrainMaps>();
  const int cols = static_cast<int>(std::lround(kMap / param.cell));
  terrain_->Create(cols, cols, param.cell, param.cell, param.landType ? CLandType::Find(param.landType) : nullptr, kBase, 0);
  terrain_->SetTextureDetail(4 * 255, 4 * 255, 256);
  terrain_->SetDrawWindow(0, 0, kMap, kMap);
  ASSERT_FLOAT_EQ(terrain_->GetTileWorldSize(), -1.0f);
  std::string where;
  DrawTilted();
  ASSERT_FLOAT_EQ(terrain_->GetTileWorldSize(), 2.0f);
  ASSERT_EQ(BackgroundInsideTheGround(where), 0) << "flat ground already shows the background at " << where;

  // One edit after another, each on the ground the ones before left: pits on the corner of four tiles,
  // on a border between two tiles and inside a tile, of the editor's smallest brush and larger; mounds;
  // the pits smoothed.
  enum Kind { kDig, kRaise, kSmooth };
  struct Edit {
    const char* what;
    Kind kind;
    float x, y;
    int outer, inner;
  };
  const Edit edits[] = {
      {"a pit on the corner of four tiles", kDig, 4, 4, 2, 1},
      {"a pit on a border between two tiles", kDig, 2, 3, 2, 1},
      {"a small pit inside a tile", kDig, 5, 3, 1, 0},
      {"a wide pit across several tiles", kDig, 3.5f, 3.5f, 3, 1},
      {"a mound on a tile border", kRaise, 4, 6, 0, 0},
      {"a mound on the corner of four tiles", kRaise, 2, 2, 0, 0},
      {"a pit smoothed", kSmooth, 4, 4, 2, 0},
      {"another pit smoothed", kSmooth, 2, 3, 2, 0},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    switch (edit.kind) {
      case kDig: Dig(edit.x, edit.y, edit.outer, edit.inner); break;
      case kRaise: Raise(edit.x, edit.y); break;
      case kSmooth: Smooth(edit.x, edit.y, edit.outer); break;
    }
    DrawTilted();
    EXPECT_EQ(BackgroundInsideTheGround(where), 0) << "first at pixel " << where;
    EXPECT_EQ(StaleMeshPoint(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Ground, GroundCrackTest,
                         ::testing::Values(GroundCase{"splats_of_their_own_cell", "red", 1.0f},
                                           GroundCase{"no_land_type", nullptr, 1.0f},
                                           GroundCase{"cells_too_small_for_splats", "red", 0.8f}),
                         [](const ::testing::TestParamInfo<GroundCase>& info) { return std::string(info.param.what); });

}  // namespace
