#pragma once
// A window with a scene and the game's camera, set up as the world does it before each scene draw.
#include <GL/gl.h>

#include "render/scene.h"
#include "tests/render/scene_camera.h"
#include "tests/support/sized_gl_window.h"

class SceneGlTest : public SizedGlWindow {
 protected:
  SceneGlTest(int width = 400, int height = 300) : SizedGlWindow(width, height) {}

  // The camera's projection and modelview, as the world loads them, and the scene's two matrices.
  void LookFrom(const CVector3D& eye, const CVector3D& target, const CVector3D& up = {0, 0, 1}, double fov = 45) {
    SetSceneCamera(scene_, eye, target, up, fov, projection_);
  }

  // Where a world point lands in the window (pixels from the bottom-left).
  void ToScreen(const CVector3D& p, int* x, int* y) const {
    float eye[4], clip[4];
    const float* v = scene_.viewMatrix;
    for (int r = 0; r < 4; ++r) eye[r] = v[r] * p.x + v[r + 4] * p.y + v[r + 8] * p.z + v[r + 12];
    for (int r = 0; r < 4; ++r)
      clip[r] = projection_[r] * eye[0] + projection_[r + 4] * eye[1] + projection_[r + 8] * eye[2] +
                projection_[r + 12] * eye[3];
    *x = static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(width_));
    *y = static_cast<int>((clip[1] / clip[3] + 1) * 0.5f * static_cast<float>(height_));
  }

  std::array<int, 4> PixelAt(const CVector3D& p) const {
    int x = 0, y = 0;
    ToScreen(p, &x, &y);
    return Pixel(x, y);
  }

  // A frame as the game draws one.
  void DrawFrame() {
    DrawSceneFrame(scene_, projection_);
    glFinish();
  }

  CScene scene_;
  float projection_[16] = {};
};
