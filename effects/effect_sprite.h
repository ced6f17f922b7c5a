#pragma once
// A one-shot ground mark that swirls the ground under a circle: it captures the ground inside the
// circle's square into a texture of its own when made, and the terrain bakes a distorted copy of it
// (twisted about the centre, pushed radially, dragged by an offset) into its tiles. Push circles,
// vortices and ink painting make them.
#include "effects/decal.h"

class CTerrainMaps;
class CTexture;

class CEffectSprite : public CDecal {
 public:
  CEffectSprite() = default;
  // Releases the captured texture.
  ~CEffectSprite() override;

  // Releases an earlier capture, then draws the terrain's ground under the circle, unshaded and seen from
  // straight above, into a new square texture (32 to 512 texels by the radius). Returns this sprite.
  CEffectSprite* CaptureGround(CTerrainMaps* terrain);
  void GetExtent(float min[2], float max[2]) override;
  // The swirled disc: a polar mesh of 32 sectors by 6 rings over the captured texture.
  void Draw() override;

  // The side of the capture texture for a radius.
  static int CaptureSize(float radius);

  // The polar mesh in the disc's own units (the unit disc about the centre): 32 sectors by 6 rings,
  // indexed sector x 6 + ring, ring 0 on the rim.
  static constexpr int kSectors = 32;
  static constexpr int kRings = 6;
  struct Mesh {
    float tex[kSectors * kRings][2];
    float pos[kSectors * kRings][2];
  };
  void BuildMesh(Mesh& mesh) const;
  // The strips and the centre fan of a built mesh, over the bound texture.
  void DrawMesh(const Mesh& mesh) const;

  CTexture* texture = nullptr;  // owned: the captured ground
  float x = 0, y = 0;
  float radius = 1.0f;
  float twist = 0;   // degrees, at the innermost ring
  float radial = 0;  // fraction of the radius
  float offsetX = 0, offsetY = 0;  // fractions of the radius
};

// A swirl of the ground under the circle, captured now and handed to the terrain, which bakes it into its
// tiles at its next upkeep; nothing without a terrain, or while it holds the most marks waiting.
void LeaveGroundSwirl(CTerrainMaps* terrain, float x, float y, float radius, float twist, float radial,
                      float offsetX, float offsetY);
