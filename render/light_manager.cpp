/*
 * Decides which lights and what ambient colour GL uses for the object about to be drawn.
 * ApplyLights weighs the listed lights against the object's sphere and fills the GL slots from 0
 * upwards, while ApplySingleLight serves passes that draw one light at a time. The ambient is a
 * start colour, a target and a fraction that Update moves on; GL sees it only through
 * ApplyAmbient. Highlight maps are drawn by the light itself into textures that the manager makes
 * and releases.
 */
#include "render/light_manager.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "platform/sys/gl_window.h"
#include "platform/texture.h"

CLightManager::~CLightManager() {
  if (highlightTexture_ != nullptr) ReleaseTexture(std::string(highlightTexture_->GetName()).c_str());
  for (const CKeptHighlight& kept : keptHighlights_) ReleaseTexture(std::string(kept.texture->GetName()).c_str());
}

void CLightManager::AddLight(CLight* light) {
  if (light == nullptr) return;
  CLightManager* old = light->GetManager();
  if (old == this) return;
  // The light must leave its old manager before Add, as it has only one owner at a time.
  if (old != nullptr) old->Remove(light);
  Add(light);
}

void CLightManager::SetLighting(bool on) {
  lightingOn_ = on;
  if (on) {
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }
}

CColorRGBA CLightManager::GetAmbient() const {
  // A duration of 0 or less means no fade, and the start colour is the current one. During a fade
  // from 0.2 to 1.0, a fraction of 0.25 gives 0.75 * 0.2 + 0.25 * 1.0 = 0.4.
  if (fadeDuration_ <= 0) return ambientStart_;
  const float f = fadeFraction_;
  return CColorRGBA((1 - f) * ambientStart_.r + f * ambientTarget_.r, (1 - f) * ambientStart_.g + f * ambientTarget_.g,
                    (1 - f) * ambientStart_.b + f * ambientTarget_.b, (1 - f) * ambientStart_.a + f * ambientTarget_.a);
}

void CLightManager::SetAmbient(const CColorRGBA& c, float fadeSeconds) {
  if (fadeSeconds > 0) {
    // Must be read before the fade fields change, so that a fade begun during another starts from
    // the blended colour without a jump.
    ambientStart_ = GetAmbient();
    ambientTarget_ = c;
    fadeElapsed_ = 0;
    fadeDuration_ = fadeSeconds;
    fadeFraction_ = 0;
    return;
  }
  ambientStart_ = c;
  fadeElapsed_ = 0;
  fadeDuration_ = -1;
  fadeFraction_ = 0;
  ApplyAmbient();
}

void CLightManager::SetAmbientEnabled(bool on) {
  if (on == ambientEnabled_) return;
  ambientEnabled_ = on;
  ApplyAmbient();
}

void CLightManager::ApplyAmbient() const {
  float colour[4] = {0, 0, 0, 1};
  if (ambientEnabled_) {
    const CColorRGBA c = GetAmbient();
    colour[0] = c.r;
    colour[1] = c.g;
    colour[2] = c.b;
  }
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, colour);
}

void CLightManager::ApplyLights(const CVector3D& centre, float radius) {
  reaching_.clear();
  // The ambient-only draws (the scene's ambient pass, every billboard's first draw) allow no light: none
  // needs weighing, and every GL light goes off below.
  if (maxLights_ > 0) {
    for (int i = 0; i < GetSize(); ++i) {
      CLight* light = GetMember(i);
      const float influence = light->GetInfluence(centre, radius);
      if (influence > 0) reaching_.emplace_back(light, influence);
    }
  }
  const int count = static_cast<int>(reaching_.size());
  // Sorting is needed only when lights must be dropped; otherwise they keep list order. With
  // influences 0.9, 0.2 and 0.5 and a maximum of 2, the 0.2 light is left out.
  if (count > maxLights_)
    std::sort(reaching_.begin(), reaching_.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // A negative maximum becomes 0, and one above 8 is cut to GL's slots.
  const int used = std::clamp(std::min(maxLights_, count), 0, kGlLights);
  for (int n = 0; n < used; ++n) reaching_[n].first->Apply(GL_LIGHT0 + static_cast<unsigned>(n));
  // GL keeps lights enabled between objects, so slots left from the previous object must go off.
  for (int n = used; n < kGlLights; ++n) glDisable(GL_LIGHT0 + static_cast<GLenum>(n));
}

bool CLightManager::ApplySingleLight(CLight* light, const CVector3D& centre, float radius) {
  if (light == nullptr || light->GetInfluence(centre, radius) <= 0) return false;
  light->Apply(GL_LIGHT0);
  for (int n = 1; n < kGlLights; ++n) glDisable(GL_LIGHT0 + static_cast<GLenum>(n));
  return true;
}

// The pointer leads into keptHighlights_, so a later call that adds an entry may invalidate it;
// use it at once.
CLightManager::CKeptHighlight* CLightManager::KeptHighlight(const CLight* light) {
  for (CKeptHighlight& kept : keptHighlights_)
    if (kept.light == light) return &kept;
  // A light that left (or was deleted) gives its texture to this one; its address is only compared.
  for (CKeptHighlight& kept : keptHighlights_) {
    bool listed = false;
    for (int i = 0; i < GetSize() && !listed; ++i) listed = GetMember(i) == kept.light;
    if (!listed) {
      kept.light = light;
      // The stored view and colours belong to the former light. Generation 0 marks the picture as
      // undrawn, which relies on ContextGeneration never returning 0.
      kept.generation = 0;
      return &kept;
    }
  }
  CTexture* texture = CreateAnonymousTexture(256, 256);
  if (texture == nullptr) return nullptr;
  keptHighlights_.push_back({});
  keptHighlights_.back().light = light;
  keptHighlights_.back().texture = texture;
  return &keptHighlights_.back();
}

CTexture* CLightManager::RenderHighlight(CLight* light, const float modelview[16], const CVector3D& point,
                                         bool kept) {
  if (light == nullptr || Lightness(light->highlight) < 0.002f) return nullptr;
  if (kept) {
    CKeptHighlight* k = KeptHighlight(light);
    if (k == nullptr) return nullptr;
    const unsigned generation = glwin::ContextGeneration();
    const CColorRGBA& c = light->highlight;
    // The comparison is exact, so the slightest movement redraws. Alpha is left out because
    // RenderHighlightMap uses only the highlight's r, g and b.
    if (k->generation == generation && std::equal(modelview, modelview + 16, k->modelview) && k->point == point &&
        k->position == light->position && k->colour.r == c.r && k->colour.g == c.g && k->colour.b == c.b)
      return k->texture;
    light->RenderHighlightMap(modelview, point, k->texture);
    std::copy(modelview, modelview + 16, k->modelview);
    k->point = point;
    k->position = light->position;
    k->colour = c;
    k->generation = generation;
    return k->texture;
  }
  if (highlightTexture_ == nullptr) highlightTexture_ = CreateAnonymousTexture(256, 256);
  // If the texture could not be made, the light draws nothing, null is returned and the next call
  // tries again.
  light->RenderHighlightMap(modelview, point, highlightTexture_);
  return highlightTexture_;
}

void CLightManager::Update(float dt) {
  // A disabled ambient also halts its fade, which resumes where it stood. The division is sound
  // because SetAmbient stores either a positive duration or -1.
  if (ambientEnabled_ && fadeDuration_ >= 0) {
    fadeElapsed_ += dt;
    fadeFraction_ = fadeElapsed_ / fadeDuration_;
    if (fadeFraction_ >= 1) {
      // Ending the fade before ApplyAmbient sends the exact target, even when dt overshoots the
      // end.
      ambientStart_ = ambientTarget_;
      fadeElapsed_ = 0;
      fadeDuration_ = -1;
      fadeFraction_ = 0;
    }
    ApplyAmbient();
  }
  for (int i = 0; i < GetSize(); ++i) GetMember(i)->Update(dt);
}
