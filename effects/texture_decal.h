#pragma once
// A textured rectangle painted into the ground: scorch marks, goo, ink leaks and script-placed decals.
// A colour pass tints the ground with the texture; an optional alpha pass adds shine under the mark
// (positive amount) or takes it away (negative), since the tiles' alpha is the ground's shine mask.
//
// Scripts place one with decal_texture_make; explosions, the pinball control and characters fill the
// fields themselves and hand the decal to the terrain (CTerrainMaps::AddMark), which owns it from then on.
#include <string>

#include "effects/decal.h"
#include "gui/color.h"

class CTexture;

class CTextureDecal : public CDecal {
 public:
  // The four corners rotated by the angle, their bounds moved to the centre.
  void GetExtent(float min[2], float max[2]) override;
  // Nothing without a texture.
  void Draw() override;

  CTexture* texture = nullptr;       // shared through the texture manager, not owned
  CTexture* alphaTexture = nullptr;  // null: the colour texture serves the alpha pass
  float x = 0, y = 0;
  float width = 0, height = 0;
  float angle = 0;  // radians about the vertical axis
  CColorRGBA colour{1, 1, 1, 1};
  bool additive = false;
  float alphaAmount = 0;  // 0: no alpha pass
};

// The texture path_texture + name through the texture manager; null when the name is not a plain relative
// name, path_texture is not set or the texture does not load.
CTexture* GetDecalTexture(const std::string& name);
