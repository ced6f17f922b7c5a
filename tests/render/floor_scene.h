#pragma once
// A grey floor (top at z = 0) seen from the south and above, with one point light to place: the stage of
// the shadow tests, where something hovers at (0, 0, 2) and the light stands at (5, 0, 10).
#include "render/light.h"
#include "tests/render/box_renderable.h"
#include "tests/render/scene_fixture.h"

class FloorSceneTest : public SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    if (HasFatalFailure()) return;
    // The floor is drawn finely (spot cones show on it) and, like ground, throws no shadow.
    floor_.subdivisions = 40;
    floor_.castsShadows = false;
    scene_.AddRenderable(&floor_);
    scene_.GetLightManager().SetAmbient({0.2f, 0.2f, 0.2f, 1}, 0);
    LookFrom({0, -20, 15}, {0, 0, 0});
  }

  // The light, as a point light at the given place.
  void AddLightAt(const CVector3D& position) {
    light_.position = position;
    scene_.GetLightManager().AddLight(&light_);
  }

  // Floor points: in the shadow of something at (0, 0, 2) from a light at (5, 0, 10), and in the open.
  static inline const CVector3D kInShadow{-2.5f, 0, 0};
  static inline const CVector3D kInLight{4, -3, 0};

  CBoxRenderable floor_{{0, 0, -0.5f}, {10, 10, 0.5f}, {0.8f, 0.8f, 0.8f, 1}};
  CLight light_;
};
