/*
 * Keeps the screen size, window position and a matrix-save flag in one mutex-guarded state, and
 * sets OpenGL's projection and modelview matrices from it and from the views. The GL calls act on
 * the calling thread's current context, which the caller must have made; the lock covers the
 * shared state, not that context. Both projections leave modelview as the matrix mode. Saving the
 * matrices goes one level deep, tracked by the flag.
 */
#include "platform/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <mutex>

#include "platform/message_box.h"

namespace {

struct CameraState {
  // Always present, so that a read before Init or after Shutdown is still safe.
  std::recursive_mutex lock;
  bool initialised = false;
  bool pushed = false;
  int screenWidth = 800;
  int screenHeight = 600;
  int windowX = 0;
  int windowY = 0;
};

// Built on first use; the language makes that happen once even when threads race for it.
CameraState& State() {
  static CameraState state;
  return state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

}  // namespace

void CCamera3D::Init() {
  Guard g(State().lock);
  State().initialised = true;
}

void CCamera3D::Shutdown() {
  Guard g(State().lock);
  State().initialised = false;
}

bool CCamera3D::IsInitialised() {
  Guard g(State().lock);
  return State().initialised;
}

void CCamera3D::SetScreenSize(int width, int height) {
  Guard g(State().lock);
  State().screenWidth = width < 0 ? 0 : width;
  // At least 1, because GetAspect and PerspectiveAspect divide by the height.
  State().screenHeight = height < 1 ? 1 : height;
}

void CCamera3D::SetWindowPos(int x, int y) {
  Guard g(State().lock);
  State().windowX = x;
  State().windowY = y;
}

int CCamera3D::GetScreenWidth() {
  Guard g(State().lock);
  return State().screenWidth;
}

int CCamera3D::GetScreenHeight() {
  Guard g(State().lock);
  return State().screenHeight;
}

int CCamera3D::GetWindowX() {
  Guard g(State().lock);
  return State().windowX;
}

int CCamera3D::GetWindowY() {
  Guard g(State().lock);
  return State().windowY;
}

float CCamera3D::GetAspect() {
  Guard g(State().lock);
  return static_cast<float>(State().screenWidth) / static_cast<float>(State().screenHeight);
}

CCameraView* CCamera3D::CreateView() {
  if (!IsInitialised()) return nullptr;
  return new CCameraView();
}

void CCamera3D::SetOrtho2D(float scaleX, float scaleY) {
  int w, h;
  {
    // Copies both numbers under one lock, so they belong to the same resize, and releases it
    // before the GL calls.
    Guard g(State().lock);
    w = State().screenWidth;
    h = State().screenHeight;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is the larger y, so y grows downwards; 800 by 600 with both scales 0.5 spans 400 by 300
  // units.
  glOrtho(0.0, static_cast<double>(w) * scaleX, static_cast<double>(h) * scaleY, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
}

void CCamera3D::PushMatrices() {
  Guard g(State().lock);
  if (State().pushed) {
    ShowMessageBox("CCamera3D ERROR", "CCamera3D::PushMatrices() called a second time.");
    return;
  }
  // The mode is read first and put back last, since selecting each stack changes it.
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(static_cast<GLenum>(mode));
  State().pushed = true;
}

void CCamera3D::PopMatrices() {
  Guard g(State().lock);
  // Without a matching push, the pops would underflow GL's stacks or take off matrices that other
  // code saved.
  if (!State().pushed) return;
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(mode));
  State().pushed = false;
}

bool CCamera3D::IsPushed() {
  Guard g(State().lock);
  return State().pushed;
}

double CCamera3D::PerspectiveAspect(double viewAspect) {
  // A view aspect of 1.5 gives -1.5; the default -1 falls through to the screen, where 800 by 600
  // gives about -1.333.
  if (viewAspect > 0) return -viewAspect;
  Guard g(State().lock);
  return -(static_cast<double>(State().screenWidth) / static_cast<double>(State().screenHeight));
}

void CCameraView::LookAtPoint(float out[3]) const {
  // Eye (1, 2, 3) with direction (0, 0, -1) gives (1, 2, 2).
  for (int i = 0; i < 3; ++i) out[i] = targetIsPoint ? target[i] : eye[i] + target[i];
}

void CCameraView::Apply() const {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The negative aspect mirrors the image left to right, as the game's scenes expect.
  gluPerspective(fov, CCamera3D::PerspectiveAspect(aspect), nearClip, farClip);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  float at[3];
  LookAtPoint(at);
  // The look-at point must differ from the eye, and up must not be zero or parallel to the line of
  // sight; the default zeros meet neither, so set them before Apply.
  gluLookAt(eye[0], eye[1], eye[2], at[0], at[1], at[2], up[0], up[1], up[2]);
}
