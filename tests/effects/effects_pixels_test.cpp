// Ground swirls, prints and floating texts drawn under Xvfb and read back. The ground is an 8 x 8 map of
// unit cells seen from straight above at 32 pixels a unit, so world point (x, y) is pixel (32 x, 32 y)
// from the bottom.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_sprite.h"
#include "effects/floating_text.h"
#include "effects/stroke_effect.h"
#include "platform/camera.h"
#include "platform/display_list.h"
#include "platform/font.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "render/model/model_desc.h"
#include "terrain/terrain_maps.h"
#include "tests/render/dam_writer.h"
#include "tests/render/model_test_support.h"
#include "tests/support/box_texts.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/test_window.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

constexpr int kPixels = 256;
constexpr int kMap = 8;
constexpr float kScale = static_cast<float>(kPixels) / kMap;

// A failed assertion in SetUp skips the test body but TearDown still runs. Make builds the half
// red, half green ground, Bake puts a sprite into it, and At reads the result back by world
// position.
class EffectsPixelTest : public terraintest::TerrainDataTest {
 protected:
  void SetUp() override {
    TerrainDataTest::SetUp();
    std::string error;
    ASSERT_TRUE(OpenTestWindow(kPixels, kPixels, &error)) << error;
    for (const char* name : {"white.tga", "sky_01.tga", "water_sparkle.tga", "water_ripple.tga"})
      WriteSolid(name, {255, 255, 255, 255});
    // The outline texture is pure blue because the print's model has no blue of its own, so any
    // blue read back comes from the strokes.
    WriteSolid("stroke_01.tga", {0, 0, 255, 255});
    WriteLandType("red", Flat("colorRGB(1, 0, 0)"));
    WriteLandType("green", Flat("colorRGB(0, 1, 0)"));
    LoadLandTypes({"red", "green"});
    View();
  }
  void TearDown() override {
    // The terrain and the display lists hold GL objects, so they go while the window's context
    // still exists.
    terrain_.reset();
    CDisplayListRegistry::DeleteAll();
    glwin::Destroy();
    TerrainDataTest::TearDown();
  }

  // A white texture times one colour, with no jitter, gives every texel of the land type the same
  // value, so a pixel names its land type.
  static std::string Flat(const std::string& colour) {
    return "*textures = {\"white.tga\"};\n*colors = {" + colour + "};\n*jitter = 0;\n";
  }
  void WriteSolid(const std::string& name, texfix::Rgba p) const {
    const texfix::Bytes bytes = texfix::Tga2(2, 2, 32, std::vector<texfix::Rgba>(4, p));
    std::ofstream(dir_ / "textures" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The projection maps the 8 units onto the 256 pixels. Lighting, culling and the depth test are
  // off so that the colours arrive unchanged.
  static void View() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kMap, 0, kMap, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
  }
  // Red on the left half of the map, green on the right, baked into one tile.
  CTerrainMaps& Make() {
    // This replaces the terrain of an earlier call, so a reference returned before must not be
    // used afterwards.
    terrain_ = std::make_unique<CTerrainMaps>();
    terrain_->Create(kMap, kMap, 1, 1, CLandType::Find("red"), 0, 0);
    terrain_->SetTextureDetail(255, 255, 256);
    terrain_->SetDrawWindow(0, 0, kMap, kMap);
    // Cells are numbered row by row: column 4 of row 2 is 4 + 2 x 8 = 20. Starting at column 4
    // puts the red-green edge at x = 4, which is pixel column 128.
    for (int r = 0; r < kMap; ++r)
      for (int c = 4; c < kMap; ++c) terrain_->SetLandType(c + r * kMap, CLandType::Find("green")->index);
    terrain_->UpdateTiles();
    Clear();
    DrawGround();
    return *terrain_;
  }
  static std::array<int, 4> At(float x, float y) {
    // The cast cuts the fraction: x = 4.3 is 137.6 and reads column 137, well clear of the edge at
    // 128.
    return ReadGlPixel(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
  }
  static void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void DrawGround() { terrain_->DrawGround(CDrawParams()); }
  // Bakes the sprite into the tiles and draws the ground again in view.
  void Bake(CEffectSprite* sprite) {
    // The sprite must have captured its ground before this call, since the bake draws that capture
    // into the tiles.
    terrain_->AddMark(sprite);
    terrain_->BakePendingMarks();
    // Draw window and view are set again so that the read-back does not depend on what the bake
    // leaves behind.
    terrain_->SetDrawWindow(0, 0, kMap, kMap);
    View();
    Clear();
    DrawGround();
  }
  CEffectSprite* Sprite(float x, float y, float radius) {
    auto* sprite = new CEffectSprite;
    sprite->x = x;
    sprite->y = y;
    sprite->radius = radius;
    return sprite;
  }
  // The gap between 60 and 150 leaves an evenly mixed pixel, about (128, 128), neither red nor
  // green, so a blurred edge cannot pass for either.
  static bool Red(std::array<int, 4> p) { return p[0] > 150 && p[1] < 60; }
  static bool Green(std::array<int, 4> p) { return p[1] > 150 && p[0] < 60; }

  std::unique_ptr<CTerrainMaps> terrain_;
};

TEST_F(EffectsPixelTest, TheCaptureLeavesTheScreenAndAnUnswirledSpriteTheGroundAsTheyWere) {
  CTerrainMaps& t = Make();
  // Something on screen that the ground draw of the capture does not make.
  glColor4f(0.2f, 0.4f, 0.6f, 1);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(3, 0);
  glVertex2f(3, 3);
  glVertex2f(0, 3);
  glEnd();
  // The frame is read after the quad is drawn, so it holds pixels that redrawing the ground alone
  // would not bring back.
  const std::vector<unsigned char> screen = ReadGlFrame(0, 0, kPixels, kPixels);
  const std::vector<unsigned char> tile = TexturePixels(t.GetTile(0)->texture);
  CEffectSprite* sprite = Sprite(4, 4, 1.5f);
  sprite->CaptureGround(&t);
  ASSERT_NE(sprite->texture, nullptr);
  EXPECT_EQ(sprite->texture->GetWidth(), 256);
  EXPECT_EQ(ReadGlFrame(0, 0, kPixels, kPixels), screen) << "the capture restores the screen";
  t.AddMark(sprite);
  t.BakePendingMarks();
  // Nearest filtering moves the red-green edge by a texel at most.
  const std::vector<unsigned char> after = TexturePixels(t.GetTile(0)->texture);
  // The loop below indexes both arrays by the size of the first, so the sizes must agree before it
  // runs.
  ASSERT_EQ(after.size(), tile.size());
  int moved = 0;
  // Stepping by 4 looks at the first channel of each texel. The bytes are widened to int before
  // the subtraction, so a fall in value does not wrap round.
  for (std::size_t i = 0; i < tile.size(); i += 4) moved += std::abs(after[i] - tile[i]) > 40 ? 1 : 0;
  EXPECT_LT(moved, 200) << "of " << tile.size() / 4 << " texels";
}

TEST_F(EffectsPixelTest, ATwistTurnsTheInnerGroundAndAPushDragsItAlong) {
  CTerrainMaps& t = Make();
  ASSERT_TRUE(Green(At(4.3f, 4.0f)));
  ASSERT_TRUE(Red(At(3.7f, 4.0f)));
  // Turned half round at the middle: the green right of the centre comes to the left, and the red over.
  // Radii whose captures (256 texels) fit the window, which the capture draws into.
  CEffectSprite* twisted = Sprite(4, 4, 1.6f);
  // The innermost ring turns by (5/6) squared = 25/36 of the twist. Dividing by that gives 259.2
  // degrees, of which the ring gets exactly 180. It lies at 1.6 / 6 = 0.27 from the centre, so the
  // points read at 0.2 are inside it.
  twisted->twist = 180 / (25.0f / 36.0f);
  twisted->CaptureGround(&t);
  Bake(twisted);
  EXPECT_TRUE(Green(At(3.8f, 4.0f)));
  EXPECT_TRUE(Red(At(4.2f, 4.0f)));

  // A push along +x drags the red edge into the green, on ground made anew (the twisted one is gone).
  CTerrainMaps& fresh = Make();
  CEffectSprite* pushed = Sprite(4, 4, 1.6f);
  // The push is measured with the rim at 1. The innermost ring moves by 5/6 x 0.7 = 0.58 of the
  // radius, about 0.93 units, which carries the edge from x = 4 to beyond 4.5.
  pushed->offsetX = 0.7f;
  pushed->CaptureGround(&fresh);
  Bake(pushed);
  EXPECT_TRUE(Red(At(4.5f, 4.0f)));
  EXPECT_TRUE(Red(At(3.5f, 4.0f)));
  // This point is 2 units from the centre, outside the radius of 1.6, so the push must leave it
  // alone.
  EXPECT_TRUE(Green(At(6.0f, 4.0f)));
}

TEST_F(EffectsPixelTest, TheCaptureSizeFollowsTheRadiusAndASecondCaptureReleasesTheFirst) {
  const struct {
    float radius;
    int size;
  } cases[] = {{0.2f, 32}, {0.3f, 64}, {0.5f, 128}, {1.0f, 256}, {2.0f, 512}};
  // The expected sizes are twice the first power of two that is not below 75 x radius: 0.3 gives
  // 22.5, then 32, then 64; 1.0 gives 75, then 128, then 256.
  for (const auto& c : cases) EXPECT_EQ(CEffectSprite::CaptureSize(c.radius), c.size) << c.radius;
  // The case on the boundary needs a radius whose product with 75 is exactly 128 in float. The
  // division may round up, so the loop steps down and the assertion confirms the hit. A product
  // equal to a power of two must not move on to the next size, 512.
  float exact = 128.0f / 75.0f;
  while (exact * 75.0f > 128.0f) exact = std::nextafter(exact, 0.0f);
  ASSERT_EQ(exact * 75.0f, 128.0f);
  EXPECT_EQ(CEffectSprite::CaptureSize(exact), 256);

  CTerrainMaps& t = Make();
  CEffectSprite sprite;
  sprite.x = sprite.y = 4;
  sprite.radius = 0.2f;
  sprite.CaptureGround(&t);
  ASSERT_NE(sprite.texture, nullptr);
  EXPECT_EQ(sprite.texture->GetWidth(), 32);
  // The name is copied because the second capture releases the texture it belongs to.
  const std::string first = sprite.texture->GetName();
  sprite.radius = 2;
  sprite.CaptureGround(&t);
  EXPECT_EQ(sprite.texture->GetWidth(), 512);
  EXPECT_EQ(CTextureManager::Instance().FindTexture(first), nullptr);
}

// No window is opened here: the mesh is plain arithmetic. Each sector has six vertices, index 0 on
// the rim and index 5 on the innermost ring, 1/6 from the centre, whose depth is therefore 5/6.
TEST(EffectSpriteMeshTest, TheInnerRingsTurnPushAndDragByTheSquareOfTheirDepth) {
  CEffectSprite sprite;
  CEffectSprite::Mesh plain, moved;
  sprite.BuildMesh(plain);
  sprite.radial = 0.3f;
  sprite.BuildMesh(moved);
  // 25/36, about 0.694. A radial value of 0.3 thus moves the innermost ring outward by about
  // 0.208.
  const float inner = (5.0f / 6.0f) * (5.0f / 6.0f);
  for (int i : {0, 8, 21}) {
    const float* p = plain.pos[i * 6 + 5];
    const float* q = moved.pos[i * 6 + 5];
    EXPECT_NEAR(std::hypot(q[0], q[1]) - std::hypot(p[0], p[1]), inner * 0.3f, 1e-5f);
    // The rim never moves.
    EXPECT_NEAR(moved.pos[i * 6][0], plain.pos[i * 6][0], 1e-6f);
  }
  // The sprite is used again, so the radial part is cleared to leave twist and push by themselves.
  sprite.radial = 0;
  sprite.twist = 90;
  sprite.offsetX = 0.5f;
  sprite.BuildMesh(moved);
  // Sector 0 of the innermost ring starts at (0, 1/6); turned by inner x 90 degrees and dragged.
  const float t = inner * 90 * 0.017453292f;
  // The turn is 62.5 degrees, clockwise from the top, so x gains the sine: 0.887 / 6 = 0.148. The
  // push adds 5/6 x 0.5 = 0.417, by the plain depth and not by its square.
  EXPECT_NEAR(moved.pos[5][0], std::sin(t) / 6 + 5.0f / 6 * 0.5f, 1e-5f);
  EXPECT_NEAR(moved.pos[5][1], std::cos(t) / 6, 1e-5f);
  // The texture coordinates never move: (0, 1) of the disc is the top middle, v = 0.
  EXPECT_NEAR(moved.tex[0][0], 0.5f, 1e-6f);
  EXPECT_NEAR(moved.tex[0][1], 0.0f, 1e-6f);
}

// ---- the print ----

class PrintPixelTest : public EffectsPixelTest {
 protected:
  // The base class comes first because it opens the window and writes the textures; its map
  // projection is then replaced by one with the origin in the middle.
  void SetUp() override {
    EffectsPixelTest::SetUp();
    SetGlobalString("path_texture", Folder("textures"));
    damtest::Model cube = damtest::Cube(1);
    damtest::Material& mat = cube.materials[0];
    // With these three at zero only the ambient colour is left, so an unshaded print must read
    // (255, 128, 0).
    for (float* c : {mat.diffuse, mat.reflection, mat.emission}) c[0] = c[1] = c[2] = 0;
    mat.ambient[0] = 1;
    mat.ambient[1] = 0.5f;
    mat.ambient[2] = 0;
    ASSERT_TRUE(modeltest::ReadBytes(desc_, damtest::Write(cube)));
    ASSERT_TRUE(desc_.Link(&source_));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    msgbox::ClearRecorded();
  }
  std::string StrokePath() const { return Folder("textures") + CStrokeEffect::kStrokeTexture; }
  static std::array<int, 4> Px(float x, float y) {
    return ReadGlPixel(static_cast<int>((x + 4) * kPixels / 8), static_cast<int>((y + 4) * kPixels / 8));
  }
  void DrawPrint(bool strokes, float x = 0) {
    // Each call draws with a new print, so whatever carries over between two calls is not held in
    // the print itself.
    CStrokeEffect print;
    print.Init(source_);
    print.x = x;
    print.drawStrokes = strokes;
    Clear();
    print.Draw();
  }

  // Members are destroyed in reverse order, so the model goes before the description it was linked
  // to.
  CModelDesc desc_;
  CModel source_;
};

TEST_F(PrintPixelTest, APrintIsTheFlatUnshadedModelWithItsOutline) {
  // The cube reaches 1 unit to each side, so at x = 1 the print covers x from 0 to 2 and y from -1
  // to 1. Comparing the pixel's alpha with itself leaves alpha out of the test.
  DrawPrint(false, 1);
  EXPECT_TRUE(PixelsNear(Px(1, 0), {255, 128, 0, Px(1, 0)[3]}, 3)) << Px(1, 0)[0] << " " << Px(1, 0)[1];
  EXPECT_EQ(Px(-2, 0)[0], 0);
  EXPECT_EQ(CTextureManager::Instance().FindTexture(StrokePath()), nullptr) << "strokes off: never loaded";
  const std::vector<unsigned char> plain = ReadGlFrame(0, 0, kPixels, kPixels);
  DrawPrint(true, 1);
  EXPECT_NE(CTextureManager::Instance().FindTexture(StrokePath()), nullptr);
  // The outline lies along the square's edges and adds blue there; the middle keeps the model's colour.
  EXPECT_GT(Px(2, 0)[2], 60);
  EXPECT_GT(Px(1, 1)[2], 60);
  EXPECT_TRUE(PixelsNear(Px(1, 0), {255, 128, 0, Px(1, 0)[3]}, 3));
  EXPECT_NE(ReadGlFrame(0, 0, kPixels, kPixels), plain);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(PrintPixelTest, WithoutATextureFolderThePrintHasNoOutlineAndSaysSoOnce) {
  JasGlobalStore.Remove("path_texture");
  DrawPrint(true);
  const std::vector<unsigned char> first = ReadGlFrame(0, 0, kPixels, kPixels);
  DrawPrint(true);
  // Two different prints were drawn, yet one message came: the report is made once for both, not
  // once per print.
  EXPECT_EQ(RecordedBoxTexts().size(), 1u);
  DrawPrint(false);
  // The frame equals one drawn with strokes off, so nothing at all was drawn for the outline.
  EXPECT_EQ(ReadGlFrame(0, 0, kPixels, kPixels), first);
}

TEST_F(PrintPixelTest, TheCopyTakesThePoseOnlyWhenTheCountsAgreeAndTinyTurnsAreNone) {
  CVertexList posed = source_.GetVertices();
  for (CVector3D& p : posed.positions) p.x += 0.5f;
  source_.SetVertices(posed);
  CStrokeEffect same;
  same.Init(source_);
  EXPECT_EQ(same.model.GetVertices().positions, posed.positions);
  CVertexList fewer = posed;
  // Positions and normals shrink together so that the list stays consistent in itself and differs
  // from the description just in its count.
  fewer.positions.pop_back();
  fewer.normals.pop_back();
  source_.SetVertices(fewer);
  CStrokeEffect differing;
  differing.Init(source_);
  EXPECT_EQ(differing.model.GetDesc(), &desc_);
  // With one vertex too few the pose is refused whole, and the copy keeps the vertices of the
  // description's first frame.
  EXPECT_EQ(differing.model.GetVertices().positions, desc_.frames[0].vertices.positions);

  const struct {
    CVector3D rotation;
    float width;  // of the extent
  } cases[] = {{{0, 0, 0}, 2}, {{0, 0, 0.0001f}, 2}, {{0, 0, 0.7853982f}, 2 * std::sqrt(2.0f)}, {{0, 0, 3.14159265f}, 2}};
  // The square is 2 wide, and turned by 45 degrees it spans 2 x 1.414 = 2.83. A turn of 0.0001
  // that was really applied would give 2.0002, outside the tolerance of 0.0001, so this case shows
  // that it counts as none.
  for (const auto& c : cases) {
    CStrokeEffect print;
    // The source still holds the shortened list from above, so a full pose is put back first.
    source_.SetVertices(desc_.frames[0].vertices);
    print.Init(source_);
    print.x = 3;
    print.y = -1;
    print.rotation = c.rotation;
    float m[16];
    const float* matrix = print.model.CalcMatrix(m);
    EXPECT_EQ(matrix[12], 3.0f);
    EXPECT_EQ(matrix[13], -1.0f);
    if (c.rotation.z <= 0.0001f) {
      EXPECT_EQ(matrix[0], 1.0f);
    }
    float min[2], max[2];
    print.GetExtent(min, max);
    EXPECT_NEAR(max[0] - min[0], c.width, 1e-4f) << c.rotation.z;
    EXPECT_NEAR((max[0] + min[0]) / 2, 3.0f, 1e-4f);
  }
}

// ---- floating text ----

class FloatingTextPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(OpenTestWindow(200, 100, &error)) << error;
    // No font texture: each glyph is a filled quad, which makes its place plain to read back.
    BuildFontLists();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    DeleteFontLists();
    glwin::Destroy();
  }
  // A pixel counted from the top left, as the texts are placed.
  static std::array<int, 4> Top(int x, int y) { return ReadGlPixel(x, 100 - 1 - y); }
  CFloatingTextManager texts_;
};

TEST_F(FloatingTextPixelTest, AScreenTextAtTheOriginLightsTheTopLeft) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  texts_.Add("M", CVector3D(0, 0, 0), CVector3D(), 24, CColorRGBA{1, 0, 0, 1}, 1, 0, 0, false);
  texts_.Draw();
  // The text starts at the corner itself, with no centring, so a point 3 pixels in lies on the
  // glyph.
  EXPECT_TRUE(PixelsNear(Top(3, 3), {255, 0, 0, 255}, 2));
  EXPECT_TRUE(PixelsNear(Top(150, 80), {128, 128, 128, 255}, 2));
  const CFloatingText& t = texts_.Texts().front();
  EXPECT_EQ(t.screenX, 0.0f);
  EXPECT_EQ(t.screenY, 0.0f);
}

TEST_F(FloatingTextPixelTest, AWorldTextIsCentredOnItsPointWithADarkOutline) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -5, 5, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // World (5, 0) is pixel (150, 50).
  texts_.Add("M", CVector3D(5, 0, 0), CVector3D(), 20, CColorRGBA{0, 1, 0, 1}, 1, 0, 0, true);
  // At 10 pixels a unit, x = 50 falls on column 600 of a window 200 wide.
  texts_.Add("far", CVector3D(50, 0, 0), CVector3D(), 20, CColorRGBA{0, 1, 0, 1}, 1, 0, 0, true);
  std::vector<CFloatingText*> visible;
  texts_.CollectVisible(visible);
  ASSERT_EQ(visible.size(), 1u);
  // The place is the glyph's top left corner: half of its 20 pixels is taken off the projected
  // point both ways.
  EXPECT_NEAR(visible[0]->screenX, 150 - 10, 1e-3f);
  EXPECT_NEAR(visible[0]->screenY, 50 - 10, 1e-3f);
  EXPECT_EQ(texts_.Texts().back().screenX, 0.0f) << "off screen: no new place";
  texts_.Draw();
  EXPECT_TRUE(PixelsNear(Top(145, 45), {0, 255, 0, 255}, 2));
  // Left of the glyph's edge the two left copies of the outline darken the grey by half each.
  const int edge = 140;
  // Each black copy at half strength halves the grey: 128, then 64, then 32.
  EXPECT_TRUE(PixelsNear(Top(edge - 1, 45), {32, 32, 32, Top(edge - 1, 45)[3]}, 3)) << Top(edge - 1, 45)[0] << " " << Top(edge - 1, 45)[1] << " " << Top(edge - 1, 45)[2] << " " << Top(edge - 1, 45)[3];
  EXPECT_TRUE(PixelsNear(Top(edge - 3, 45), {128, 128, 128, 255}, 2));
}

}  // namespace
