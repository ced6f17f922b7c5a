#pragma once
// The pass record the scene hands to every renderable's and billboard's Draw: which pass runs (additive
// light pass or not), how the object's colours are scaled or overridden, and which textures replace the
// object's own. The scene fills one per frame and changes it between passes; other callers (the outline
// highlight, GUI views) fill their own.
#include "gui/color.h"

class CTexture;

// glColorMaterial(face, slot), then the colour into that slot. Mesa copies a new current colour into the
// colour-material slot only when it next flushes, and a later glColorMaterial would flush it into the
// next slot instead; reading the current colour back flushes it into this one now. Every colour-material
// setting of the renderer goes through here.
void SetColourMaterial(unsigned face, unsigned slot, float r, float g, float b, float a);

class CDrawParams {
 public:
  // The defaults; the view matrix is zero.
  CDrawParams() = default;

  // glBlendFunc(SRC_ALPHA, ONE) for an additive pass or object, else (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
  void ApplyBlend(bool additiveObject = false) const;
  // Texturing for an object's own texture: on with the override texture or the object's (texture 0 for
  // none) when textured or overridden, else off.
  void SetTexture(CTexture* own) const;
  // The colour-material colours of an object on the given face (GL_FRONT, GL_FRONT_AND_BACK). A negative
  // scale leaves that colour alone; an override replaces colour x scale. Ambient and emission get alpha 1;
  // the diffuse alpha is the colour's alpha times the alpha scale. In the highlight pass the diffuse slot
  // takes the specular colour, scale and override.
  void ApplyAmbient(unsigned face, const CColorRGBA& own) const;
  void ApplyEmission(unsigned face, const CColorRGBA& own) const;
  void ApplyDiffuse(unsigned face, const CColorRGBA& own, bool highlightPass = false) const;

  bool additive = false;
  bool textured = true;
  float ambientScale = 1.0f;
  float diffuseScale = 1.0f;
  float specularScale = 1.0f;
  float emissionScale = 1.0f;
  float alphaScale = 1.0f;
  bool overrideAmbient = false;
  bool overrideDiffuse = false;
  bool overrideSpecular = false;
  bool overrideEmission = false;
  CColorRGBA overrideAmbientColour;
  CColorRGBA overrideDiffuseColour;
  CColorRGBA overrideSpecularColour;
  CColorRGBA overrideEmissionColour;
  CTexture* overrideTexture = nullptr;
  // The highlight map of the light of this pass (a sphere-mapped pass for shiny materials).
  CTexture* highlightTexture = nullptr;
  // The camera matrix (column order), for camera-facing geometry.
  float viewMatrix[16] = {};
};
