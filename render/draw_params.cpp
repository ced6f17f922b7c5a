/*
 * Turns the pass record into GL blending, texture and material state just before an object is
 * drawn. The colour methods each pick the override or the object's scaled colour and send it
 * through SetColourMaterial.
 */
#include "render/draw_params.h"

#include <GL/gl.h>

#include "platform/texture.h"

void CDrawParams::ApplyBlend(bool additiveObject) const {
  glBlendFunc(GL_SRC_ALPHA, (additive || additiveObject) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void CDrawParams::SetTexture(CTexture* own) const {
  if (textured || overrideTexture != nullptr) {
    glEnable(GL_TEXTURE_2D);
    BindTexture(overrideTexture != nullptr ? overrideTexture : own);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

void SetColourMaterial(unsigned face, unsigned slot, float r, float g, float b, float a) {
  glColorMaterial(static_cast<GLenum>(face), static_cast<GLenum>(slot));
  glColor4f(r, g, b, a);
  float current[4];
  // The value read is not used; the call stays for the flush it forces.
  glGetFloatv(GL_CURRENT_COLOR, current);
}

void CDrawParams::ApplyAmbient(unsigned face, const CColorRGBA& own) const {
  // Tested before the override, so a negative scale also suppresses an override colour.
  if (ambientScale < 0) return;
  const CColorRGBA c = overrideAmbient ? overrideAmbientColour
                                       : CColorRGBA(own.r * ambientScale, own.g * ambientScale, own.b * ambientScale);
  SetColourMaterial(face, GL_AMBIENT, c.r, c.g, c.b, 1);
}

void CDrawParams::ApplyEmission(unsigned face, const CColorRGBA& own) const {
  if (emissionScale < 0) return;
  const CColorRGBA c = overrideEmission
                           ? overrideEmissionColour
                           : CColorRGBA(own.r * emissionScale, own.g * emissionScale, own.b * emissionScale);
  SetColourMaterial(face, GL_EMISSION, c.r, c.g, c.b, 1);
}

void CDrawParams::ApplyDiffuse(unsigned face, const CColorRGBA& own, bool highlightPass) const {
  const float scale = highlightPass ? specularScale : diffuseScale;
  if (scale < 0) return;
  const bool useOverride = highlightPass ? overrideSpecular : overrideDiffuse;
  const CColorRGBA c = useOverride ? (highlightPass ? overrideSpecularColour : overrideDiffuseColour)
                                   : CColorRGBA(own.r * scale, own.g * scale, own.b * scale, own.a);
  // The alpha scale applies to override colours too, while the colour scale leaves alpha alone: an
  // own alpha of 0.5 with an alpha scale of 0.5 gives 0.25 whatever the diffuse scale.
  SetColourMaterial(face, GL_DIFFUSE, c.r, c.g, c.b, c.a * alphaScale);
}
