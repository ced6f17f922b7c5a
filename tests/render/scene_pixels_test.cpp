// The scene as a player sees it, read back from Mesa's renderer: stencil shadows, the shadow switch, a spot
// light seen from inside its cone, and transparent billboards blended far to near.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/billboard.h"
#include "tests/render/box_renderable.h"
#include "tests/render/floor_scene.h"

namespace {

// The floor with a box hovering over it.
class ShadowSceneTest : public FloorSceneTest {
 protected:
  void SetUp() override {
    FloorSceneTest::SetUp();
    if (HasFatalFailure()) return;
    scene_.AddRenderable(&box_);
  }

  // The light as a spot pointing straight down, its cone sharp-edged.
  void UseSpot(const CVector3D& position, float range, float cutoff) {
    light_.spot = true;
    light_.direction = {0, 0, -1};
    light_.range = range;
    light_.cutoff = cutoff;
    light_.exponent = 0;
    AddLightAt(position);
  }

  // The brightness of a floor point with the ambient light only, then with the scene's lights.
  std::pair<int, int> AmbientThenLit(const CVector3D& point, const char* screenshot) {
    scene_.lighting = false;
    DrawFrame();
    const int ambient = Brightness(PixelAt(point));
    scene_.lighting = true;
    DrawFrame();
    SaveScreenshot(screenshot);
    return {ambient, Brightness(PixelAt(point))};
  }

  CBoxRenderable box_{{0, 0, 2}, {1, 1, 1}, {0.9f, 0.3f, 0.3f, 1}};
};

TEST_F(ShadowSceneTest, TheBoxShadowsTheFloorDownToTheAmbientLight) {
  // Ambient only first: what a pixel of floor looks like with no light on it.
  scene_.lighting = false;
  DrawFrame();
  const auto ambientOnly = PixelAt(kInShadow);
  const auto ambientOpen = PixelAt(kInLight);

  AddLightAt({5, 0, 10});
  scene_.lighting = true;
  DrawFrame();
  SaveScreenshot("scene_shadow");
  const auto shadowed = PixelAt(kInShadow);
  const auto lit = PixelAt(kInLight);
  EXPECT_TRUE(Near(shadowed, ambientOnly)) << shadowed[0] << " vs " << ambientOnly[0];
  EXPECT_GT(Brightness(lit), Brightness(ambientOpen) + 150);
  EXPECT_GT(Brightness(ambientOnly), 0);  // the floor is there, lit by the ambient light

  // The world copies gfx_shadows into the scene: with it off, the same point is lit.
  scene_.shadows = false;
  DrawFrame();
  SaveScreenshot("scene_shadow_off");
  EXPECT_GT(Brightness(PixelAt(kInShadow)), Brightness(ambientOnly) + 150);
  EXPECT_EQ(box_.shadowCalls, 1);  // one volume in the first lit frame, none in the second
  EXPECT_EQ(floor_.shadowCalls, 0);
}

TEST_F(ShadowSceneTest, ACameraInsideTheShadowSeesItThroughDepthFailCounting) {
  AddLightAt({0, 0, 10});
  DrawFrame();
  EXPECT_TRUE(box_.lastDepthPass);

  // Crouching under the box, inside its shadow: its volume reaches the near plane, where depth-pass
  // counting would turn the shadow inside out.
  LookFrom({0, -0.5f, 0.5f}, {0, 5, 0});
  scene_.lighting = false;
  DrawFrame();
  const CVector3D inShadow(0, 1.3f, 0), inLight(0, 5, 0);
  const auto ambientShadow = PixelAt(inShadow);
  const auto ambientLight = PixelAt(inLight);
  scene_.lighting = true;
  DrawFrame();
  SaveScreenshot("scene_shadow_depth_fail");
  EXPECT_FALSE(box_.lastDepthPass);
  EXPECT_TRUE(Near(PixelAt(inShadow), ambientShadow));
  EXPECT_GT(Brightness(PixelAt(inLight)), Brightness(ambientLight) + 100);
}

TEST_F(ShadowSceneTest, CameraInsideASpotConeStillSeesTheLitFloor) {
  UseSpot({0, 0, 12}, 40, 50);
  scene_.Unregister(&box_);
  // Just under the light, inside the cone, looking down and ahead.
  LookFrom({0, -1, 10}, {0, 6, 0});
  const auto [ambient, lit] = AmbientThenLit({0, 6, 0}, "scene_spot_inside_cone");
  EXPECT_GT(lit, ambient + 150);
}

TEST_F(ShadowSceneTest, ASpotSeenFromOutsideIsClippedToItsRectangleAndStillLit) {
  UseSpot({0, 0, 8}, 20, 20);
  // Inside the cone, clear of the box's shadow (radius 1.6 on the floor; the cone's is 2.9).
  const auto [ambient, lit] = AmbientThenLit({0, -2.3f, 0}, "scene_spot_outside");
  EXPECT_GT(lit, ambient + 150);
  // Far outside the cone the floor keeps the ambient light only.
  const auto [ambientFar, litFar] = AmbientThenLit({8, -8, 0}, "scene_spot_outside");
  EXPECT_NEAR(litFar, ambientFar, 3);
}

class BillboardPixelTest : public SceneGlTest {};

TEST_F(BillboardPixelTest, OverlappingTransparentBillboardsBlendFarToNear) {
  LookFrom({0, -10, 0}, {0, 0, 0});
  CBillboard nearOne, farOne;
  for (CBillboard* b : {&nearOne, &farOne}) {
    b->lit = false;
    b->halfWidth = b->halfHeight = 1;
    b->angle = 0;
  }
  nearOne.position = {0, -2, 0};
  nearOne.emission = {0, 0, 1, 1};
  nearOne.diffuse = {0, 0, 0, 0.5f};
  farOne.position = {0, 2, 0};
  farOne.emission = {1, 0, 0, 1};
  farOne.diffuse = {0, 0, 0, 0.5f};
  // Listed near first: the scene must still draw the far one first.
  scene_.AddBillboard(&nearOne);
  scene_.AddBillboard(&farOne);
  DrawFrame();
  SaveScreenshot("scene_billboards");
  // Far red at half over black gives 127; the near blue at half over that halves the red again.
  const auto centre = Pixel(width_ / 2, height_ / 2);
  EXPECT_NEAR(centre[0], 64, 2);
  EXPECT_NEAR(centre[1], 0, 1);
  EXPECT_NEAR(centre[2], 127, 2);
}

}  // namespace
