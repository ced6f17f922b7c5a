/*
 * Keeps a list of short-lived labels and draws them over the scene: Add appends a text, Update
 * moves and ages it until its time is up, and Draw prints those on screen. CollectVisible writes
 * each visible text's screen place and depth into the text itself, and the sort and
 * CFloatingText::Draw then read them. It takes the scene camera from the current GL matrices, so
 * it has to run before Draw switches to the 2-D projection. Load rebuilds each saved text through
 * Add, which applies the limit and derives the half sizes again.
 */
#include "effects/floating_text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>

#include "platform/binary_stream.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "world/world_bounds.h"

float CFloatingText::FadeFactor() const {
  float f = 1.0f;
  const float elapsed = duration - remaining;
  // With a fade in of 0.5 and 0.25 seconds gone the factor is 0.5. A fade time of 0 is not divided
  // by as long as the time compared with it is not negative.
  if (elapsed < fadeIn) f = elapsed / fadeIn;
  if (remaining < fadeOut) f = remaining / fadeOut;
  return f;
}

void CFloatingText::Draw() const {
  glPushMatrix();
  glTranslatef(screenX, screenY, 0);
  glScalef(size / 24.0f, size / 32.0f, 1);
  const float a = colour.a * FadeFactor();
  glColor4f(0, 0, 0, a * 0.5f);
  static constexpr float kOutline[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (const auto& o : kOutline) FontPrint(o[0], o[1], 0, text.c_str());
  glColor4f(colour.r, colour.g, colour.b, a);
  FontPrint(0, 0, 0, text.c_str());
  glPopMatrix();
}

float CFloatingTextManager::HalfWidth(std::size_t characters, float size) {
  // The first glyph counts as a full 24 units and each further one as 13.5: 3 characters at size
  // 24 are 24 + 27 = 51 pixels wide, and half of that is 25.5.
  return ((static_cast<float>(characters) - 1.0f) * 13.5f / 24.0f + 1.0f) * size * 0.5f;
}

bool CFloatingTextManager::Add(const std::string& text, const CVector3D& position, const CVector3D& velocity,
                               float size, const CColorRGBA& colour, float duration, float fadeIn, float fadeOut,
                               bool world) {
  if (text.empty() || texts_.size() >= static_cast<std::size_t>(WorldMadeBound(EWorldMade::kFloatingText).most))
    return false;
  CFloatingText& t = texts_.emplace_back();
  t.text = text;
  t.size = size;
  t.colour = colour;
  t.world = world;
  t.position = position;
  t.velocity = velocity;
  t.duration = t.remaining = duration;
  t.fadeIn = fadeIn;
  t.fadeOut = fadeOut;
  // Measured once, from the byte count, so code that later changes the text or its size has to set
  // both halves again.
  t.halfWidth = HalfWidth(text.size(), size);
  t.halfHeight = size * 0.5f;
  return true;
}

void CFloatingTextManager::Update(float dt) {
  for (auto it = texts_.begin(); it != texts_.end();) {
    it->position = it->position + it->velocity * dt;
    it->remaining -= dt;
    it = it->remaining > 0.0f ? std::next(it) : texts_.erase(it);
  }
}

void CFloatingTextManager::CollectVisible(std::vector<CFloatingText*>& out) {
  double projection[16], modelview[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  // C = projection x modelview, column-major as GL keeps them.
  double c[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += projection[k * 4 + row] * modelview[col * 4 + k];
      c[col * 4 + row] = s;
    }
  const float w = static_cast<float>(CCamera3D::GetScreenWidth());
  const float h = static_cast<float>(CCamera3D::GetScreenHeight());
  for (CFloatingText& t : texts_) {
    float px = t.position.x, py = t.position.y, pz = t.position.z;
    if (t.world) {
      double clip[4];
      for (int row = 0; row < 4; ++row)
        clip[row] = c[row] * px + c[4 + row] * py + c[8 + row] * pz + c[12 + row];
      const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
      px = static_cast<float>((nx + 1) * w / 2);
      // Device y runs up and screen y down, hence the flip: with a height of 600, ny = 0.5 lands
      // at 600 - 450 = 150.
      py = static_cast<float>(h - (ny + 1) * h / 2);
      pz = static_cast<float>(nz);
    }
    // The comparisons fail for a point that did not project (a NaN), which is then off screen.
    const bool visible = px + t.halfWidth >= 0 && px - t.halfWidth <= w && py + t.halfHeight >= 0 &&
                         py - t.halfHeight <= h;
    if (!visible) continue;
    // A world text is centred on its projected point, while a screen text's position is already
    // its top-left corner.
    const float ox = t.world ? t.halfWidth : 0.0f, oy = t.world ? t.halfHeight : 0.0f;
    t.screenX = px - ox;
    t.screenY = py - oy;
    t.depth = pz;
    out.push_back(&t);
  }
}

void CFloatingTextManager::Draw() {
  std::vector<CFloatingText*> visible;
  CollectVisible(visible);
  if (visible.empty()) return;
  std::sort(visible.begin(), visible.end(),
            [](const CFloatingText* a, const CFloatingText* b) { return a->depth < b->depth; });
  CCamera3D::PushMatrices();
  CCamera3D::SetOrtho2D(1, 1);
  glLoadIdentity();
  // The outline's half alpha and the fades need blending; the scene's lighting must not tint the text.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  // The two pushed groups hold the enables and the blend function, so glPopAttrib undoes
  // everything set here; the current colour is in neither and is not restored.
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const CFloatingText* t : visible) t->Draw();
  glPopAttrib();
  CCamera3D::PopMatrices();
}

namespace {
// The numbers of a saved text, in their order: position, velocity, size, colour, duration, time left,
// fade in and fade out.
constexpr std::size_t kSavedNumbers = 3 + 3 + 1 + 4 + 4;
}  // namespace

bool CFloatingTextManager::Save(std::ostream& out) const {
  WriteLeS32(out, static_cast<std::int32_t>(texts_.size()));
  for (const CFloatingText& t : texts_) {
    WriteCString(out, t.text);
    out.put(t.world ? 1 : 0);
    // Load picks these by index, so their order is part of the format: v[11] is the duration and
    // v[12] the time left.
    for (float value : {t.position.x, t.position.y, t.position.z, t.velocity.x, t.velocity.y, t.velocity.z, t.size,
                        t.colour.r, t.colour.g, t.colour.b, t.colour.a, t.duration, t.remaining, t.fadeIn, t.fadeOut})
      WriteLeFloat(out, value);
  }
  return static_cast<bool>(out);
}

bool CFloatingTextManager::Load(std::istream& in) {
  std::int32_t count = 0;
  // Each text takes at least its terminating zero, the world byte and its numbers.
  if (!ReadLeCount(in, count, 2 + 4 * kSavedNumbers)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string text;
    if (!ReadCString(in, text)) return false;
    const int world = in.get();
    if (world != 0 && world != 1) return false;
    float v[kSavedNumbers];
    for (float& value : v)
      if (!ReadLeFloat(in, value) || !std::isfinite(value)) return false;
    // The record is read to its end before Add can refuse it, so the next one still starts at the
    // right byte. Add sets the time left to the full duration; the saved time goes in afterwards,
    // capped so that FadeFactor gets no negative elapsed time.
    if (Add(text, CVector3D(v[0], v[1], v[2]), CVector3D(v[3], v[4], v[5]), v[6],
            CColorRGBA(v[7], v[8], v[9], v[10]), v[11], v[13], v[14], world == 1))
      texts_.back().remaining = std::min(v[12], v[11]);
  }
  return true;
}
