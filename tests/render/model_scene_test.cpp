// Models in the scene as a player sees them, read back from Mesa's renderer: a textured cube shows its
// texture and shadows the floor, a blend of two tracks draws as the blended pose, the outline highlight's
// glow stays outside the silhouette, and a still model draws the same after the window is made again.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/display_list.h"
#include "platform/image_tga_writer.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"
#include "render/outline_effect.h"
#include "tests/render/box_renderable.h"
#include "tests/render/model_test_support.h"
#include "tests/render/floor_scene.h"

namespace {

constexpr std::array<int, 4> kCentreTexel = {200, 40, 90, 255};

// A 4 x 4 texture whose middle 2 x 2 texels are kCentreTexel and the rest green: the middle of a face
// samples the middle texels only, whatever the filter.
void WriteCubeTexture(const std::string& path) {
  DecodedImage image;
  image.width = image.height = 4;
  image.bytesPerPixel = 4;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool middle = (x == 1 || x == 2) && (y == 1 || y == 2);
      if (middle)
        image.pixels.insert(image.pixels.end(), {200, 40, 90, 255});
      else
        image.pixels.insert(image.pixels.end(), {20, 200, 20, 255});
    }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(SaveTga(path, image, false));
}

class ModelSceneTest : public FloorSceneTest {
 protected:
  void SetUp() override {
    FloorSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // The game's own stroke and glow textures, in the scratch game folder.
    for (const char* name : kGameTextures) {
      const std::filesystem::path to = folder_.Root() / name;
      std::filesystem::create_directories(to.parent_path());
      std::filesystem::copy_file(std::filesystem::path(MORVANE_SOURCE_DIR) / name, to);
    }
  }
  void TearDown() override {
    ReleaseTexture(kTexture);
    for (const char* name : kGameTextures) ReleaseTexture(name);
    SceneGlTest::TearDown();
  }

  // A cube of half size 1, self-lit (emission white, no diffuse or reflection), so that its pixels are its
  // texture's texels.
  CModelDesc* LoadCube() {
    WriteCubeTexture(kTexture);
    damtest::Model m = damtest::Cube(1, kTexture);
    damtest::Material& mat = m.materials[0];
    for (float* c : {mat.ambient, mat.diffuse, mat.reflection}) c[0] = c[1] = c[2] = 0;
    for (int i = 0; i < 3; ++i) mat.emission[i] = 1;
    return folder_.Load("cube", m);
  }

  // A frame after the scene's update (the world updates after it draws).
  void DrawAndUpdate() {
    DrawFrame();
    scene_.Update(0.016f);
  }

  std::vector<unsigned char> Picture() const { return Frame(0, 0, width_, height_); }

  static constexpr const char* kGameTextures[] = {"Data/textures/stroke_01.tga", "Data/textures/stroke_02.tga",
                                                  "Data/textures/stroke_03.tga",
                                                  "Data/textures/particles/magic_dust_01.tga"};
  static constexpr const char* kTexture = "Data/textures/test_cube.tga";
  modeltest::ModelFolder folder_;
};

TEST_F(ModelSceneTest, ATexturedCubeShowsItsTexelAndShadowsTheFloorDownToTheAmbientLight) {
  CModelDesc* desc = LoadCube();
  ASSERT_NE(desc, nullptr);
  ASSERT_NE(desc->materials[0].texture, nullptr);
  CPlacedModel cube({0, 0, 2});
  ASSERT_TRUE(desc->Link(&cube));
  scene_.AddRenderable(&cube);

  scene_.lighting = false;
  DrawFrame();
  const auto ambientOnly = PixelAt(kInShadow);
  const auto ambientOpen = PixelAt(kInLight);

  AddLightAt({5, 0, 10});
  scene_.lighting = true;
  // Arrays first, then (after two updates) display lists: the same picture.
  for (int frame = 0; frame < 4; ++frame) {
    DrawAndUpdate();
    SCOPED_TRACE(frame);
    EXPECT_TRUE(Near(PixelAt({0, -1, 2}), kCentreTexel, 2)) << PixelAt({0, -1, 2})[0];
    EXPECT_TRUE(Near(PixelAt(kInShadow), ambientOnly));
    EXPECT_GT(Brightness(PixelAt(kInLight)), Brightness(ambientOpen) + 150);
  }
  SaveScreenshot("model_cube_shadow");
  EXPECT_TRUE(cube.HasLiveLists());
  EXPECT_EQ(cube.ShadowCache().size(), 1u);
  EXPECT_TRUE(cube.ShadowCache()[0]->HasLiveLists());  // compiled on its first reuse
}

TEST_F(ModelSceneTest, ACameraInsideTheModelsShadowSeesItThroughItsCaps) {
  CModelDesc* desc = LoadCube();
  ASSERT_NE(desc, nullptr);
  CPlacedModel cube({0, 0, 2});
  desc->Link(&cube);
  scene_.AddRenderable(&cube);
  AddLightAt({0, 0, 10});
  // Crouching under the cube, inside its shadow, where depth-pass counting would fail.
  LookFrom({0, -0.5f, 0.5f}, {0, 5, 0});
  scene_.lighting = false;
  DrawFrame();
  const CVector3D inShadow(0, 1.3f, 0), inLight(0, 5, 0);
  const auto ambientShadow = PixelAt(inShadow);
  const auto ambientLight = PixelAt(inLight);
  scene_.lighting = true;
  for (int frame = 0; frame < 3; ++frame) {
    DrawAndUpdate();
    SCOPED_TRACE(frame);
    EXPECT_TRUE(Near(PixelAt(inShadow), ambientShadow));
    EXPECT_GT(Brightness(PixelAt(inLight)), Brightness(ambientLight) + 100);
  }
  SaveScreenshot("model_cube_depth_fail");
  ASSERT_FALSE(cube.ShadowCache().empty());
  EXPECT_FALSE(cube.ShadowCache()[0]->geometry.depthPass);
}

TEST_F(ModelSceneTest, AQuarterAndThreeQuarterBlendDrawsAsTheBlendedPose) {
  damtest::Model two = damtest::Cube(1);
  damtest::AddMovedFrame(two, 2, 0, 1);
  damtest::AddAnimation(two, "here", {{0, 1}});
  damtest::AddAnimation(two, "there", {{1, 1}});
  // The blended pose written as a model of its own: a quarter of frame 0 and three quarters of frame 1.
  damtest::Model blended = damtest::Cube(1);
  for (damtest::Vertex& v : blended.frames[0].vertices) {
    v.px += 1.5f;
    v.pz += 0.75f;
  }
  CModelDesc* twoDesc = folder_.Load("two", two);
  CModelDesc* blendedDesc = folder_.Load("blended", blended);
  ASSERT_TRUE(twoDesc && blendedDesc);
  AddLightAt({5, -5, 10});

  auto picture = [this](CModelDesc* desc, bool animate) {
    CPlacedModel model({0, 0, 2});
    desc->Link(&model);
    if (animate) {
      model.PlayAnimationByName("here", 1, 0);
      model.PlayAnimationByName("there", 3, 0);
      model.Update(0.016f);
    }
    scene_.AddRenderable(&model);
    DrawFrame();
    return Picture();
  };
  const std::vector<unsigned char> animated = picture(twoDesc, true);
  SaveScreenshot("model_blend_animated");
  const std::vector<unsigned char> still = picture(blendedDesc, false);
  SaveScreenshot("model_blend_still");
  ASSERT_EQ(animated.size(), still.size());
  int differing = 0;
  for (std::size_t i = 0; i < animated.size(); ++i) differing += std::abs(animated[i] - still[i]) > 1 ? 1 : 0;
  EXPECT_EQ(differing, 0);
  // And the pose is not frame 0's: the pictures differ from the unblended cube's.
  const std::vector<unsigned char> unblended = picture(twoDesc, false);
  EXPECT_NE(unblended, still);
}

TEST_F(ModelSceneTest, TheGlowColourChangesOnlyPixelsOutsideTheSilhouette) {
  CModelDesc* desc = LoadCube();
  ASSERT_NE(desc, nullptr);
  CPlacedModel cube({0, 0, 2});
  desc->Link(&cube);
  scene_.AddRenderable(&cube);
  CBoxRenderable companion({3, 0, 1}, {0.5f, 0.5f, 1}, {0.3f, 0.3f, 0.9f, 1});
  scene_.AddRenderable(&companion);
  AddLightAt({5, -5, 10});

  // Two effects with fresh angle generators draw the same layers; only the glow's alpha differs.
  auto picture = [this, &cube, &companion](float alpha, std::vector<unsigned char>* stencil) {
    COutlineEffect outline;
    outline.model = &cube;
    outline.renderable = &companion;
    outline.colour.a = alpha;
    scene_.AddDrawable(&outline);
    DrawFrame();
    if (stencil != nullptr) {
      stencil->resize(static_cast<std::size_t>(width_) * height_);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, width_, height_, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil->data());
    }
    return Picture();
  };
  std::vector<unsigned char> mask;
  const std::vector<unsigned char> glowing = picture(0.06f, &mask);
  SaveScreenshot("model_outline_glow");
  const std::vector<unsigned char> plain = picture(0, nullptr);
  SaveScreenshot("model_outline_no_glow");
  int inside = 0, insideDiffering = 0, outsideDiffering = 0;
  for (std::size_t p = 0; p < mask.size(); ++p) {
    bool differs = false;
    for (int c = 0; c < 3; ++c) differs = differs || glowing[4 * p + c] != plain[4 * p + c];
    if (mask[p] == 100) {
      ++inside;
      insideDiffering += differs ? 1 : 0;
    } else {
      outsideDiffering += differs ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(insideDiffering, 0);
  EXPECT_GT(outsideDiffering, 1000);

  // The state the effect leaves behind.
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint writeMask = -1;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
  EXPECT_EQ(writeMask, 0);
}

TEST_F(ModelSceneTest, AStillModelDrawsTheSameAfterTheWindowIsMadeAgain) {
  CModelDesc* desc = LoadCube();
  ASSERT_NE(desc, nullptr);
  CPlacedModel cube({0, 0, 2});
  desc->Link(&cube);
  scene_.AddRenderable(&cube);
  AddLightAt({5, 0, 10});
  for (int frame = 0; frame < 4; ++frame) DrawAndUpdate();
  ASSERT_TRUE(cube.HasLiveLists());
  DrawFrame();
  const std::vector<unsigned char> before = Picture();

  // What F11 does: every list goes with the window; the new window re-creates textures and lists.
  CDisplayListRegistry::DeleteAll();
  glwin::Destroy();
  EXPECT_FALSE(cube.HasLiveLists());
  std::string error;
  ASSERT_TRUE(OpenTestWindow(width_, height_, &error)) << error;
  CDisplayListRegistry::RebuildAll();
  EXPECT_TRUE(cube.HasLiveLists());
  ASSERT_FALSE(cube.ShadowCache().empty());
  EXPECT_TRUE(cube.ShadowCache()[0]->HasLiveLists());
  LookFrom({0, -20, 15}, {0, 0, 0});
  DrawFrame();
  SaveScreenshot("model_after_new_window");
  EXPECT_EQ(Picture(), before);
}

}  // namespace
