#pragma once
// A window with a scene and the game's camera, set up as the world does it before each scene draw.
#include <GL/gl.h>

#include <algorithm>

#include "platform/camera.h"
#include "render/scene.h"
#include "tests/support/sized_gl_window.h"

class SceneGlTest : public SizedGlWindow {
 protected:
  SceneGlTest(int width = 400, int height = 300) : SizedGlWindow(width, height) {}

  void SetUp() override {
    SizedGlWindow::SetUp();
    if (HasFatalFailure()) return;
    // The window start-up of the game: one-sided lighting with a local viewer.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  }

  // The camera's projection and modelview, as the world loads them, and the scene's two matrices.
  void LookFrom(const CVector3D& eye, const CVector3D& target, const CVector3D& up = {0, 0, 1}, double fov = 45) {
    CCameraView view;
    view.eye[0] = eye.x;
    view.eye[1] = eye.y;
    view.eye[2] = eye.z;
    view.up[0] = up.x;
    view.up[1] = up.y;
    view.up[2] = up.z;
    view.targetIsPoint = true;
    view.target[0] = target.x;
    view.target[1] = target.y;
    view.target[2] = target.z;
    view.fov = fov;
    view.nearClip = 1;
    view.farClip = 1000;
    view.Apply();
    glGetFloatv(GL_MODELVIEW_MATRIX, scene_.viewMatrix);
    std::copy(scene_.viewMatrix, scene_.viewMatrix + 16, scene_.cameraMatrix);
    InvertMatrix(scene_.cameraMatrix);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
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

  // A frame as the game draws one: clear, reload the camera, draw the scene.
  void DrawFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(scene_.viewMatrix);
    scene_.Draw();
    glFinish();
  }

  CScene scene_;
  float projection_[16] = {};
};
