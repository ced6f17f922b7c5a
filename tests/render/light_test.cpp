// Lights: influence, the level-file record, the spot volume and the caster region, and how a light
// programs GL. The figures are those level designers and the shadow code rely on.
#include "render/light.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/byte_order.h"
#include "platform/binary_stream.h"
#include "platform/font.h"
#include "platform/texture.h"
#include "render/intersect.h"
#include "tests/render/render_test_util.h"
#include "tests/support/sized_gl_window.h"

namespace {

using rtest::ExpectVec;

TEST(LightInfluence, TableOfCases) {
  struct Case {
    const char* what;
    CColorRGBA diffuse;
    float constant, linear, quadratic;
    CVector3D centre;
    float radius;
    float want;
  } cases[] = {
      {"white, default attenuation, far", {1, 1, 1, 1}, 1, 0, 0, {1000, 0, 0}, 1, 1},
      {"black diffuse", {0, 0, 0, 1}, 1, 0, 0, {1, 0, 0}, 0, 0},
      // The sphere reaches the light: d2 = 0.01, d = 0.1.
      {"surface reaches the light", {1, 1, 1, 1}, 1, 2, 3, {1, 0, 0}, 2, 1 / (1 + 0.2f + 0.03f)},
      {"linear falloff", {1, 1, 1, 1}, 0, 1, 0, {5, 0, 0}, 0, 0.2f},
      {"quadratic falloff", {1, 1, 1, 1}, 1, 0, 1, {3, 0, 0}, 0, 0.1f},
      // Lightness 0.01 is the smallest influence that counts; just below it is 0.
      {"exactly 0.01", {0.01f, 0.01f, 0.01f, 1}, 1, 0, 0, {5, 5, 5}, 0, 0.01f},
      {"0.0099 counts as 0", {0.0099f, 0.0099f, 0.0099f, 1}, 1, 0, 0, {5, 5, 5}, 0, 0},
      {"lightness of a saturated colour", {1, 0, 0, 1}, 1, 0, 0, {0, 0, 0}, 0, 0.5f},
  };
  for (const Case& c : cases) {
    CLight light;
    light.diffuse = c.diffuse;
    light.constantAttenuation = c.constant;
    light.linearAttenuation = c.linear;
    light.quadraticAttenuation = c.quadratic;
    EXPECT_NEAR(light.GetInfluence(c.centre, c.radius), c.want, 1e-6f) << c.what;
  }
}

CLight SampleLight() {
  CLight light;
  light.range = 55.5f;
  light.position = {1, 2, 3};
  light.direction = {4, 5, 6};
  light.aimAtTarget = true;
  light.spot = true;
  light.castsShadows = false;
  light.cutoff = 25;
  light.exponent = 3;
  light.constantAttenuation = 0.5f;
  light.linearAttenuation = 0.25f;
  light.quadraticAttenuation = 0.125f;
  light.diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  light.ambient = {0.5f, 0.6f, 0.7f, 0.8f};
  light.highlight = {0.9f, 1.0f, 0.25f, 0.75f};
  return light;
}

void ExpectSameLight(const CLight& a, const CLight& b) {
  EXPECT_EQ(a.range, b.range);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.direction, b.direction);
  EXPECT_EQ(a.aimAtTarget, b.aimAtTarget);
  EXPECT_EQ(a.spot, b.spot);
  EXPECT_EQ(a.castsShadows, b.castsShadows);
  EXPECT_EQ(a.cutoff, b.cutoff);
  EXPECT_EQ(a.exponent, b.exponent);
  EXPECT_EQ(a.constantAttenuation, b.constantAttenuation);
  EXPECT_EQ(a.linearAttenuation, b.linearAttenuation);
  EXPECT_EQ(a.quadraticAttenuation, b.quadraticAttenuation);
  EXPECT_EQ(a.diffuse, b.diffuse);
  EXPECT_EQ(a.ambient, b.ambient);
  EXPECT_EQ(a.highlight, b.highlight);
}

TEST(LightRecord, RoundTripOf98BytesAtTheirOffsets) {
  const CLight saved = SampleLight();
  std::stringstream stream;
  ASSERT_TRUE(saved.Save(stream));
  const std::string bytes = stream.str();
  ASSERT_EQ(bytes.size(), 98u);
  auto at = [&bytes](std::size_t offset) { return LoadLeFloat(reinterpret_cast<const std::uint8_t*>(&bytes[offset])); };
  EXPECT_EQ(at(0), 55.5f);
  EXPECT_EQ(at(4), 1);
  EXPECT_EQ(at(24), 6);
  EXPECT_EQ(bytes[28], 1);
  EXPECT_EQ(bytes[29], 3);  // spot | casts no shadows
  EXPECT_EQ(at(30), 25);
  EXPECT_EQ(at(46), 0.125f);
  EXPECT_EQ(at(50), 0.1f);
  EXPECT_EQ(at(66), 0.5f);
  EXPECT_EQ(at(94), 0.75f);

  CLight loaded;
  loaded.changeCountdown = 0;
  loaded.volumeDirty = false;
  ASSERT_TRUE(loaded.Load(stream));
  ExpectSameLight(loaded, saved);
  EXPECT_EQ(loaded.changeCountdown, 2);
  EXPECT_FALSE(loaded.volumeDirty);  // left as it was
}

TEST(LightRecord, FlagsOfAPointLightThatCastsShadows) {
  CLight light;
  std::stringstream stream;
  light.Save(stream);
  EXPECT_EQ(stream.str()[29], 0);
  EXPECT_EQ(stream.str()[28], 0);
  // Other flag bits are ignored on loading.
  std::string bytes = stream.str();
  bytes[29] = static_cast<char>(0xfc);
  std::istringstream in(bytes);
  CLight loaded;
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_FALSE(loaded.spot);
  EXPECT_TRUE(loaded.castsShadows);
}

TEST(LightRecord, AShortRecordFailsAndChangesNothing) {
  std::stringstream stream;
  SampleLight().Save(stream);
  for (std::size_t length : {0u, 1u, 50u, 97u}) {
    std::istringstream in(stream.str().substr(0, length));
    CLight light;
    light.changeCountdown = 0;
    EXPECT_FALSE(light.Load(in)) << length;
    ExpectSameLight(light, CLight());
    EXPECT_EQ(light.changeCountdown, 0);
  }
}

TEST(LightVolume, SpotPointingDown) {
  CLight light;
  light.spot = true;
  light.position = {0, 0, 10};
  light.direction = {0, 0, -1};
  light.range = 100;
  light.cutoff = 30;
  light.UpdateVolume();
  const auto& v = light.volume.Vertices();
  ASSERT_EQ(v.size(), 8u);
  // Far corners c0..c3 in the hull numbering: V4 = c0, V5 = c1, V6 = c3, V7 = c2.
  const float h = 57.735f;
  ExpectVec(v[4], {h, -h, -90}, 1e-3f);
  ExpectVec(v[5], {-h, -h, -90}, 1e-3f);
  ExpectVec(v[7], {-h, h, -90}, 1e-3f);
  ExpectVec(v[6], {h, h, -90}, 1e-3f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(std::fabs(v[i].x), 0.1936f, 1e-4f);
    EXPECT_NEAR(std::fabs(v[i].y), 0.1936f, 1e-4f);
    EXPECT_NEAR(v[i].z, 9.6646f, 1e-4f);
    EXPECT_NEAR((v[i] - light.position).Length(), 0.4330f, 1e-4f);
  }
  ExpectVec(light.volumeMin, {-h, -h, -90}, 1e-3f);
  ExpectVec(light.volumeMax, {h, h, 9.6646f}, 1e-3f);
  EXPECT_TRUE(light.volumeDirty);  // the caller clears it
  light.EnsureVolume();
  EXPECT_FALSE(light.volumeDirty);
}

TEST(LightVolume, DirectionCases) {
  // A zero direction and target give (1, 0, 0).
  CLight light;
  light.position = {3, 3, 3};
  light.direction = {3, 3, 3};
  light.aimAtTarget = true;
  light.range = 10;
  light.UpdateVolume();
  // The cone's end lies 10 along x.
  EXPECT_NEAR((light.volume.Vertices()[4] + light.volume.Vertices()[7]).x / 2, 13, 1e-4f);

  // No zero component: u = normalise(1, -1, 0) for (1, 1, 1); the far square is centred on the axis
  // and square to it.
  CLight diagonal;
  diagonal.direction = CVector3D(1, 1, 1).Normalize();
  diagonal.range = 10;
  diagonal.UpdateVolume();
  const auto& v = diagonal.volume.Vertices();
  const CVector3D c0 = v[4], c1 = v[5];
  const CVector3D farCentre = diagonal.direction * 10;
  const CVector3D u = CVector3D(1, -1, 0).Normalize();
  const float h = std::tan(30 * 0.017453289f) * 10;
  // c0 - c1 = 2 h u.
  ExpectVec((c0 - c1) * (0.5f / h), u, 1e-4f);
  ExpectVec((v[4] + v[7]) * 0.5f, farCentre, 1e-4f);
}

// A perspective frustum looking down -z from the origin, near 1, far 100.
CConvexHull ViewFrustum() {
  const float n = 1, f = 100, t = 0.5f;
  const float projection[16] = {n / t, 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
  CConvexHull hull;
  hull.SetFrustum(projection);
  return hull;
}

// The frustum vertices (0 to 7) that the region's triangles from the light (vertex 8) use, and the
// number of frustum faces it keeps.
struct RegionShape {
  std::set<int> silhouette;
  int frustumFaces = 0;
  int triangles = 0;
};

RegionShape ShapeOf(const CConvexHull& region) {
  RegionShape shape;
  for (const HullFace& face : region.Faces()) {
    if (face.size() == 3 && face[0] == 8) {
      ++shape.triangles;
      shape.silhouette.insert(face[1]);
      shape.silhouette.insert(face[2]);
    } else {
      ++shape.frustumFaces;
    }
  }
  return shape;
}

void ExpectRegionHoldsFrustumAndLight(const CConvexHull& region, const CConvexHull& frustum, const CVector3D& light) {
  auto inside = [&region](const CVector3D& p) {
    for (int i = 0; i < region.PlaneCount(); ++i)
      if (region.Normals()[i].Dot(p) + region.Offsets()[i] < -1e-3f * (1 + p.Length())) return false;
    return true;
  };
  for (const CVector3D& v : frustum.Vertices()) EXPECT_TRUE(inside(v));
  EXPECT_TRUE(inside(light));
}

TEST(CasterRegion, SilhouetteAndFacesByWhereTheLightIs) {
  const CConvexHull frustum = ViewFrustum();
  struct Case {
    const char* what;
    CVector3D light;
    std::set<int> silhouette;
    int frustumFaces;
  } cases[] = {
      // Outside the near plane only: the near rectangle is the silhouette, the other five faces stay.
      {"between the eye and the near plane", {0, 0, -0.5f}, {0, 1, 2, 3}, 5},
      // Behind the eye it is outside the four side planes as well: only the far face stays.
      {"behind the eye", {0, 0, 5}, {4, 5, 6, 7}, 1},
      {"beside the view, outside the left plane", {-200, 0, -50}, {0, 1, 4, 5}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLight light;
    light.position = c.light;
    const CConvexHull region = light.BuildCasterRegion(frustum);
    const RegionShape shape = ShapeOf(region);
    EXPECT_EQ(shape.silhouette, c.silhouette);
    EXPECT_EQ(shape.frustumFaces, c.frustumFaces);
    EXPECT_EQ(shape.triangles, 4);
    ExpectRegionHoldsFrustumAndLight(region, frustum, light.position);
  }
}

TEST(CasterRegion, ReachesFromTheLightToTheViewOnly) {
  CLight light;
  light.position = {-200, 0, -50};
  const CConvexHull region = light.BuildCasterRegion(ViewFrustum());
  EXPECT_TRUE(PointInHull({-100, 0, -50}, region));
  EXPECT_FALSE(PointInHull({200, 0, -50}, region));
}

class LightGlTest : public SizedGlWindow {
 protected:
  LightGlTest() : SizedGlWindow(320, 240) {}
};

TEST_F(LightGlTest, ApplyProgramsAPositionalLight) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  CLight spot = SampleLight();
  spot.Apply(GL_LIGHT3);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
  float v[4];
  glGetLightfv(GL_LIGHT3, GL_POSITION, v);
  EXPECT_EQ(v[3], 1.0f);
  EXPECT_EQ(v[2], 3.0f);
  glGetLightfv(GL_LIGHT3, GL_SPOT_DIRECTION, v);
  ExpectVec({v[0], v[1], v[2]}, {3, 3, 3});  // target - position, not normalised
  glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, v);
  EXPECT_EQ(v[0], 25);
  glGetLightfv(GL_LIGHT3, GL_QUADRATIC_ATTENUATION, v);
  EXPECT_EQ(v[0], 0.125f);
  glGetLightfv(GL_LIGHT3, GL_DIFFUSE, v);
  EXPECT_FLOAT_EQ(v[2], 0.3f);

  CLight point;
  point.Apply(GL_LIGHT3);
  glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, v);
  EXPECT_EQ(v[0], 180);
}

TEST_F(LightGlTest, HighlightMapIsABrightSpotOnBlack) {
  CLight light;
  light.position = {0, 0, 0};
  light.highlight = {1, 0.5f, 0, 1};
  CTexture* texture = CreateAnonymousTexture(256, 256);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  light.RenderHighlightMap(identity, {0, 0, -10}, texture);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));  // the enable bits come back

  BindTexture(texture);
  std::vector<unsigned char> texels(256 * 256 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  auto at = [&texels](int x, int y) {
    const unsigned char* p = &texels[(static_cast<size_t>(y) * 256 + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  // Looking straight at the point with the light behind the eye: the spot sits in the middle.
  const auto centre = at(128, 128);
  EXPECT_GE(centre[0], 250);
  EXPECT_NEAR(centre[1], 127, 2);
  EXPECT_LE(centre[2], 1);
  EXPECT_EQ(at(2, 2)[0], 0);
  EXPECT_EQ(at(253, 128)[0], 0);
  // The screen under the pass is back as it was.
  const auto screen = Pixel(100, 100);
  EXPECT_NEAR(screen[0], 51, 1);
  EXPECT_NEAR(screen[2], 153, 1);
  ReleaseTexture(texture->GetName());
}

TEST_F(LightGlTest, EditorIconShowsTheLightsColoursOverTheGround) {
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 32, 0, 24, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Grey ground under the icon.
  glClearColor(0.4f, 0.4f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  CLight light;
  light.position = {16, 12, 42.7f};
  light.ambient = {0, 0, 1, 1};
  light.diffuse = {1, 1, 0, 1};
  light.DrawIcon2D();
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 0);  // the matrix is popped
  EXPECT_FALSE(glIsEnabled(GL_BLEND));  // and the blending the caller had
  // The icon covers 16 +- 1.5 by 12 +- 1.5; ten pixels per unit. Icon-local (0.2, 0.03) is the ambient
  // backing, a tint over the ground half of the light's ambient; (0.5, 0.3) the bulb.
  auto pixelAt = [](float lx, float ly) {
    return Pixel(static_cast<int>((14.5f + 3 * lx) * 10), static_cast<int>((10.5f + 3 * ly) * 10));
  };
  const auto backing = pixelAt(0.2f, 0.03f);
  EXPECT_TRUE(Near(backing, {51, 51, 178, backing[3]}, 2)) << backing[0] << "," << backing[1] << "," << backing[2];
  EXPECT_EQ(pixelAt(0.5f, 0.3f), (std::array<int, 4>{255, 255, 0, 255}));
  EXPECT_EQ(pixelAt(-0.2f, 0.5f), (std::array<int, 4>{102, 102, 102, 255}));
  glClearColor(0, 0, 0, 1);
}

// The icon with the game's font: its height printed in white letters outlined in black, over the bulb.
class LightIconTextTest : public LightGlTest {
 protected:
  void SetUp() override {
    LightGlTest::SetUp();
    // The font is read from the source tree, under the name the game loads it by.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    ASSERT_TRUE(LoadFontTexture());
    std::filesystem::current_path(previous);
    BuildFontLists();
  }
  void TearDown() override {
    DeleteFontLists();
    ReleaseTexture(kFontTexturePath);
    LightGlTest::TearDown();
  }
};

// Between and around its letters the bulb shows: the glyph cells are not drawn as squares over it. Over
// the box the cells of "42" fill, the icon differs from the icon drawn without a font only in the letters
// and their outline.
TEST_F(LightIconTextTest, TheHeightIsLettersOverTheBulb) {
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 8, 0, 6, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  CLight light;
  light.position = {4, 3, 42.7f};
  light.diffuse = {1, 1, 0, 1};
  // Forty pixels per unit; the icon's square from (2.5, 1.5), three units wide. The cells of two digits
  // span icon-local x 0.27 to 0.82 and y 0.325 to 0.675.
  const int x0 = static_cast<int>((2.5f + 3 * 0.28f) * 40), x1 = static_cast<int>((2.5f + 3 * 0.8f) * 40);
  const int y0 = static_cast<int>((1.5f + 3 * 0.335f) * 40), y1 = static_cast<int>((1.5f + 3 * 0.665f) * 40);
  const auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    light.DrawIcon2D();
    return Frame(x0, y0, x1 - x0, y1 - y0);
  };
  DeleteFontLists();
  const std::vector<unsigned char> bare = draw();
  BuildFontLists();
  const std::vector<unsigned char> printed = draw();
  SaveScreenshot("light_icon_text");
  const int all = (x1 - x0) * (y1 - y0);
  const int changed = PixelsApart(printed, bare);
  EXPECT_LT(changed, all * 6 / 10) << "the glyph cells hide the bulb";
  EXPECT_GT(changed, all / 10) << "no letters";
}

}  // namespace
