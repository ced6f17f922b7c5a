#pragma once
// A ground mark: a one-shot picture painted into the ground's tile textures. Whoever makes one hands it to
// the terrain of the current world (CTerrainMaps::AddMark), which owns it from then on; at the terrain's
// next update the mark is drawn into every tile texture its extent overlaps and deleted, so nothing of it
// is left but the painted ground. Marks are never drawn by the scene, updated or saved.
class CDecal {
 public:
  CDecal() = default;
  CDecal(const CDecal&) = delete;
  CDecal& operator=(const CDecal&) = delete;
  virtual ~CDecal() = default;

  // The rectangle of the ground plane (world units) that the mark may touch.
  virtual void GetExtent(float min[2], float max[2]) = 0;
  // Draws the mark in world units on the ground plane (z = 0), under the tile bake's transform.
  virtual void Draw() = 0;
};

// The square or rectangle that ground marks and terrain splats paint: half-width hw and half-height hh
// about the origin at z = 0, texture (0, 0) at (-hw, hh) and (1, 1) at (hw, -hh), as one GL quad.
void DrawGroundQuad(float hw, float hh);
