// Particles on screen: an additive particle adds its light to what lies behind it and fades over its life.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "render/particles/particle.h"
#include "tests/render/particle_fixture.h"
#include "tests/render/scene_fixture.h"

namespace {

class ParticlePixelTest : public SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    std::filesystem::create_directories(root_ / "particles");
    ptest::SetGlobalString("path_particle", "particles/");
    ptest::SetGlobalString("path_texture", std::string(MORVANE_SOURCE_DIR) + "/Data/textures/");
  }

  ScratchRoot root_{"particle_pixels"};
  CParticleManager manager_;
};

TEST_F(ParticlePixelTest, AdditiveParticleLightsItsPixelsAndFadesOverItsLife) {
  // Half-bright white glow (an unlit billboard shows its emission colour), fading out over its whole two-second life.
  std::ofstream(root_ / "particles/glow.jas") << ptest::KindText(
      "*width = 1; *height = 1; *min_life = 2; *max_life = 2; *fade_out_time = 2; *additive = 1;\n"
      "*texture = \"particles/glow_01.tga\"; *col_emission = colorRGB(0.5, 0.5, 0.5);");
  CParticleRef handle = manager_.Spawn("glow");
  ASSERT_NE(handle.GetParticle(), nullptr);
  ASSERT_NE(handle.GetParticle()->texture, nullptr);
  scene_.AddBillboard(handle.GetParticle());
  LookFrom({0, -10, 0}, {0, 0, 0});
  glClearColor(0.25f, 0.25f, 0.25f, 1);

  struct Step {
    float dt;
    int centre;  // expected red at the particle's centre: the grey background plus 127 x alpha
  } steps[] = {{0, 64 + 127}, {0.999f, 64 + 64}, {0.5f, 64 + 32}, {0.4f, 64 + 6}};
  int frame = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(frame);
    manager_.UpdateParticles(step.dt);
    DrawFrame();
    if (frame == 0) SaveScreenshot("particle_additive");
    const auto centre = Pixel(width_ / 2, height_ / 2);
    EXPECT_NEAR(centre[0], step.centre, 4);
    EXPECT_EQ(centre[0], centre[1]);
    // Beyond the quad the background is untouched.
    EXPECT_TRUE(Near(Pixel(5, 5), {64, 64, 64, 255}, 1));
    ++frame;
  }
  manager_.UpdateParticles(0.2f);
  EXPECT_EQ(handle.GetParticle(), nullptr);
  EXPECT_EQ(scene_.BillboardCount(), 0);
  DrawFrame();
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 2), {64, 64, 64, 255}, 1));
  glClearColor(0, 0, 0, 1);
}

}  // namespace
