/*
 * Measures and paints a rotated ground rectangle. GetExtent and Draw use the same half sizes,
 * angle and centre, so the bounds match what is painted. Draw writes colour and alpha in separate
 * passes, each masked off from the other's channels.
 */
#include "effects/texture_decal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "jas/globals.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "render/vector2d.h"

void CTextureDecal::GetExtent(float min[2], float max[2]) {
  const float hw = width / 2, hh = height / 2;
  CVector2D corners[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
  // The corners turn about the origin and the centre is added last: 4 by 2 at a quarter turn spans
  // -1 to 1 in x and -2 to 2 in y.
  for (CVector2D& c : corners) c.Rotate(angle);
  min[0] = max[0] = corners[0].x;
  min[1] = max[1] = corners[0].y;
  for (const CVector2D& c : corners) {
    min[0] = std::min(min[0], c.x);
    min[1] = std::min(min[1], c.y);
    max[0] = std::max(max[0], c.x);
    max[1] = std::max(max[1], c.y);
  }
  min[0] += x;
  max[0] += x;
  min[1] += y;
  max[1] += y;
}

void CTextureDecal::Draw() {
  if (texture == nullptr && alphaTexture == nullptr) return;
  glPushMatrix();
  glTranslatef(x, y, 0);
  glRotatef(angle * 57.29579f, 0, 0, 1);
  const float hw = width * 0.5f, hh = height * 0.5f;
  if (texture != nullptr) {
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    BindTexture(texture);
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    DrawGroundQuad(hw, hh);
  }
  if (alphaAmount != 0) {
    // A negative amount scales the stored alpha down, a positive one adds to it. At full source
    // opacity, -0.5 turns 0.8 into 0.4, while 0.5 would give 1.3, which is clamped to 1.
    if (alphaAmount < 0)
      glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    else
      glBlendFunc(GL_ONE, GL_ONE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    BindTexture(alphaTexture != nullptr ? alphaTexture : texture);
    glColor4f(0, 0, 0, std::fabs(alphaAmount) * colour.a);
    DrawGroundQuad(hw, hh);
  }
  // Without this reset, later drawing would inherit the alpha-only mask and write no colour.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPopMatrix();
}

CTexture* GetDecalTexture(const std::string& name) {
  if (!IsPlainRelativeName(name)) return nullptr;
  const std::string* folder = JasGlobalStore.GetString("path_texture");
  return folder != nullptr ? GetTexture((*folder + name).c_str()) : nullptr;
}
