/*
 * Turns a light's fields into OpenGL state, an influence figure, an editor icon and a 98-byte
 * record. The influence on a bounding sphere lets a caller rank lights before Apply programs a
 * chosen one into a GL slot. Apply reads the fields afresh and stores nothing, so a changed field
 * reaches GL only at the next Apply. Save and Load go through ToRecord and FromRecord, which must
 * agree on every offset; loading also restarts the countdown that Update lowers.
 */
#include "render/light.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/binary_stream.h"
#include "platform/font.h"

float Lightness(const CColorRGBA& c) {
  return (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2;
}

// The distance used is the length of a tangent from the light to the sphere, not the gap to its
// surface. A centre 5 away with radius 3 gives d2 = 25 - 9 = 16 and d = 4; with lightness 1,
// constant 1, linear 0.25 and no quadratic term the influence is 1 / (1 + 1) = 0.5. Range and the
// spot cone play no part.
float CLight::GetInfluence(const CVector3D& centre, float radius) const {
  float d2 = (position - centre).LengthSquared() - radius * radius;
  // A light inside the sphere makes d2 negative; the floor keeps the square root real, with d =
  // 0.1.
  if (d2 < 0.01f) d2 = 0.01f;
  const float d = std::sqrt(d2);
  const float influence =
      Lightness(diffuse) / (constantAttenuation + linearAttenuation * d + quadraticAttenuation * d2);
  return influence < 0.01f ? 0.0f : influence;
}

CVector3D CLight::SpotDirection() const { return aimAtTarget ? direction - position : direction; }

void CLight::Apply(unsigned glLight) const {
  const GLenum light = static_cast<GLenum>(glLight);
  glEnable(light);
  const float where[4] = {position.x, position.y, position.z, 1.0f};
  glLightfv(light, GL_POSITION, where);
  if (spot) {
    const CVector3D d = SpotDirection();
    const float dir[3] = {d.x, d.y, d.z};
    glLightfv(light, GL_SPOT_DIRECTION, dir);
    glLightf(light, GL_SPOT_CUTOFF, cutoff);
    glLightf(light, GL_SPOT_EXPONENT, exponent);
  } else {
    // GL keeps a slot's cutoff between calls; 180 removes the cone an earlier spot may have left
    // in this slot.
    glLighti(light, GL_SPOT_CUTOFF, 180);
  }
  glLightf(light, GL_CONSTANT_ATTENUATION, constantAttenuation);
  glLightf(light, GL_LINEAR_ATTENUATION, linearAttenuation);
  glLightf(light, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
  // GL reads four floats from this address, so r, g, b and a must stay consecutive in CColorRGBA.
  glLightfv(light, GL_AMBIENT, &ambient.r);
  glLightfv(light, GL_DIFFUSE, &diffuse.r);
}

void CLight::Update(float) {
  if (changeCountdown > 0) --changeCountdown;
}

namespace {

// How much of the ground the editor icon's backing covers in the light's ambient colour.
constexpr float kIconBackingOpacity = 0.5f;

void Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glVertex2f(x3, y3);
  glEnd();
}

// Points come in pairs, one pair per cross edge: 10 points make 4 quads.
void QuadStrip(const float (*points)[2], int count) {
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i < count; ++i) glVertex2f(points[i][0], points[i][1]);
  glEnd();
}

}  // namespace

void CLight::DrawIcon2D() const {
  glPushMatrix();
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The symbol is laid out in a unit square; its middle (0.5, 0.5) lands on the light and its
  // sides become 3 units long.
  glTranslatef(position.x, position.y, 0);
  glScalef(3, 3, 1);
  glTranslatef(-0.5f, -0.5f, 0);

  // The ambient backing tints the ground rather than hiding it: most lights add no ambient, and a black
  // card under every symbol would hide what the light stands on.
  glColor4f(ambient.r, ambient.g, ambient.b, ambient.a * kIconBackingOpacity);
  Quad(0.87f, 0, 0.13f, 0, 0.13f, 1, 0.87f, 1);
  static const float bulb[][2] = {{0.62f, 0.09f}, {0.37f, 0.09f}, {0.74f, 0.22f}, {0.25f, 0.22f}, {0.74f, 0.46f},
                                  {0.25f, 0.46f}, {0.62f, 0.59f}, {0.37f, 0.59f}, {0.62f, 0.71f}, {0.37f, 0.71f}};
  diffuse.Apply();
  QuadStrip(bulb, 10);
  highlight.Apply();
  glBegin(GL_TRIANGLES);
  glVertex2f(0.4f, 0.14f);
  glVertex2f(0.31f, 0.23f);
  glVertex2f(0.31f, 0.35f);
  glEnd();
  static const float base[][2] = {{0.62f, 0.71f}, {0.37f, 0.71f}, {0.62f, 0.83f},
                                  {0.37f, 0.83f}, {0.55f, 0.9f},  {0.44f, 0.9f}};
  glColor4f(0.5f, 0.5f, 0.5f, 1);
  QuadStrip(base, 6);

  const int height = static_cast<int>(position.z);
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%d", height);
  glTranslatef(0.5f, 0.5f, 0);
  glScalef(0.021875f, 0.021875f, 1);
  // Moves the start left by 4.5 font units per character to centre the number: two digits give
  // -1.55 - 9 = -10.55.
  glTranslatef(-1.55f - 4.5f * static_cast<float>(length), -8, 0);
  glColor4f(0, 0, 0, 1);
  static const int shadow[][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
  for (const auto& offset : shadow) FontPrintfInt(offset[0], offset[1], 1, "%d", height);
  glColor4f(1, 1, 1, 1);
  FontPrintfInt(0, 0, 1, "%d", height);
  glPopAttrib();
  glPopMatrix();
}

void CLight::ToRecord(std::uint8_t r[kRecordSize]) const {
  std::memset(r, 0, kRecordSize);
  auto put = [r](std::size_t at, float v) { StoreLeFloat(r + at, v); };
  auto putVec = [&put](std::size_t at, const CVector3D& v) {
    put(at, v.x);
    put(at + 4, v.y);
    put(at + 8, v.z);
  };
  auto putColour = [&put](std::size_t at, const CColorRGBA& c) {
    put(at, c.r);
    put(at + 4, c.g);
    put(at + 8, c.b);
    put(at + 12, c.a);
  };
  put(0, range);
  putVec(4, position);
  putVec(16, direction);
  r[28] = aimAtTarget ? 1 : 0;
  // Bit 1 is inverted: a spot without shadows stores 3, a plain light that casts them stores 0.
  r[29] = static_cast<std::uint8_t>((spot ? 1 : 0) | (castsShadows ? 0 : 2));
  put(30, cutoff);
  put(34, exponent);
  put(38, constantAttenuation);
  put(42, linearAttenuation);
  put(46, quadraticAttenuation);
  putColour(50, diffuse);
  putColour(66, ambient);
  putColour(82, highlight);
}

void CLight::FromRecord(const std::uint8_t r[kRecordSize]) {
  auto get = [r](std::size_t at) { return LoadLeFloat(r + at); };
  auto getVec = [&get](std::size_t at) { return CVector3D(get(at), get(at + 4), get(at + 8)); };
  auto getColour = [&get](std::size_t at) { return CColorRGBA(get(at), get(at + 4), get(at + 8), get(at + 12)); };
  range = get(0);
  position = getVec(4);
  direction = getVec(16);
  aimAtTarget = r[28] != 0;
  spot = (r[29] & 1) != 0;
  castsShadows = (r[29] & 2) == 0;
  cutoff = get(30);
  exponent = get(34);
  constantAttenuation = get(38);
  linearAttenuation = get(42);
  quadraticAttenuation = get(46);
  diffuse = getColour(50);
  ambient = getColour(66);
  highlight = getColour(82);
  changeCountdown = 2;
}

bool CLight::Save(std::ostream& out) const {
  std::uint8_t record[kRecordSize];
  ToRecord(record);
  out.write(reinterpret_cast<const char*>(record), kRecordSize);
  return !out.fail();
}

bool CLight::Load(std::istream& in) {
  // The local buffer takes the read, so a short record never reaches the fields.
  std::uint8_t record[kRecordSize];
  if (!ReadBytes(in, record, kRecordSize)) return false;
  FromRecord(record);
  return true;
}
