#pragma once
// The game window of a chosen size for tests and benches that draw, with what the game sets up for every
// new window: its textures made again in the new context, the camera's screen size, the fixed GL state
// (source-alpha blending, back faces culled, depth function LEQUAL) and one-sided lighting with a local
// viewer.
#include <GL/gl.h>

#include <string>

#include "platform/camera.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"

// False (with the reason) when no window can be made, as without a display.
inline bool OpenTestWindow(int width, int height, std::string* error) {
  glwin::CreateRequest request;
  request.width = width;
  request.height = height;
  if (!glwin::Create(request)) {
    *error = "no GL window: " + glwin::LastError();
    return false;
  }
  int w = 0, h = 0;
  glwin::ClientSize(&w, &h);
  if (w != width || h != height) {
    *error = "the window came out " + std::to_string(w) + " x " + std::to_string(h);
    glwin::Destroy();
    return false;
  }
  CTextureManager::RecreateAll();
  CCamera3D::Init();
  CCamera3D::SetScreenSize(width, height);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}
