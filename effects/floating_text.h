#pragma once
// Floating texts (damage numbers, pick-ups) rise over the world and fade. The world owns one manager, a
// scene drawable drawn after the scene passes, and updates it every frame. Until the texts themselves are
// drawn the manager keeps what it was asked to show, so that what callers show can be checked.
#include <string>
#include <vector>

#include "gui/color.h"
#include "render/renderable.h"
#include "render/vector3d.h"

// One text as it was handed to the manager.
struct CFloatingText {
  std::string text;
  CVector3D position;
  CVector3D velocity;
  float size = 0;
  CColorRGBA colour;
  // The manager's timing and style values, in the order of Add's parameters.
  float life = 0, fadeIn = 0, fadeOut = 0;
  int style = 0;
};

class CFloatingTextManager : public CSceneDrawable {
 public:
  CFloatingTextManager() = default;
  // Every text goes with the manager.
  ~CFloatingTextManager() override = default;

  void Add(const std::string& text, const CVector3D& position, const CVector3D& velocity, float size,
           const CColorRGBA& colour, float life, float fadeIn, float fadeOut, int style) {
    texts_.push_back(CFloatingText{text, position, velocity, size, colour, life, fadeIn, fadeOut, style});
  }
  void Draw() override {}
  // Texts go once their life has run out, so the list stays as short as what would be on screen.
  void Update(float dt) {
    std::erase_if(texts_, [dt](CFloatingText& t) { return (t.life -= dt) <= 0.0f; });
  }
  int TextCount() const { return static_cast<int>(texts_.size()); }
  const std::vector<CFloatingText>& Texts() const { return texts_; }
  void Clear() { texts_.clear(); }

 private:
  std::vector<CFloatingText> texts_;
};
