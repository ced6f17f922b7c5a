#pragma once
// Where one light's pass can change the picture at all. A light adds less than one step of 255 to any
// channel beyond its reach; a receiver beyond it gets nothing from the light. A caster's shadow matters only
// where it falls on a receiver, so its volume needs counting only inside the screen rectangle of the part
// of it that lies in the receivers' box. The scene limits the stencil and lit work of each light to these
// rectangles: the pixels outside them come out the same without that work.
#include "platform/vector3d.h"

class CLight;

// Pixels [x0, x1) x [y0, y1) from the bottom-left of the window.
struct CScreenRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  static CScreenRect Whole(int width, int height) { return {0, 0, width, height}; }
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  // The smallest rectangle holding both; an empty one adds nothing.
  void Unite(const CScreenRect& other);
  void Intersect(const CScreenRect& other);
};

// The distance from the light beyond which it adds less than one step of 255 to any channel of a lit
// surface (diffuse and ambient colours at full strength, attenuation only); infinity when it never falls
// that low, 0 when it never rises above it.
float LightReach(const CLight& light);

// Squared distance from a point to an axis-aligned box (0 inside it).
float BoxDistanceSquared(const CVector3D& p, const CVector3D& boxMin, const CVector3D& boxMax);

// The pixels a world box can cover under the combined projection x view matrix, one pixel wider on every
// side against rounding, clipped to the window; the whole window when the box reaches to or behind the
// eye plane, where its corners say nothing about the screen.
CScreenRect BoxScreenRect(const CVector3D& boxMin, const CVector3D& boxMax, const float combined[16], int width,
                          int height);

// The same for any points: the rectangle around their projections.
CScreenRect PointsScreenRect(const CVector3D* points, int count, const float combined[16], int width, int height);

// The largest t at which light + t (q - light), q in the caster box, can lie inside the bounds box
// (infinity when the caster surrounds the light on every axis); below 1 the shadow misses the bounds.
float ShadowEnd(const CVector3D& light, const CVector3D& casterMin, const CVector3D& casterMax,
                const CVector3D& boundsMin, const CVector3D& boundsMax);
// The screen rectangle around the shadow between t = 1 and tMax: the caster box's corners and their
// images at tMax (the shadow lies in the hull of those sixteen points); the whole window for no end.
CScreenRect ShadowScreenRect(const CVector3D& light, const CVector3D& casterMin, const CVector3D& casterMax,
                             float tMax, const float combined[16], int width, int height);

// A box holding the part of the shadow of a caster box, thrown by a point light, that lies inside the
// bounds box. False when the shadow cannot reach the bounds at all. The shadow is every point
// light + t (q - light) with q in the caster box and t >= 1; where all of the caster lies to one side of the
// light along an axis, the bounds end that ray within a largest t, and the shadow is held by the box of its
// corners at t = 1 and at that t.
bool ShadowPartInBox(const CVector3D& light, const CVector3D& casterMin, const CVector3D& casterMax,
                     const CVector3D& boundsMin, const CVector3D& boundsMax, CVector3D* partMin, CVector3D* partMax);
