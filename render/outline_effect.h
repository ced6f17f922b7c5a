#pragma once
// The highlight of one model (in practice the player's character): a pulsing glow around its silhouette,
// a faint white overlay on it and on a second renderable that belongs with it, and stroke outlines of
// both. The world registers it as a drawable of its scene, points it at the two renderables and sets its
// colour before every scene draw, and updates it once per world update.
//
// The glow stays outside the model's silhouette: the model's pixels are first marked in the stencil
// buffer (whatever their depth), and the glow is drawn only where the mark is not.
#include <cstdint>

#include "gui/color.h"
#include "render/renderable.h"

class COutlineEffect : public CSceneDrawable {
 public:
  COutlineEffect() = default;

  // The pulse: phase rises from -1 to 1 in one second and jumps back.
  void Update(float dt);
  // Nothing while model is null. Leaves the stencil test off (function EQUAL 0, writes masked), blending
  // on with SRC_ALPHA, ONE_MINUS_SRC_ALPHA, lighting and colour material off, culling on.
  void Draw() override;

  CRenderable* model = nullptr;       // the highlighted renderable: masked, glowing, strongest overlay
  CRenderable* renderable = nullptr;  // drawn with it: the weaker overlay and strokes of its own
  CColorRGBA colour{1, 1, 1, 0.06f};  // colour and base alpha of the bright glow layers
  float phase = 0;

 private:
  // Each glow layer turns by its own angle of 0 to 119 degrees. The angles come from a generator of the
  // effect's own, so that drawing never moves the game's random sequence that scripts see.
  int NextAngle();

  std::uint32_t randomState_ = 1;
};
