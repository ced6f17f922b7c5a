#pragma once
// The painted imprint a character leaves when it dies flattened: a ground mark holding its own copy of the
// character's body model, placed and turned where the character lay, with the draw settings the body had.
// How the imprint paints itself into the ground comes with the brush strokes; until then it holds its
// values and paints nothing.
#include "effects/decal.h"
#include "render/draw_params.h"
#include "render/model/model.h"

class CStrokeEffect : public CDecal {
 public:
  CStrokeEffect() = default;

  // The effect's own model becomes a copy of the given one: the same description and scale.
  void Init(const CModel& source);
  // A square around the position, as wide as the model's box.
  void GetExtent(float min[2], float max[2]) override;
  void Draw() override {}

  CModel model;
  float position[2] = {0, 0};
  // The third is the turn about the vertical axis, in radians.
  float rotation[3] = {0, 0, 0};
  CDrawParams params;
  std::uint8_t flag = 1;
};
