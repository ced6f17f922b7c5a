// How a character is drawn: its body model under its own matrix, as bright as the light it holds. Above
// half its light maximum it glows (a second, emissive pass in opaque passes); below, its colours dim in
// proportion; dying dims it further; a colour override tints it.
#include <GL/gl.h>

#include <cmath>

#include "characters/character.h"
#include "platform/message_box.h"
#include "platform/readable_text.h"
#include "render/draw_params.h"

namespace {

constexpr float kRadiansToDegrees = 57.295776f;

// m = m x the rotation by `degrees` about the vertical axis (glRotatef(degrees, 0, 0, 1)).
void RotateAboutZ(float m[16], float degrees) {
  const float a = degrees * 0.017453292519943295f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  float r[16];
  SetIdentityMatrix(r);
  r[0] = c;
  r[1] = s;
  r[4] = -s;
  r[5] = c;
  float out[16];
  MultiplyMatrices(m, r, out);
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

// m = m x the translation (0, 0, dz).
void TranslateUp(float m[16], float dz) {
  for (int i = 0; i < 4; ++i) m[12 + i] += m[8 + i] * dz;
}

// m = m x the rotation of the unit quaternion (w, x, y, z); the identity when all four are 0.
void RotateByQuaternion(float m[16], const CQuaternion& q) {
  float w = q.w, x = q.x, y = q.y, z = q.z;
  const float length = std::sqrt(w * w + x * x + y * y + z * z);
  if (length > 0) {
    w /= length;
    x /= length;
    y /= length;
    z /= length;
  } else {
    w = 1;
    x = y = z = 0;
  }
  float r[16];
  SetIdentityMatrix(r);
  r[0] = w * w + x * x - y * y - z * z;
  r[1] = 2 * (w * z + x * y);
  r[2] = 2 * (x * z - w * y);
  r[4] = 2 * (x * y - w * z);
  r[5] = w * w - x * x + y * y - z * z;
  r[6] = 2 * (w * x + y * z);
  r[8] = 2 * (w * y + x * z);
  r[9] = 2 * (y * z - w * x);
  r[10] = w * w - x * x - y * y + z * z;
  float out[16];
  MultiplyMatrices(m, r, out);
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

}  // namespace

const float* CCharacter::CalcMatrix(float out[16]) {
  SetIdentityMatrix(out);
  out[12] = GetX();
  out[13] = GetY();
  out[14] = GetZ();
  if (roll == 1) {
    const float h = 0.5f * GetShapeSize();
    TranslateUp(out, h);
    RotateByQuaternion(out, rollOrientation);
    TranslateUp(out, -h);
  } else {
    RotateAboutZ(out, GetHeading() * kRadiansToDegrees);
  }
  RotateAboutZ(out, modelRot);
  return out;
}

void CCharacter::Draw(CDrawParams& params) {
  // The model can only say that it has nothing to draw: the terminal is told first which file gave it none.
  if (!bodyModel.IsLinked() && !bodyModel.UnlinkedReported())
    LogLineOnce(ReadableText(npcPath) + ": no *model is given: nothing is drawn for the character.");
  CDrawParams pass = params;
  const float capacity = 0.5f * lightSpirits.maxLight;
  float light = lightSpirits.light + lightSpirits.extraLight;
  if (deathState != 0) {
    light *= 0.5f * dyingTimer + 0.5f;
    pass.specularScale = dyingTimer;
  }
  if (overrideColor != 0) {
    pass.overrideAmbient = true;
    pass.overrideDiffuse = true;
    pass.overrideAmbientColour = overrideColorValue;
    pass.overrideDiffuseColour = overrideColorValue;
    if (capacity - 0.0001f > light) {
      const float r = light / capacity;
      CColorRGBA& a = pass.overrideAmbientColour;
      CColorRGBA& d = pass.overrideDiffuseColour;
      a = CColorRGBA(a.r * r, a.g * r, a.b * r, a.a * r);
      d = CColorRGBA(d.r * r, d.g * r, d.b * r, d.a);
    }
  }
  pass.overrideTexture = texture;
  if (light > capacity) {
    bodyModel.Draw(pass);
    if (pass.additive) return;
    pass.overrideEmission = true;
    pass.overrideEmissionColour = CColorRGBA(1, 1, 1, 1);
    pass.alphaScale = light / capacity - 1.0f;
    pass.ambientScale = 0.001f;
    pass.diffuseScale = 0.001f;
    pass.textured = false;
    bodyModel.Draw(pass);
    SetColourMaterial(GL_FRONT, GL_DIFFUSE, 0, 0, 0, 1);
    return;
  }
  const float r = light / capacity;
  if (pass.additive) {
    pass.alphaScale *= r;
  } else {
    for (float* factor : {&pass.ambientScale, &pass.diffuseScale, &pass.emissionScale}) {
      if (*factor > 0) {
        *factor *= r;
        if (*factor < 0.001f) *factor = 0.001f;
      }
    }
  }
  bodyModel.Draw(pass);
}

void CCharacter::Draw() {
  glPushMatrix();
  glMultMatrixf(GetMatrix());
  CDrawParams params;
  Draw(params);
  glPopMatrix();
}
