#include "effects/stroke_effect.h"

#include <algorithm>
#include <cmath>

void CStrokeEffect::Init(const CModel& source) {
  model.scale = source.scale;
  if (CModelDesc* desc = source.GetDesc()) desc->Link(&model);
}

void CStrokeEffect::GetExtent(float min[2], float max[2]) {
  CVector3D low, high;
  model.GetLocalBounds(low, high);
  const float r = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(high.x), std::fabs(high.y)});
  min[0] = position[0] - r;
  min[1] = position[1] - r;
  max[0] = position[0] + r;
  max[1] = position[1] + r;
}
