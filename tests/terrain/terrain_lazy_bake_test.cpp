// The ground's tile textures baked part by part as views come over them, read back under Xvfb: a tile
// baked lazily holds the same texels as one baked whole, an edit made out of view shows once seen, and
// ground not yet baked shows a sketch of itself, never blank or another level's picture, until it is.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/texture.h"
#include "render/random.h"
#include "terrain/terrain_maps.h"
#include "tests/support/gl_pixels.h"
#include "tests/terrain/terrain_pixel_fixture.h"

namespace {

using terrainpixel::kFull;
using terrainpixel::TerrainPixelTest;

class TerrainLazyBakeTest : public TerrainPixelTest {
 protected:
  void SetUp() override {
    TerrainPixelTest::SetUp();
    WriteTexture("pattern.tga");
    // Splats of several sizes, turned, jittered and translucent in places, over one another in depth.
    WriteLandType("rough", R"(*textures = {"pattern.tga", "white.tga"};
*colors = {colorRGB(0.9, 0.5, 0.2), colorRGB(0.3, 0.8, 0.4), colorRGB(0.5, 0.5, 1.0)};
*spec_textures = {"pattern.tga"};
*spec_intensities = {0.3, 0.7};
*min_rad = 1.0;
*max_rad = 2.2;
*random_rotation = 1;
*jitter = 0.8;
)");
    WriteLandType("smooth", R"(*textures = {"white.tga"};
*colors = {colorRGB(0.2, 0.3, 0.9)};
*height_offset = 0.05;
*min_rad = 1.0;
*max_rad = 1.6;
*random_rotation = 1;
*jitter = 0.4;
)");
    LoadLandTypes({"rough", "smooth"});
  }

  // A side x side map of both land types in patches over hills, at the given detail; the same splats
  // every time it is made.
  static void Shape(CTerrainMaps& t, int side, int detail) {
    GameRandom::ResetForTests();
    t.Create(side, side, 1, 1, CLandType::Find("rough"), 0, 0);
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        if ((c / 5 + r / 7) % 3 == 0) t.SetLandType(c + r * side, Type("smooth"));
        t.SetGround(c, r, 3000.0f + 2500.0f * std::sin(static_cast<float>(c) * 0.3f) * std::cos(static_cast<float>(r) * 0.2f));
      }
    }
    t.SetTextureDetail(detail * 255, detail * 255, 256);
  }

  static std::vector<unsigned char> Texels(const CTerrainMaps& t, int tile) {
    const CTexture* texture = t.GetTile(tile)->texture;
    std::vector<unsigned char> texels(static_cast<std::size_t>(texture->GetWidth() * texture->GetHeight() * 4));
    glBindTexture(GL_TEXTURE_2D, texture->GetGLName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }

  // Views of w x h world units over the whole map, visited in a scrambled order, each updated a part at
  // a time until nothing under it is stale.
  static void SeeEverything(CTerrainMaps& t, float w, float h) {
    const float side = static_cast<float>(t.GetCols());
    std::vector<std::pair<float, float>> corners;
    for (float y = -h / 2; y < side; y += h * 0.7f)
      for (float x = -w / 2; x < side; x += w * 0.7f) corners.emplace_back(x, y);
    std::uint32_t seed = 12345;
    for (std::size_t i = corners.size(); i > 1; --i) {
      seed = seed * 1103515245u + 12345u;
      std::swap(corners[i - 1], corners[(seed >> 8) % i]);
    }
    for (const auto& [x, y] : corners) {
      t.SetDrawWindow(std::max(0.0f, x), std::max(0.0f, y), std::min(side, x + w), std::min(side, y + h));
      for (int call = 0; call < 10000; ++call) {
        std::int64_t budget = 1;
        if (t.UpdateVisibleTiles(budget)) break;
      }
    }
  }

  // Compares every tile's texels, naming the first that differs.
  static void ExpectSameTexels(const CTerrainMaps& lazy, const CTerrainMaps& whole) {
    ASSERT_EQ(lazy.GetTileCount(), whole.GetTileCount());
    for (int tile = 0; tile < whole.GetTileCount(); ++tile) {
      const std::vector<unsigned char> a = Texels(lazy, tile), b = Texels(whole, tile);
      ASSERT_EQ(a.size(), b.size());
      std::size_t differing = 0, first = a.size();
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++differing;
        if (first == a.size()) first = i;
      }
      const int size = lazy.GetTile(tile)->texture->GetWidth();
      EXPECT_EQ(differing, 0u) << "tile " << tile << ": first at texel (" << (first / 4) % static_cast<std::size_t>(size)
                               << ", " << (first / 4) / static_cast<std::size_t>(size) << ") channel " << first % 4
                               << ": " << (first < a.size() ? int(a[first]) : -1) << " against "
                               << (first < b.size() ? int(b[first]) : -1);
    }
  }

  // A 200 x 200 level of "smooth" ground at height 0 with a square of "green" where the jump below lands,
  // at detail 4 (tiles of 50 units, parts of 12.5); the same splats every time it is made.
  static constexpr int kSide = 200;
  static constexpr float kSquare0 = 150, kSquare1 = 170;
  static void MakeJumpLevel(CTerrainMaps& t) {
    GameRandom::ResetForTests();
    t.Create(kSide, kSide, 1, 1, CLandType::Find("smooth"), 0, 0);
    for (int r = static_cast<int>(kSquare0); r < static_cast<int>(kSquare1); ++r)
      for (int c = static_cast<int>(kSquare0); c < static_cast<int>(kSquare1); ++c) t.SetLandType(c + r * kSide, Type("green"));
  }
  // Straight down at the kView x kView units from (x0, y0), filling the window, over a blue background.
  static constexpr float kView = 40;
  static void Look(CTerrainMaps& t, float x0, float y0) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x0 + kView, y0, y0 + kView, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    t.SetDrawWindow(x0, y0, x0 + kView, y0 + kView);
    Clear(0, 0, 1, 1);
  }
  static void DrawWithoutBaking(CTerrainMaps& t) {
    CDrawParams params;
    params.textured = false;
    t.DrawGround(params);
  }
};

// Each case: the map's side and detail (parts of 16 units a side on tiles of side / detail units), and the
// view the parts are seen through.
struct LazyCase {
  int side, detail;
  float viewW, viewH;
};

TEST_F(TerrainLazyBakeTest, PartsBakedAsTheyAreSeenHoldTheWholeBake) {
  for (const LazyCase c : {LazyCase{96, 2, 11, 7}, LazyCase{130, 1, 23, 17}, LazyCase{60, 2, 5, 5}}) {
    SCOPED_TRACE(::testing::Message() << "side " << c.side << ", detail " << c.detail);
    CTerrainMaps whole, lazy;
    Shape(whole, c.side, c.detail);
    Shape(lazy, c.side, c.detail);
    whole.UpdateTiles();
    lazy.SetDrawWindow(0, 0, c.viewW, c.viewH);
    std::int64_t budget = CTerrainMaps::kFrameSplatBudget;
    lazy.UpdateVisibleTiles(budget);
    ASSERT_GT(lazy.GetPartsPerSide(), 1);
    EXPECT_GT(lazy.GetStalePartCount(), 0) << "a view of a corner baked the whole map";
    SeeEverything(lazy, c.viewW, c.viewH);
    EXPECT_EQ(lazy.GetStalePartCount(), 0);
    ExpectSameTexels(lazy, whole);

    // Edits in a patch that no view shows, then seen again: the same as the whole bake of the edited map.
    for (CTerrainMaps* t : {&whole, &lazy}) {
      GameRandom::ResetForTests();  // the same splats on both
      for (int r = c.side / 2; r < c.side / 2 + 9; ++r) {
        for (int col = c.side / 3; col < c.side / 3 + 13; ++col) {
          t->SetLandType(col + r * c.side, (col + r) % 2 == 0 ? Type("smooth") : Type("rough"));
          t->RaiseGround(col, r, 700);
        }
      }
    }
    whole.UpdateTiles();
    lazy.SetDrawWindow(0, 0, 1, 1);
    budget = CTerrainMaps::kFrameSplatBudget;
    lazy.UpdateVisibleTiles(budget);
    EXPECT_GT(lazy.GetStalePartCount(), 0) << "an edit out of view was baked at once";
    SeeEverything(lazy, c.viewW, c.viewH);
    ExpectSameTexels(lazy, whole);
  }
}

// Bakes draw their splats in batches of one texture each, out of drawing order where splats cannot meet:
// every tile holds exactly the texels of the plain way, runs of one texture in drawing order, whatever
// the detail (splats from a fraction of a texel to many texels wide), with splats at full size or as the
// editor previews them.
TEST_F(TerrainLazyBakeTest, BatchedBakesHoldTheTexelsOfThePlainWay) {
  struct Case {
    int side, detail;
    bool preview;
  };
  for (const Case c : {Case{96, 1, false}, Case{130, 2, false}, Case{96, 4, false}, Case{96, 4, true}}) {
    SCOPED_TRACE(::testing::Message() << "side " << c.side << ", detail " << c.detail << (c.preview ? ", preview" : ""));
    CTerrainMaps batched, plain;
    Shape(batched, c.side, c.detail);
    Shape(plain, c.side, c.detail);
    batched.SetSplatPreview(c.preview);  // program-wide: both bake so
    batched.UpdateTiles();
    CTerrainMaps::plainBakes = true;
    plain.UpdateTiles();
    CTerrainMaps::plainBakes = false;
    batched.SetSplatPreview(false);
    ExpectSameTexels(batched, plain);
  }
}

// The ground drawn from above over a corner of a large map; a patch far from it turns green unseen, and
// the view moves there: the green shows.
TEST_F(TerrainLazyBakeTest, AnEditOutOfViewShowsWhenItComesIntoView) {
  CTerrainMaps& t = Make("red", 1);
  t.Create(64, 64, 1, 1, CLandType::Find("red"), 0, 0);
  t.SetTextureDetail(255, 255, 256);
  const auto look = [&](float x0, float y0) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x0 + terrainpixel::kMap, y0, y0 + terrainpixel::kMap, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    t.SetDrawWindow(x0, y0, x0 + terrainpixel::kMap, y0 + terrainpixel::kMap);
    Clear(0, 0, 1, 1);
    DrawGround();
  };
  look(0, 0);
  EXPECT_TRUE(RgbNear(At(4, 4), {kFull, 0, 0}, 2));
  look(48, 48);
  EXPECT_TRUE(RgbNear(At(4, 4), {kFull, 0, 0}, 2)) << "the far corner before the edit";
  look(0, 0);
  for (int r = 49; r < 56; ++r)
    for (int c = 49; c < 56; ++c) t.SetLandType(c + r * 64, Type("green"));
  look(0, 0);
  EXPECT_TRUE(RgbNear(At(4, 4), {kFull, 0, 0}, 2));
  look(48, 48);
  EXPECT_TRUE(RgbNear(At(4, 4), {0, kFull, 0}, 2)) << "the edit out of view did not show once seen";
  EXPECT_TRUE(RgbNear(At(0.3f, 0.3f), {kFull, 0, 0}, 2));
}

// Each case: whether the level jumped over is given new tiles (blank textures, as a level begun at
// another detail is) or keeps those of the level before it (which hold that level's picture, as the
// editor's new level and a level opened keep them).
struct JumpCase {
  const char* name;
  bool newTiles;
};
constexpr JumpCase kJumpCases[] = {{"new tiles", true}, {"the last level's tiles", false}};

// A red level is seen and baked where the jump below lands; a new level is begun (smooth blue ground with
// a green square), seen in a corner, and the view jumps across it. The first frame there, with one part
// baked, shows the ground as it will look: no pixel of the background, none black, none of the red
// level, and each pixel clear of the square's border the colour of its land type.
TEST_F(TerrainLazyBakeTest, AJumpToGroundNotYetBakedShowsItsOwnGroundAtOnce) {
  const float x0 = 140, y0 = 140;
  for (const JumpCase& c : kJumpCases) {
    SCOPED_TRACE(c.name);
    CTerrainMaps t;
    t.Create(kSide, kSide, 1, 1, CLandType::Find("red"), 0, 0);
    t.SetTextureDetail(4 * 255, 4 * 255, 256);
    View(false);
    for (int frame = 0; frame < 100000; ++frame) {
      Look(t, x0, y0);
      t.DrawGround(CDrawParams());
      if (t.GetStalePartCountInView() == 0) break;
    }
    ASSERT_EQ(t.GetStalePartCountInView(), 0);
    ASSERT_TRUE(RgbNear(ReadGlPixel(128, 128), {kFull, 0, 0}, 2)) << "the red level was not drawn";

    MakeJumpLevel(t);
    if (c.newTiles) t.SetTextureDetail(4 * 255, 4 * 255, 256);
    Look(t, 0, 0);
    t.DrawGround(CDrawParams());
    Look(t, x0, y0);
    std::int64_t onePart = 1;
    t.UpdateVisibleTiles(onePart);
    DrawWithoutBaking(t);
    ASSERT_GT(t.GetStalePartCountInView(), 0) << "the whole view was baked in one frame";

    const std::vector<unsigned char> frame = ReadGlFrame(0, 0, terrainpixel::kPixels, terrainpixel::kPixels);
    const auto apart = [](const unsigned char* p, std::array<int, 3> want) {
      int most = 0;
      for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(static_cast<int>(p[k]) - want[k]));
      return most;
    };
    // Both land types' splats are tinted by their colours at height 0 (0.875), over a white texture.
    const std::array<int, 3> green{0, kFull, 0}, smooth{45, 67, 201};
    int background = 0, black = 0, red = 0, wrong = 0;
    for (int py = 0; py < terrainpixel::kPixels; ++py) {
      for (int px = 0; px < terrainpixel::kPixels; ++px) {
        const unsigned char* p = &frame[static_cast<std::size_t>(py * terrainpixel::kPixels + px) * 4];
        background += apart(p, {0, 0, 255}) <= 8 ? 1 : 0;
        black += apart(p, {0, 0, 0}) <= 8 ? 1 : 0;
        red += apart(p, {kFull, 0, 0}) <= 48 ? 1 : 0;
        // Splats of either land type reach over the square's border by up to two units.
        const float x = x0 + (static_cast<float>(px) + 0.5f) * kView / terrainpixel::kPixels;
        const float y = y0 + (static_cast<float>(py) + 0.5f) * kView / terrainpixel::kPixels;
        const float inside = std::min({x - kSquare0, kSquare1 - x, y - kSquare0, kSquare1 - y});
        if (std::fabs(inside) < 2.5f) continue;
        wrong += apart(p, inside > 0 ? green : smooth) > 6 ? 1 : 0;
      }
    }
    EXPECT_EQ(background, 0) << "pixels of the background";
    EXPECT_EQ(black, 0) << "black pixels";
    EXPECT_EQ(red, 0) << "pixels of the level before";
    EXPECT_EQ(wrong, 0) << "pixels of another colour than their ground's";
  }
}

// After the same jump, frames drawn as the game draws them (baking within each frame's budget) reach the
// view's full bake: then the frame is that of the level baked whole at once.
TEST_F(TerrainLazyBakeTest, AfterAJumpTheViewReachesItsFullBake) {
  for (const JumpCase& c : kJumpCases) {
    SCOPED_TRACE(c.name);
    CTerrainMaps whole;
    MakeJumpLevel(whole);
    whole.SetTextureDetail(4 * 255, 4 * 255, 256);
    whole.UpdateTiles();
    View(false);
    Look(whole, 140, 140);
    DrawWithoutBaking(whole);
    const std::vector<unsigned char> wanted = ReadGlFrame(0, 0, terrainpixel::kPixels, terrainpixel::kPixels);

    CTerrainMaps t;
    t.Create(kSide, kSide, 1, 1, CLandType::Find("red"), 0, 0);
    t.SetTextureDetail(4 * 255, 4 * 255, 256);
    Look(t, 0, 0);
    t.DrawGround(CDrawParams());
    MakeJumpLevel(t);
    if (c.newTiles) t.SetTextureDetail(4 * 255, 4 * 255, 256);
    int frames = 0;
    for (; frames < 100000; ++frames) {
      Look(t, 140, 140);
      t.DrawGround(CDrawParams());
      if (t.GetStalePartCountInView() == 0) break;
    }
    ASSERT_EQ(t.GetStalePartCountInView(), 0) << "after " << frames << " frames";
    EXPECT_EQ(PixelsApart(ReadGlFrame(0, 0, terrainpixel::kPixels, terrainpixel::kPixels), wanted), 0);
  }
}

}  // namespace
