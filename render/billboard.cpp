/*
 * Builds a quad that faces the camera and draws it as a fan. BuildGeometry fills the vertex,
 * texture and normal arrays from the view matrix, and Draw only points GL at them, so it must run
 * first for the current view.
 */
#include "render/billboard.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/draw_params.h"
#include "render/scene.h"

static_assert(sizeof(CVector3D) == 3 * sizeof(float), "vertex arrays take CVector3D as three packed floats");

void CBillboard::UpdateBounds() {
  const float r = std::max(halfWidth, halfHeight) * 0.71f;
  boundsMin = position.Subtract(r, r, r);
  boundsMax = position.Offset(r, r, r);
}

namespace {

// v rotated by `angle` about the unit axis f.
CVector3D RotateAbout(const CVector3D& v, const CVector3D& f, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // Rodrigues' rotation formula, which holds only for a unit f; BuildGeometry normalises forward
  // for it.
  return v * c + f.Cross(v) * s + f * (f.Dot(v) * (1 - c));
}

}  // namespace

void CBillboard::BuildGeometry(const CDrawParams& params) {
  const float* v = params.viewMatrix;
  const CVector3D right(v[0], v[4], v[8]);
  const CVector3D up(v[1], v[5], v[9]);
  const CVector3D forward = CVector3D(-v[2], -v[6], -v[10]).Normalize();
  // Starting from minus right puts the u0 edge on the viewer's right at angle 0, and the fan runs
  // clockwise as the viewer sees it.
  const CVector3D a = RotateAbout(-right, forward, angle);
  const CVector3D b = RotateAbout(up, forward, angle);

  const float u0 = texRect[0], v0 = texRect[1], u1 = texRect[2], v1 = texRect[3];
  const float coords[6][2] = {{(u0 + u1) / 2, (v0 + v1) / 2}, {u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}, {u0, v1}};
  std::copy(&coords[0][0], &coords[0][0] + 12, &texCoords[0][0]);

  const float w = halfWidth, h = halfHeight;
  vertices[0] = CVector3D();
  vertices[1] = a * -w - b * h;
  vertices[2] = a * w - b * h;
  vertices[3] = a * w + b * h;
  vertices[4] = a * -w + b * h;
  if (lit) {
    normals[0] = -forward;
    // The vertices are still relative to the centre here, so they serve as outward directions;
    // position may be added only afterwards. With w = h = 1 and a bend of 0.5, each corner normal
    // mixes an in-plane part of length 0.71 with 0.5 toward the viewer.
    const float c = (1 - normalBend) * 0.5f * (w + h);
    for (int k = 1; k <= 4; ++k) normals[k] = (vertices[k] * normalBend - forward * c).Normalize();
    normals[5] = normals[1];
  }
  for (int k = 0; k <= 4; ++k) vertices[k] += position;
  // Copied after the shift, so the fan closes exactly on its first corner.
  vertices[5] = vertices[1];
}

void CBillboard::Draw(const CDrawParams& params) {
  glVertexPointer(3, GL_FLOAT, 0, &vertices[0].x);
  glTexCoordPointer(2, GL_FLOAT, 0, &texCoords[0][0]);
  glNormalPointer(GL_FLOAT, 0, &normals[0].x);
  params.ApplyBlend(additive);
  params.ApplyAmbient(GL_FRONT, ambient);
  params.ApplyEmission(GL_FRONT, emission);
  params.ApplyDiffuse(GL_FRONT, diffuse);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 6);
}

CScene* CBillboard::GetScene() const {
  const CSceneBillboards* list = GetOwner();
  return list != nullptr ? list->scene : nullptr;
}
