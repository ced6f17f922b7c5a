#pragma once
// The terrain's three members of the world's scene: the ground and the water as renderables (neither
// casts a shadow; the water takes no light of its own, so the scene draws it in its base pass), and the
// heat shimmer as a drawable that runs after the scene's passes. Each hands its drawing to its terrain.
#include "render/renderable.h"

class CTerrainMaps;

// What the ground and the water share: the terrain's own coordinates (the identity matrix), the box of the
// whole grid 20 world units high, no shadow volume and no segment hits.
class CTerrainSurface : public CRenderable {
 public:
  explicit CTerrainSurface(CTerrainMaps* terrain);

  void DrawShadowVolume(CVector3D light, bool depthPassAllowed) override {}
  const float* CalcMatrix(float scratch[16]) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return false; }

 protected:
  CTerrainMaps* terrain_;
};

class CTerrainGround : public CTerrainSurface {
 public:
  explicit CTerrainGround(CTerrainMaps* terrain) : CTerrainSurface(terrain) {}
  void Draw(CDrawParams& params) override;
  void DrawStrokes(CVector3D eye) override;
  // The grid's box widened to the tiles' squares where they overhang it.
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;
  // From the lowest to the highest grid vertex under the rectangle widened by one step of the tiles'
  // meshes: every triangle drawn over the rectangle lies between those heights.
  bool GetSurfaceBoxOver(const CVector3D& min, const CVector3D& max, CVector3D* surfaceMin,
                         CVector3D* surfaceMax) override;
};

class CTerrainWater : public CTerrainSurface {
 public:
  explicit CTerrainWater(CTerrainMaps* terrain);
  void Draw(CDrawParams& params) override;
  void DrawStrokes(CVector3D eye) override {}
};

class CTerrainHeat : public CSceneDrawable {
 public:
  explicit CTerrainHeat(CTerrainMaps* terrain) : terrain_(terrain) {}
  void Draw() override;

 private:
  CTerrainMaps* terrain_;
};
