#pragma once
// Floating texts (damage numbers, pick-ups) rise over the world and fade. The world owns one manager, a
// scene drawable drawn after the scene passes, and updates it every frame; the texts come with the effects
// that make them.
#include "render/renderable.h"

class CFloatingTextManager : public CSceneDrawable {
 public:
  CFloatingTextManager() = default;
  // Every text goes with the manager.
  ~CFloatingTextManager() override = default;

  void Draw() override {}
  void Update(float dt) {}
  int TextCount() const { return 0; }
};
