// The obstacle's record in level files, save games and the editor's snapshots.
#include <algorithm>
#include <cmath>

#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "platform/binary_stream.h"

namespace {

// 2^24: the last float at which whole units are still one apart.
constexpr float kFarthestPlace = 16777216.0f;

}  // namespace

bool CObstacle::Save(std::ostream& out) {
  WriteCString(out, desc != nullptr ? desc->name : std::string());
  WriteLeFloat(out, GetX());
  WriteLeFloat(out, GetY());
  if (!CWorldObject::Save(out)) return false;
  WriteCString(out, name);
  // A type of life 0 keeps its obstacles whole: they are stored as whole.
  const float most = GetMaxLife();
  WriteLeFloat(out, most != 0.0f ? life / most : 1.0f);
  out.put(static_cast<char>(hasLifetime));
  if (hasLifetime != 0) WriteLeFloat(out, lifetime);
  WriteLeFloat(out, hideLife);
  WriteLeFloat(out, hideLifeLeft);
  WriteLeFloat(out, hideTime);
  WriteLeFloat(out, hiddenTime);
  WriteLeFloat(out, hideStartArea);
  WriteLeS32(out, savedIgnoreMask);
  if (lightHolder != nullptr)
    WriteLeFloat(out, lightHolder->maxLight != 0.0f ? lightHolder->light / lightHolder->maxLight : 0.0f);
  if (!CLinkSet::Save(out)) return false;
  out.put('\0');
  return !out.fail();
}

bool CObstacle::Load(std::istream& in) {
  std::string typeName;
  if (!ReadCString(in, typeName)) return false;
  CObstacleDesc* type = CObstacleDesc::Find(typeName);
  // A type whose load failed makes no obstacle, in a level as anywhere.
  if (type == nullptr || !type->loaded) return false;
  float x = 0.0f, y = 0.0f;
  if (!ReadLeFloat(in, x) || !ReadLeFloat(in, y)) return false;
  // The outline is placed there before anything else is read: a place that is not a number would leave
  // it nowhere, and every later size and position computed from it not a number either.
  // So far out that floats are two units apart, an outline placed there falls onto itself, and moved back
  // it keeps a shape the type never had, which the record cannot say: such a place is refused too.
  const auto onMap = [](float px, float py) {
    return std::fabs(px) <= kFarthestPlace && std::fabs(py) <= kFarthestPlace;
  };
  if (!std::isfinite(x) || !std::isfinite(y) || !onMap(x, y)) return false;
  type->SetupObstacle(this, x, y);
  if (!CWorldObject::Load(in) || !onMap(GetX(), GetY())) return false;
  name.clear();
  if (!ReadCString(in, name)) return false;
  float fraction = 0.0f;
  char flag = 0;
  if (!ReadLeFloat(in, fraction) || !in.get(flag)) return false;
  life = fraction * GetMaxLife();
  PoseDamageSettled();
  hasLifetime = static_cast<std::uint8_t>(flag);
  if (hasLifetime != 0 && !ReadLeFloat(in, lifetime)) return false;
  if (!ReadLeFloat(in, hideLife) || !ReadLeFloat(in, hideLifeLeft) || !ReadLeFloat(in, hideTime) ||
      !ReadLeFloat(in, hiddenTime) || !ReadLeFloat(in, hideStartArea) || !ReadLeS32(in, savedIgnoreMask))
    return false;
  hideState = kHideArmed;
  if (lightHolder != nullptr) {
    float light = 0.0f;
    if (!ReadLeFloat(in, light)) return false;
    lightHolder->SetLight(std::max(light * lightHolder->maxLight, 0.0f));
  }
  if (!CLinkSet::Load(in)) return false;
  char end = 1;
  return in.get(end) && end == 0;
}
