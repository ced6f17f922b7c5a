/*
 * Turns a model's recent movement into a pose. UpdateMotion records the position, compares the
 * oldest and newest entries of the history to roll lean and to turn facing against the travel, and
 * then runs the model's own Update. CalcMatrix builds the matrix from position, facing and lean,
 * so it shows the pose the last UpdateMotion left. Draw dims the model while reach is below 1.
 */
#include "characters/character_model.h"

#include <algorithm>
#include <cmath>

#include <GL/gl.h>

#include "render/draw_params.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// m = m x the rotation by `degrees` about the axis (x, y, z), as glRotatef multiplies it on.
void MultiplyRotation(float m[16], float degrees, float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length == 0.0f) return;
  x /= length;
  y /= length;
  z /= length;
  const float radians = degrees * kPi / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
  const float r[16] = {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0,
                       x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0,
                       x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
                       0,                 0,                 0,                 1};
  float product[16];
  MultiplyMatrices(m, r, product);
  std::copy(product, product + 16, m);
}

// Unit length, or (1, 0, 0) for a zero vector.
void Renormalise(CVector3D& v) { v.Normalize(); }

}  // namespace

// Radians in (0, 2 pi], counted from -y toward +x: (1, 0) gives pi / 2, (0, 1) gives pi, and (0,
// -1) gives 2 pi rather than 0.
float HeadingOf(float x, float y) {
  float length = std::sqrt(x * x + y * y);
  if (length == 0.0f) length = 1.0f;
  const float a = std::asin(std::clamp(x / length, -1.0f, 1.0f));
  const float b = std::acos(std::clamp(-y / length, -1.0f, 1.0f));
  if (a > 0) return b;
  return b < 1.5707964f ? a + 2.0f * kPi : 2.0f * kPi - b;
}

void CGrasperModel::UpdateMotion(float dt) {
  history.push_back(position);
  while (history.size() > kHistoryLength) history.pop_front();

  // The roll settles back toward level by itself.
  if (lean < 0) {
    lean = std::min(lean + 260.0f * dt, 0.0f);
  } else if (lean > 0) {
    // Stops at 0, so the fixed rate cannot swing past level. With dt 0.02 a lean of 10 drops by
    // 5.2 to 4.8, then shrinks to about 4.13 below.
    lean = std::max(lean - 260.0f * dt, 0.0f);
  }
  lean *= 1.0f - 7.0f * dt;

  if (std::fabs(facing.z) > 0.01f && paintingActive == 0) {
    facing.z *= 1.0f - 3.5f * dt;
    Renormalise(facing);
  }

  const CVector3D& oldest = history.front();
  const CVector3D& newest = history.back();
  if (!oldest.IsNear(newest) || paintingActive != 0) {
    const CVector3D d = newest - oldest;
    const CVector3D h(d.x, d.y, 0);
    const CVector3D f(facing.x, facing.y, 0);
    const float hl = h.Length(), fl = f.Length();
    float a = 0;
    if (hl != 0.0f && fl != 0.0f) {
      // Compared with -h because facing points against the travel. Clamped, since rounding past 1
      // would make acos return NaN.
      const float cosine = std::clamp(f.Dot(-h) / (fl * hl), -1.0f, 1.0f);
      a = std::acos(cosine) * 180.0f / kPi;
    }
    a *= 5.25f * hl;
    const CVector3D side(-facing.y, facing.x, 0);
    if (side.Dot(h) > 0) a = -a;
    lean = std::clamp(lean + a * dt, -80.0f, 80.0f);

    CVector3D m = -d;
    if (paintingActive != 0) {
      m.z += 1.0f;
    } else if (m.z > 0) {
      // m.z is positive when the model has sunk; only a quarter of that lifts the facing.
      m.z *= 0.25f;
    }
    facing = facing * 6.0f + m;
    Renormalise(facing);
  }

  if (facing.z > 0.85f) {
    facing.z = 0.85f;
    Renormalise(facing);
  } else if (facing.z < -0.65f) {
    facing.z = -0.65f;
    Renormalise(facing);
  }

  Update(dt);
}

const float* CGrasperModel::CalcMatrix(float m[16]) {
  SetIdentityMatrix(m);
  m[12] = position.x;
  m[13] = position.y;
  m[14] = position.z;

  const float length = facing.Length();
  const float tilt = length == 0.0f ? 0.0f : std::acos(std::clamp(facing.z / length, -1.0f, 1.0f));
  CVector3D axis(facing.y, -facing.x, 0);
  if (axis.LengthSquared() == 0.0f) axis.Set(1, 0, 0);
  // A level facing has a tilt of 90 degrees, so this adds no rotation.
  MultiplyRotation(m, 90.0f - tilt * 180.0f / kPi, axis.x, axis.y, axis.z);
  // Facing (0, 1, 0) gives 180 + 180, a full turn: that is the direction in which the model stands
  // unturned.
  MultiplyRotation(m, HeadingOf(facing.x, facing.y) * 57.2957763671875f + 180.0f, 0, 0, 1);
  MultiplyRotation(m, lean, 0, 1, 0);
  return m;
}

CDrawParams CGrasperModel::DimmedForReach(const CDrawParams& params) const {
  CDrawParams dimmed = params;
  if (reach < 1.0f) {
    // Reach 0 halves the light and 0.5 leaves three quarters of it.
    const float factor = 0.5f + 0.5f * reach;
    dimmed.ambientScale *= factor;
    dimmed.diffuseScale *= factor;
    dimmed.specularScale *= factor;
    dimmed.emissionScale *= factor;
  }
  return dimmed;
}

void CGrasperModel::Draw(CDrawParams& params) {
  CDrawParams dimmed = DimmedForReach(params);
  CModel::Draw(dimmed);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
