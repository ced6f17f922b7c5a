#include "render/outline_effect.h"

#include <GL/gl.h>

#include <cmath>

#include "platform/texture.h"
#include "render/convex_hull.h"
#include "render/draw_params.h"
#include "render/random.h"

namespace {

struct GlowQuad {
  CVector3D a, b, c, d;
  CVector3D axis;  // the view direction, about which the layers turn
};

void DrawQuad(const GlowQuad& q) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(q.a.x, q.a.y, q.a.z);
  glTexCoord2f(1, 0);
  glVertex3f(q.b.x, q.b.y, q.b.z);
  glTexCoord2f(1, 1);
  glVertex3f(q.c.x, q.c.y, q.c.z);
  glTexCoord2f(0, 1);
  glVertex3f(q.d.x, q.d.y, q.d.z);
  glEnd();
}

void DrawStrokesWithTexture(CRenderable* r, const CVector3D& eye, const char* texture) {
  BindTexture(GetTexture(texture));
  r->DrawStrokesInWorld(eye);
}

}  // namespace

void COutlineEffect::Update(float dt) {
  phase += 2 * dt;
  if (phase > 1) phase = -1;
}

int COutlineEffect::NextAngle() {
  return GameRandom::DrawFrom(randomState_) % 120;
}

void COutlineEffect::Draw() {
  if (model == nullptr) return;
  float projection[16], modelview[16], combined[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  MultiplyMatrices(projection, modelview, combined);
  CConvexHull frustum;
  frustum.SetFrustum(combined);
  const CVector3D eye = frustum.GetFrustumEye();
  const CVector3D right(modelview[0], modelview[4], modelview[8]);
  const CVector3D up(modelview[1], modelview[5], modelview[9]);
  constexpr float kSize = 2.75f;
  const GlowQuad quad{(right - up) * kSize, (-right - up) * kSize, (-right + up) * kSize, (right + up) * kSize,
                      CVector3D(-modelview[2], -modelview[6], -modelview[10])};
  CDrawParams params;

  // The model's pixels, whatever their depth, marked 100 in the stencil buffer; nothing else is written.
  glStencilMask(~0u);
  glEnable(GL_STENCIL_TEST);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilFunc(GL_NEVER, 100, ~0u);
  glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  model->DrawInWorld(params);

  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilFunc(GL_NOTEQUAL, 100, ~0u);
  glStencilMask(0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

  // The glow around the middle of the model: three dark layers, then four bright ones, each larger than
  // the one before and turned by its own angle. It is not lit, whatever the model's draw left on.
  glDisable(GL_LIGHTING);
  glPushMatrix();
  const CVector3D centre = (model->GetWorldMin() + model->GetWorldMax()) * 0.5f;
  glTranslatef(centre.x, centre.y, centre.z);
  BindTexture(GetTexture("Data/textures/particles/magic_dust_01.tga"));
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, 0.0333f);
  glPushMatrix();
  for (int layer = 0; layer < 3; ++layer) {
    glScalef(1.15f, 1.15f, 1.15f);
    glRotatef(static_cast<float>(NextAngle()), quad.axis.x, quad.axis.y, quad.axis.z);
    DrawQuad(quad);
  }
  glPopMatrix();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(colour.r, colour.g, colour.b, colour.a * (0.5f * std::fabs(phase) + 0.5f));
  glPushMatrix();
  glScalef(0.666f, 0.666f, 0.666f);
  for (int layer = 0; layer < 4; ++layer) {
    glScalef(1.15f, 1.15f, 1.15f);
    glRotatef(static_cast<float>(NextAngle()), quad.axis.x, quad.axis.y, quad.axis.z);
    DrawQuad(quad);
  }
  glPopMatrix();
  glPopMatrix();

  glStencilFunc(GL_EQUAL, 0, ~0u);
  glDisable(GL_STENCIL_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // Both again as flat white over the scene's picture of them: emission white, diffuse black at a low
  // alpha, the ambient slot black and left alone.
  params.ambientScale = -1;
  SetColourMaterial(GL_FRONT, GL_AMBIENT, 0, 0, 0, 0);
  params.overrideDiffuse = true;
  params.overrideEmission = true;
  params.overrideEmissionColour = CColorRGBA(1, 1, 1, 1);
  glEnable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  if (renderable != nullptr) {
    params.overrideDiffuseColour = CColorRGBA(0, 0, 0, 0.1f);
    renderable->DrawInWorld(params);
  }
  params.overrideDiffuseColour = CColorRGBA(0, 0, 0, 0.25f);
  model->DrawInWorld(params);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);

  if (renderable != nullptr) DrawStrokesWithTexture(renderable, eye, "Data/textures/stroke_02.tga");
  DrawStrokesWithTexture(model, eye, "Data/textures/stroke_03.tga");
  glEnable(GL_CULL_FACE);
}
