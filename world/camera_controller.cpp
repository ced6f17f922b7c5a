#include "world/camera_controller.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "collision/world_object.h"
#include "jas/globals.h"
#include "platform/audio_system.h"
#include "platform/camera.h"
#include "render/convex_hull.h"
#include "runtime/random.h"

namespace {

constexpr double kDegreesToRadians = 0.017453289;
constexpr double kRadiansToDegrees = 57.29579;

// An offset of up to half the magnitude either way, from one draw of the game's generator.
float ShakeOffset(float magnitude) {
  return (0.5f - static_cast<float>(GameRandom::Draw() % 1001) * 0.001f) * magnitude;
}

// The followed object's place: the centre of its circle or polygon and its shape's base height.
CVector3D FollowedPoint(CCameraFollowTarget* target) {
  CWorldObject* object = target->GetFollowedObject();
  if (object == nullptr) return CVector3D();
  return CVector3D(object->GetX(), object->GetY(), object->GetZ());
}

}  // namespace

void CCameraController::SetupView() {
  const double fov = JasGlobalStore.GetNumber("cam_fov") * kDegreesToRadians;
  const double tilt = JasGlobalStore.GetNumber("cam_tilt") * kDegreesToRadians;
  double x = basePoint.x, y = basePoint.y, z = basePoint.z;
  double far = 500.0;

  if (mode == kFollow && GetSize() == 0) mode = kFixedBase;
  if (mode == kFixedBase || mode == kFollow) {
    if (mode == kFollow) {
      const CVector3D followed = FollowedPoint(GetMember(0));
      x = followed.x;
      y = followed.y;
      z = followed.z;
    }
    const double z0 = z;
    const double h = mode == kFixedBase ? viewHeight : JasGlobalStore.GetNumber("cam_play_screen_height");
    z = z + 1.0 + (h / 2) / std::tan(fov / 2);
    const double d = z - z0;
    forward.Set(0, static_cast<float>(-std::sin(tilt)), static_cast<float>(-std::cos(tilt)));
    up.Set(0, static_cast<float>(-std::cos(tilt)), static_cast<float>(std::sin(tilt)));
    // Puts the base point in the middle of the visible stretch of ground.
    y = y + d * (std::tan(tilt - fov / 2) + std::tan(tilt + fov / 2)) / 2;
    far = std::cos(fov / 2) * z / std::cos(tilt + fov / 2);
  }
  if (shakeTime > 0) {
    x += ShakeOffset(shakeMagnitude);
    y += ShakeOffset(shakeMagnitude);
  }
  eye.Set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  farPlane = static_cast<float>(far);

  std::unique_ptr<CCameraView> view(CCamera3D::CreateView());
  if (view != nullptr) {
    const float vectors[3][3] = {{eye.x, eye.y, eye.z}, {up.x, up.y, up.z}, {forward.x, forward.y, forward.z}};
    for (int i = 0; i < 3; ++i) {
      view->eye[i] = vectors[0][i];
      view->up[i] = vectors[1][i];
      view->target[i] = vectors[2][i];
    }
    view->targetIsPoint = false;
    view->fov = fov * kRadiansToDegrees;
    view->nearClip = 1.0;
    view->farClip = far;
    view->Apply();
  }
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  MultiplyMatrices(projection, modelview, combined);

  if (audio != nullptr) audio->SetListener(eye, forward, up, CVector3D());
}

CVector3D& CCameraController::ScreenToGround(CVector3D& out, int x, int y) const {
  CConvexHull view;
  BuildViewHull(view);
  return ScreenToGround(out, view, x, y);
}

CVector3D& CCameraController::ScreenToGround(CVector3D& out, const CConvexHull& view, int x, int y) const {
  const std::vector<CVector3D>& v = view.Vertices();
  // Corners: 1 top, + 2 right, + 4 far.
  const CVector3D& nearTopLeft = v[1];
  const CVector3D& nearBottomLeft = v[0];
  const CVector3D& nearTopRight = v[3];
  const CVector3D& farTopLeft = v[5];
  const CVector3D& farBottomLeft = v[4];
  const CVector3D& farTopRight = v[7];
  const float fx = static_cast<float>(x) / static_cast<float>(CCamera3D::GetScreenWidth());
  const float fy = static_cast<float>(y) / static_cast<float>(CCamera3D::GetScreenHeight());
  const CVector3D nearPoint =
      nearTopLeft + (nearBottomLeft - nearTopLeft) * fy + (nearTopRight - nearTopLeft) * fx;
  const CVector3D farPoint = farTopLeft + (farBottomLeft - farTopLeft) * fy + (farTopRight - farTopLeft) * fx;
  const float t = -nearPoint.z / (farPoint.z - nearPoint.z);
  if (std::isfinite(t)) {
    out.x = nearPoint.x + t * (farPoint.x - nearPoint.x);
    out.y = nearPoint.y + t * (farPoint.y - nearPoint.y);
  } else if (std::isfinite(farPoint.x) && std::isfinite(farPoint.y)) {
    // The ray runs parallel to the ground and never meets it: the far end of the view is the best answer.
    out.x = farPoint.x;
    out.y = farPoint.y;
  } else {
    // No view yet (the matrices are still zero).
    out.x = basePoint.x;
    out.y = basePoint.y;
  }
  return out;
}

void CCameraController::BuildViewHull(CConvexHull& hull) const { hull.SetFrustum(combined); }

void CCameraController::UpdateShake(float dt) {
  if (shakeTime > 0) shakeTime -= dt;
}
