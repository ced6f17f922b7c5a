// The highlight map: the bright spot a shiny, sphere-mapped surface at a point shows of this light, drawn
// into a texture through the frame-buffer helper.
#include <GL/gl.h>

#include <cmath>

#include "platform/screen_fx.h"
#include "platform/texture.h"
#include "render/light.h"

void CLight::RenderHighlightMap(const float modelview[16], const CVector3D& point, CTexture* texture) const {
  if (texture == nullptr) return;
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  CScreenFX& fx = ScreenFX();
  fx.SetPreserveScreen(true);
  fx.SetDrawTargetFirst(true);
  glEnable(GL_TEXTURE_2D);
  fx.BeginRenderToTexture(texture);

  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Eye-space view direction to the point and direction from the point to the light, reflected into the
  // sphere-map coordinates of the highlight's centre.
  CVector3D v = TransformPoint(modelview, point);
  CVector3D d = TransformPoint(modelview, position) - v;
  v.Normalize();
  d.Normalize();
  const CVector3D r = v - d * (2 * v.Dot(d));
  const float m = 2 * std::sqrt(r.x * r.x + r.y * r.y + (r.z + 1) * (r.z + 1));
  const float s = r.x / m + 0.5f;
  const float t = 1 - (r.y / m + 0.5f);
  const float width = static_cast<float>(texture->GetWidth());
  const float height = static_cast<float>(texture->GetHeight());
  const float cx = s * width, cy = t * height;

  glColor4f(0, 0, 0, 1);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(width, 0);
  glVertex2f(width, height);
  glVertex2f(0, height);
  glEnd();

  for (int i = 1; i <= 3; ++i) {
    const float radius = width * 0.3f / static_cast<float>(i);
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(highlight.r, highlight.g, highlight.b, 0.333f * static_cast<float>(i));
    glVertex2f(cx, cy);
    glColor4f(highlight.r, highlight.g, highlight.b, 0);
    for (int k = 0; k <= 16; ++k) {
      const float a = static_cast<float>(k) * 6.283184f / 16;
      glVertex2f(cx + radius * std::sin(a), cy + radius * std::cos(a));
    }
    glEnd();
  }

  fx.EndRenderToTexture();
  glPopAttrib();
}
