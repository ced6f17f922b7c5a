/*
 * Builds the game's view from a base point or followed object, the tilt and field of view held as
 * script globals, and a running shake. SetupView computes it, loads it into GL and keeps the eye,
 * axes, field of view and matrices it used. The pixel-to-world queries work from those kept
 * values, so they answer for the last view even if the globals or the base point have changed
 * since. The screen-box query builds a separate, unshaken view with the same tilt helper and needs
 * no earlier SetupView. A shake ends only if UpdateShake is called as time passes.
 */
#include "world/camera_controller.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "collision/world_object.h"
#include "jas/globals.h"
#include "platform/audio_system.h"
#include "platform/camera.h"
#include "render/convex_hull.h"
#include "render/random.h"

namespace {

constexpr double kDegreesToRadians = 0.017453289;
constexpr double kRadiansToDegrees = 57.29579;

// An offset of up to half the magnitude either way, from one draw of the game's generator.
float ShakeOffset(float magnitude) {
  // A remainder of 0 gives +0.5 of the magnitude, 500 gives none and 1000 gives -0.5; with
  // magnitude 2 a remainder of 250 moves by +0.5.
  return (0.5f - static_cast<float>(GameRandom::Draw() % 1001) * 0.001f) * magnitude;
}

using Vec3 = std::array<double, 3>;

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Unit(const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector comes back as it is, since dividing by its length would fill it with NaN.
  if (length == 0) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

// The followed object's place: the centre of its circle or polygon and its shape's base height.
CVector3D FollowedPoint(CCameraFollowTarget* target) {
  CWorldObject* object = target->GetFollowedObject();
  if (object == nullptr) return CVector3D();
  return CVector3D(object->GetX(), object->GetY(), object->GetZ());
}

// The eye of a tilted view that shows a stretch of ground h units long centred on the base point
// (x, y, z), and its forward, up and far plane.
struct TiltedView {
  Vec3 eye, forward, up;
  double far = 500.0;
};

TiltedView TiltedViewFrom(double x, double y, double z, double h, double fov, double tilt) {
  TiltedView view;
  const double z0 = z;
  // Half the stretch, seen under half the field of view, sets the distance, plus one unit: h = 20
  // and 90 degrees put the eye 11 above the base.
  z = z + 1.0 + (h / 2) / std::tan(fov / 2);
  const double d = z - z0;
  // Tilt 0 looks straight down with -y as up; tilt 90 looks along -y with +z as up. The two stay
  // perpendicular unit vectors at any tilt.
  view.forward = {0, -std::sin(tilt), -std::cos(tilt)};
  view.up = {0, -std::cos(tilt), std::sin(tilt)};
  // Puts the base point in the middle of the visible stretch of ground.
  y = y + d * (std::tan(tilt - fov / 2) + std::tan(tilt + fov / 2)) / 2;
  // The ray at the top of the screen meets z = 0 after z / cos(tilt + fov / 2); its part along
  // forward is the depth needed. Tilt 30 with a 60 degree view gives about 1.73 times the eye's
  // height.
  view.far = std::cos(fov / 2) * z / std::cos(tilt + fov / 2);
  view.eye = {x, y, z};
  return view;
}

// The view's side and up axes as gluLookAt makes them from forward and up.
void ViewAxes(const Vec3& forward, const Vec3& up, Vec3& f, Vec3& s, Vec3& u) {
  // The side axis needs f first, and u needs both. Looking straight down, forward (0, 0, -1) and
  // up (0, -1, 0) give the side (-1, 0, 0).
  f = Unit(forward);
  s = Unit(Cross(f, up));
  u = Cross(s, f);
}

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void CCameraController::SetupView() {
  const double fov = JasGlobalStore.GetNumber("cam_fov") * kDegreesToRadians;
  const double tilt = JasGlobalStore.GetNumber("cam_tilt") * kDegreesToRadians;
  double x = basePoint.x, y = basePoint.y, z = basePoint.z;
  double far = 500.0;

  // Must come before GetMember(0) below, which would otherwise be asked of an empty registry.
  if (mode == kFollow && GetSize() == 0) mode = kFixedBase;
  if (mode == kFixedBase || mode == kFollow) {
    if (mode == kFollow) {
      const CVector3D followed = FollowedPoint(GetMember(0));
      x = followed.x;
      y = followed.y;
      z = followed.z;
    }
    const double h = mode == kFixedBase ? viewHeight : JasGlobalStore.GetNumber("cam_play_screen_height");
    const TiltedView view = TiltedViewFrom(x, y, z, h, fov, tilt);
    forward.Set(static_cast<float>(view.forward[0]), static_cast<float>(view.forward[1]),
                static_cast<float>(view.forward[2]));
    up.Set(static_cast<float>(view.up[0]), static_cast<float>(view.up[1]), static_cast<float>(view.up[2]));
    x = view.eye[0];
    y = view.eye[1];
    z = view.eye[2];
    far = view.far;
  }
  // Only the eye moves, so the picture slides without turning, and basePoint keeps no trace of the
  // shake.
  if (shakeTime > 0) {
    x += ShakeOffset(shakeMagnitude);
    y += ShakeOffset(shakeMagnitude);
  }
  eye.Set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  farPlane = static_cast<float>(far);
  fieldOfView = fov;

  std::unique_ptr<CCameraView> view(CCamera3D::CreateView());
  if (view != nullptr) {
    const float vectors[3][3] = {{eye.x, eye.y, eye.z}, {up.x, up.y, up.z}, {forward.x, forward.y, forward.z}};
    for (int i = 0; i < 3; ++i) {
      view->eye[i] = vectors[0][i];
      view->up[i] = vectors[1][i];
      view->target[i] = vectors[2][i];
    }
    // The target fields hold the forward direction here, not a place to look at.
    view->targetIsPoint = false;
    view->fov = fov * kRadiansToDegrees;
    view->nearClip = 1.0;
    view->farClip = far;
    view->Apply();
  }
  // Read back after Apply, or they would still be the matrices of the previous view.
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  MultiplyMatrices(projection, modelview, combined);

  if (audio != nullptr) audio->SetListener(eye, forward, up, CVector3D());
}

bool CCameraController::ExactRay(double x, double y, double ray[3]) const {
  // The view of gluLookAt: f forward, s to the side, u up; gluPerspective's mirrored aspect turns the
  // screen's x against s.
  Vec3 f, s, u;
  ViewAxes({forward.x, forward.y, forward.z}, {up.x, up.y, up.z}, f, s, u);
  const double width = CCamera3D::GetScreenWidth(), height = CCamera3D::GetScreenHeight();
  const double halfHeight = std::tan(fieldOfView / 2);
  // Pixel columns 0 to width become -1 to 1 before scaling: on a screen 800 wide, 0 gives -1 and
  // 400 gives 0. Rows below run the other way because y counts downwards.
  const double across = (2 * x / width - 1) * CCamera3D::PerspectiveAspect(-1) * halfHeight;
  const double upward = (1 - 2 * y / height) * halfHeight;
  for (int i = 0; i < 3; ++i) ray[i] = f[i] + s[i] * across + u[i] * upward;
  // A zero screen width or height turns the ray infinite or NaN, which these tests also refuse.
  return fieldOfView > 0 && std::isfinite(ray[0]) && std::isfinite(ray[1]) && std::isfinite(ray[2]);
}

bool CCameraController::ScreenRay(double x, double y, CVector3D& origin, CVector3D& direction) const {
  double ray[3];
  if (!ExactRay(x, y, ray)) return false;
  origin = eye;
  direction.Set(static_cast<float>(ray[0]), static_cast<float>(ray[1]), static_cast<float>(ray[2]));
  return true;
}

// Solves eye.z + along * ray.z = z for along: an eye at height 21, a plane at 1 and a ray z of -1
// give 20, so x and y move by 20 times the ray's parts.
CVector3D& CCameraController::ScreenToPlane(CVector3D& out, int x, int y, float z) const {
  double ray[3];
  const bool viewed = ExactRay(x, y, ray);
  // parallel: the far end
  const double along = ray[2] != 0 ? (static_cast<double>(z) - eye.z) / ray[2] : farPlane;
  if (!viewed || !std::isfinite(along)) {
    // No view yet.
    out.x = basePoint.x;
    out.y = basePoint.y;
    return out;
  }
  out.x = static_cast<float>(eye.x + along * ray[0]);
  out.y = static_cast<float>(eye.y + along * ray[1]);
  return out;
}

bool CCameraController::ScreenBoxFrom(const CVector3D& base, const CVector3D& min, const CVector3D& max,
                                      float box[4]) const {
  const double fov = JasGlobalStore.GetNumber("cam_fov") * kDegreesToRadians;
  const double tilt = JasGlobalStore.GetNumber("cam_tilt") * kDegreesToRadians;
  const TiltedView view = TiltedViewFrom(base.x, base.y, base.z, viewHeight, fov, tilt);
  Vec3 f, s, u;
  ViewAxes(view.forward, view.up, f, s, u);
  const double halfHeight = std::tan(fov / 2);
  // Written as a negation so that NaN is refused along with zero, which is divided by below.
  if (!(halfHeight > 0)) return false;
  const double width = CCamera3D::GetScreenWidth(), height = CCamera3D::GetScreenHeight();
  const double halfWidth = CCamera3D::PerspectiveAspect(-1) * halfHeight;
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of the corner number choose min or max on each axis: corner 5 takes max.x, min.y
    // and max.z.
    const Vec3 v = {((corner & 1) ? max.x : min.x) - view.eye[0], ((corner & 2) ? max.y : min.y) - view.eye[1],
                    ((corner & 4) ? max.z : min.z) - view.eye[2]};
    const double depth = Dot(v, f);
    // Earlier corners may already have been written to the box, so its contents mean nothing after
    // false.
    if (!(depth > 0)) return false;
    const float x = static_cast<float>((Dot(v, s) / depth / halfWidth + 1) * width / 2);
    const float y = static_cast<float>((1 - Dot(v, u) / depth / halfHeight) * height / 2);
    // Starting from the first corner keeps pixel (0, 0) from being drawn into the box.
    if (corner == 0) {
      box[0] = box[2] = x;
      box[1] = box[3] = y;
    }
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  return true;
}

void CCameraController::BuildViewHull(CConvexHull& hull) const { hull.SetFrustum(combined); }

void CCameraController::UpdateShake(float dt) {
  // The last step may pass zero: 0.01 less 0.016 leaves -0.006, which reads as no shake.
  if (shakeTime > 0) shakeTime -= dt;
}
