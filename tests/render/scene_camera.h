#pragma once
// The camera as the world hands it to the scene before each draw, and one frame as the game draws it.
#include <GL/gl.h>

#include <algorithm>

#include "platform/camera.h"
#include "render/scene.h"

// Loads the game's perspective view and gives the scene its view matrix and the inverse; `projection`
// receives the camera's projection (with its far plane).
inline void SetSceneCamera(CScene& scene, const CVector3D& eye, const CVector3D& target, const CVector3D& up,
                           double fov, float projection[16]) {
  CCameraView view;
  const float vectors[3][3] = {{eye.x, eye.y, eye.z}, {up.x, up.y, up.z}, {target.x, target.y, target.z}};
  std::copy(vectors[0], vectors[0] + 3, view.eye);
  std::copy(vectors[1], vectors[1] + 3, view.up);
  std::copy(vectors[2], vectors[2] + 3, view.target);
  view.targetIsPoint = true;
  view.fov = fov;
  view.Apply();
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, scene.viewMatrix);
  std::copy(scene.viewMatrix, scene.viewMatrix + 16, scene.cameraMatrix);
  InvertMatrix(scene.cameraMatrix);
}

// Clear, the camera's matrices, the scene.
inline void DrawSceneFrame(CScene& scene, const float projection[16]) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(scene.viewMatrix);
  scene.Draw();
}
