#pragma once
// The game camera: it looks down on the ground plane from above and in front, tilted by cam_tilt, so that
// a stretch of ground `viewHeight` units long (top to bottom of the screen) is centred on the base point.
// It keeps the matrices of its last view, maps screen pixels back onto the ground, shakes on request and
// places the sound listener at the eye.
//
// The world owns one: the playing mode sets its base point to the player each frame, the editor to its
// scroll position, and the world's draw calls SetupView before the scene. In mode 2 the camera follows the
// first object registered with it (a character's camera-follow part).
#include "platform/ref_registry.h"
#include "platform/vector3d.h"

class CAudioSystem;
class CCameraController;
class CConvexHull;
class CWorldObject;

// The part of an object that the camera can follow (characters carry one).
class CCameraFollowTarget : public CRefRegistrant<CCameraController> {
 public:
  ~CCameraFollowTarget() override = default;
  // The object whose attached shape the camera follows; null follows the origin.
  virtual CWorldObject* GetFollowedObject() = 0;
};

class CCameraController : public CRefRegistry<CCameraFollowTarget, CCameraController> {
 public:
  enum Mode { kFixedBase = 1, kFollow = 2 };

  CCameraController() = default;

  // Computes the view from the base point (or the followed object), cam_fov, cam_tilt and the view height,
  // loads it into GL, keeps its matrices and moves the listener. The base point itself never changes.
  void SetupView();
  // The point of the ground plane z = 0 under the screen pixel (x, y), counted from the top-left corner of
  // the view; writes out.x and out.y only. A view ray parallel to the ground answers the far point.
  // The ray is traced from the eye, forward, up and field of view of the last view in double precision,
  // not read back from the single-precision matrices: a steep view has a far plane so distant that its
  // matrices no longer say where the top of the screen meets the ground.
  CVector3D& ScreenToGround(CVector3D& out, int x, int y) const { return ScreenToPlane(out, x, y, 0.0f); }
  // The same on the plane at height z. A level's ground may stand far above z = 0 (a new level's at 20
  // units): the ground about a player is met on the plane at the player's height.
  CVector3D& ScreenToPlane(CVector3D& out, int x, int y, float z) const;
  // The view ray through the screen pixel (x, y) of the last view: it leaves the eye along `direction`
  // (not of unit length; its part along the view's forward is 1). False before the first view.
  bool ScreenRay(double x, double y, CVector3D& origin, CVector3D& direction) const;
  // The screen box (left, top, right, bottom, in pixels from the top-left corner) of the world box
  // min..max in the view that SetupView would take in mode 1 from the base point `base` (no shake); false
  // when a corner of the box lies behind that eye.
  bool ScreenBoxFrom(const CVector3D& base, const CVector3D& min, const CVector3D& max, float box[4]) const;
  // The frustum of the last view.
  void BuildViewHull(CConvexHull& hull) const;
  // Counts the shake time down.
  void UpdateShake(float dt);
  void Shake(float magnitudeUnits, float seconds) {
    shakeMagnitude = magnitudeUnits;
    shakeTime = seconds;
  }

  // 1: the base point set by the owner; 2: the first registered target (1 for good once none is left);
  // other values take the base point as the eye and forward and up as they are.
  int mode = kFixedBase;
  CVector3D basePoint;
  CVector3D forward;
  CVector3D up;
  // The height of ground that fills the screen in mode 1 (mode 2 reads cam_play_screen_height).
  float viewHeight = 20;
  float projection[16] = {};
  float modelview[16] = {};
  float combined[16] = {};  // projection x modelview
  float shakeMagnitude = 0;
  float shakeTime = 0;
  CAudioSystem* audio = nullptr;

  // What the last SetupView used: the eye (shake included), the far plane and the vertical field of view
  // in radians (0: no view yet).
  CVector3D eye;
  float farPlane = 0;
  double fieldOfView = 0;

 private:
  // The direction of the view ray through the pixel, in double precision; false before the first view.
  bool ExactRay(double x, double y, double ray[3]) const;
};
