#pragma once
// The terrain's three members of the world's scene: the ground and the water as renderables (neither
// casts a shadow; the water takes no light of its own, so the scene draws it in its base pass), and the
// heat shimmer as a drawable that runs after the scene's passes. Each hands its drawing to its terrain.
#include "render/renderable.h"

class CTerrainMaps;

class CTerrainGround : public CRenderable {
 public:
  explicit CTerrainGround(CTerrainMaps* terrain);

  void Draw(CDrawParams& params) override;
  void DrawStrokes(CVector3D eye) override;
  void DrawShadowVolume(CVector3D light, bool depthPassAllowed) override {}
  const float* CalcMatrix(float scratch[16]) override;
  // (0, 0, 0) to the far corner of the grid, 20 world units high.
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return false; }

 private:
  CTerrainMaps* terrain_;
};

class CTerrainWater : public CRenderable {
 public:
  explicit CTerrainWater(CTerrainMaps* terrain);

  void Draw(CDrawParams& params) override;
  void DrawStrokes(CVector3D eye) override {}
  void DrawShadowVolume(CVector3D light, bool depthPassAllowed) override {}
  const float* CalcMatrix(float scratch[16]) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return false; }

 private:
  CTerrainMaps* terrain_;
};

class CTerrainHeat : public CSceneDrawable {
 public:
  explicit CTerrainHeat(CTerrainMaps* terrain) : terrain_(terrain) {}
  void Draw() override;

 private:
  CTerrainMaps* terrain_;
};
