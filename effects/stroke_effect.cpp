/*
 * Freezes a model's pose and prints it flat on the ground. Init takes the pose, GetExtent gives
 * the area the print covers, and Draw renders the copy and then its outline. The copy reads its
 * place and turn from the owner's public fields, which can change without notice, so GetExtent and
 * Draw both mark it moved before using its box or matrix.
 */
#include "effects/stroke_effect.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "jas/globals.h"
#include "platform/texture.h"
#include "render/light_manager.h"

namespace {

constexpr float kRadToDeg = 57.29578f;

// m := m x (rotation by `degrees` about the unit axis (ax, ay, az)), column order as GL keeps it.
void MultiplyAxisRotation(float m[16], float degrees, float ax, float ay, float az) {
  const float t = degrees / kRadToDeg, c = std::cos(t), s = std::sin(t), k = 1.0f - c;
  // Each line of four is one column. For 90 degrees about z the first is (0, 1, 0, 0): the x axis
  // turns onto y.
  const float r[16] = {ax * ax * k + c,      ay * ax * k + az * s, az * ax * k - ay * s, 0,
                       ax * ay * k - az * s, ay * ay * k + c,      az * ay * k + ax * s, 0,
                       ax * az * k + ay * s, ay * az * k - ax * s, az * az * k + c,      0,
                       0,                    0,                    0,                    1};
  float out[16];
  MultiplyMatrices(m, r, out);
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

}  // namespace

const float* CStrokeEffectModel::CalcMatrix(float m[16]) {
  SetIdentityMatrix(m);
  m[12] = owner_->x;
  m[13] = owner_->y;
  const CVector3D& r = owner_->rotation;
  const float angle = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // The rotation is multiplied on the right, so vertices turn about the model's origin before they
  // are moved. The threshold also keeps a zero rotation from dividing by zero.
  if (angle > 0.0001f) MultiplyAxisRotation(m, angle * kRadToDeg, r.x / angle, r.y / angle, r.z / angle);
  return m;
}

CStrokeEffect::CStrokeEffect() : model(this) {}

void CStrokeEffect::MarkModelMoved() {
  model.MarkMoved();
  model.renderCountdown = 2;
}

CStrokeEffect* CStrokeEffect::Init(const CModel& source) {
  // The link comes before the count test, so the source's vertices are compared with those of the
  // linked copy.
  if (CModelDesc* desc = source.GetDesc()) desc->Link(&model);
  if (source.GetVertices().Size() == model.GetVertices().Size()) {
    model.SetVertices(source.GetVertices());
    model.MarkReshaped();
    MarkModelMoved();
  }
  return this;
}

void CStrokeEffect::GetExtent(float min[2], float max[2]) {
  MarkModelMoved();
  model.UpdateWorldBox();
  model.worldBoxDirty = false;
  min[0] = model.worldMin.x;
  min[1] = model.worldMin.y;
  max[0] = model.worldMax.x;
  max[1] = model.worldMax.y;
}

void CStrokeEffect::Draw() {
  // These groups cover the colour mask, blending, depth test and culling changed below, but not
  // the texture binding or the matrix mode.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  MarkModelMoved();
  float scratch[16];
  glMultMatrixf(model.CalcMatrix(scratch));
  // Alpha stays unwritten because in the ground tiles it holds the shine mask.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);

  CLightManager lights;
  glPushMatrix();
  lights.SetLighting(true);
  lights.SetAmbientEnabled(true);
  lights.SetAmbient(CColorRGBA{1, 1, 1, 1}, 0);
  lights.ApplyLights(CVector3D(0, 0, 0), 1000000.0f);
  // The scale follows the placement matrix, so it squashes the copy along its own z axis before
  // the turn.
  glScalef(1, 1, 0.1f);
  model.Draw(params);
  lights.SetAmbientEnabled(false);
  lights.SetLighting(false);
  glPopMatrix();

  if (drawStrokes) {
    // A level without its texture folder prints no outline; the missing global is reported once.
    const std::string* folder = JasGlobalStore.GetString("path_texture");
    if (folder != nullptr) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_TEXTURE_2D);
      BindTexture(GetTexture((*folder + kStrokeTexture).c_str()));
      glDisable(GL_CULL_FACE);
      float inverse[16];
      const float* world = model.GetMatrix();
      // The matrix is copied because the inversion works in place. The inverse takes a point 10000
      // above the print into the copy's space: unturned at (5, 7), the eye becomes (0, 0, 10000).
      for (int i = 0; i < 16; ++i) inverse[i] = world[i];
      InvertMatrix(inverse);
      const CVector3D eye = TransformPoint(inverse, CVector3D(x, y, 10000.0f));
      glPushMatrix();
      glScalef(1, 1, 0.1f);
      model.DrawStrokes(eye);
      glPopMatrix();
    }
  }
  glPopMatrix();
  glPopAttrib();
}
