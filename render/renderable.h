#pragma once
// What a scene holds. A CRenderable is lit, shadowed and culled by the scene (models, the terrain's ground
// and water, characters, items, obstacles, level objects); it supplies its own drawing, stroke outlines,
// shadow volume, world matrix, local box and segment test, while the base caches the world matrix, its
// inverse and the world box behind dirty flags. A CSceneDrawable is drawn after every scene pass (screen
// effects, the outline highlight, overlays).
//
// Caches go stale through their flags only: a renderable that moves calls MarkMoved, one whose geometry
// changes calls MarkReshaped. Members leave their scene by themselves when destroyed.
#include <cstdint>

#include "platform/ref_registry.h"
#include "platform/vector3d.h"

class CDrawParams;
class CScene;
class CSceneRenderables;
class CSceneDrawables;

class CRenderable : public CRefRegistrant<CSceneRenderables> {
 public:
  CRenderable() = default;
  CRenderable(const CRenderable&) = delete;
  CRenderable& operator=(const CRenderable&) = delete;
  ~CRenderable() override = default;

  // Draws in object coordinates (the caller has multiplied the world matrix on) and sets the render
  // countdown to 2.
  virtual void Draw(CDrawParams& params) = 0;
  // Brush-stroke outlines as seen from the eye, given in object space.
  virtual void DrawStrokes(CVector3D eye) = 0;
  // The shadow volume for a light given in object space, counted into the stencil buffer: with
  // depthPassAllowed front faces +1 and back faces -1 where they pass the depth test, no caps; without it
  // back faces +1 and front faces -1 where they fail it, caps included. Afterwards 0 means lit.
  virtual void DrawShadowVolume(CVector3D light, bool depthPassAllowed) = 0;
  // The current world matrix (column order): the scratch array filled, or a matrix of the object's own.
  virtual const float* CalcMatrix(float scratch[16]) = 0;
  virtual void GetLocalBounds(CVector3D& min, CVector3D& max) = 0;
  // Whether the segment a-b, in object space, meets the object's geometry.
  virtual bool IntersectsSegment(const CVector3D& a, const CVector3D& b) = 0;
  // A world box around the part of the drawn surface standing over the x-y rectangle of the given world
  // box, for a large object much tighter than its world box (the ground over a few cells); false when the
  // object has none to offer, and its world box stands for it. The scene bounds shadows by it.
  virtual bool GetSurfaceBoxOver(const CVector3D& min, const CVector3D& max, CVector3D* surfaceMin,
                                 CVector3D* surfaceMax) {
    return false;
  }

  // The object drawn, or its strokes drawn as seen from an eye given in world space, with the world matrix
  // multiplied onto the modelview around the call.
  void DrawInWorld(CDrawParams& params);
  void DrawStrokesInWorld(const CVector3D& worldEye);

  // The local box asked of GetLocalBounds when localBoxDirty, which is then cleared.
  void RefreshLocalBox();
  // Recomputes the world box around the transformed local box; the caller clears worldBoxDirty.
  void UpdateWorldBox();
  // The world box corners, refreshed first when dirty.
  CVector3D& GetWorldMin();
  CVector3D& GetWorldMax();
  // The world matrix and its inverse, refreshed first when dirty.
  float* GetMatrix();
  float* GetInverseMatrix();

  void MarkMoved() { matrixDirty = inverseDirty = worldBoxDirty = true; }
  void MarkReshaped() { localBoxDirty = worldBoxDirty = true; }

  CScene* GetScene() const;
  int GetSceneIndex() const { return GetIndex(); }

  bool castsShadows = true;
  // true: lit per light after the depth and ambient pass. false: drawn after the light passes, back to
  // front, with the ambient light only (water), and never a shadow caster while in view.
  bool lit = true;
  // 2 after each draw; every scene update lowers it while it is 0 or more, so it rests at -1.
  std::int32_t renderCountdown = 2;
  CVector3D localMin, localMax;
  bool localBoxDirty = true;
  CVector3D worldMin, worldMax;
  bool worldBoxDirty = true;
  float worldMatrix[16] = {};
  float inverseMatrix[16] = {};
  bool matrixDirty = true;
  bool inverseDirty = true;

 private:
  void RefreshMatrix();
  void RefreshWorldBox();
};

class CSceneDrawable : public CRefRegistrant<CSceneDrawables> {
 public:
  CSceneDrawable() = default;
  CSceneDrawable(const CSceneDrawable&) = delete;
  CSceneDrawable& operator=(const CSceneDrawable&) = delete;
  ~CSceneDrawable() override = default;

  // Runs after all scene passes, with depth testing off, inside a pushed modelview matrix.
  virtual void Draw() = 0;

  CScene* GetScene() const;
  int GetSceneIndex() const { return GetIndex(); }
};
