#include "editor/pointer_pick.h"

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "editor/level_editor.h"
#include "objects/obstacle.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

// The ground is drawn as triangles between its grid points, the height queries interpolate between the
// same points: the two part by a little on a slope, which this leaves to the model.
constexpr float kGroundTolerance = 0.1f;
// Near the point met the ray runs close to the ground the model stands on: it is not asked there.
constexpr float kFootClearance = 0.5f;
// Steps along the ray per cell of the ground, and the most steps one test takes.
constexpr float kStepsPerCell = 4.0f;
constexpr int kMaxSteps = 20000;

struct PointerRay {
  CVector3D origin;
  CVector3D direction;
};

bool RayAt(const CLevelEditor& editor, int screenX, int screenY, PointerRay& ray) {
  return editor.GetWorld().GetCamera().ScreenRay(screenX, screenY, ray.origin, ray.direction);
}

// Whether the drawn ground stands above the ray somewhere between the eye and the point at t.
bool GroundHides(CActionWorld& world, const PointerRay& ray, float t) {
  if (!world.IsTerrainShown()) return false;
  const CTerrainMaps& terrain = world.GetTerrain();
  const float width = static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth();
  const float height = static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight();
  const float length = ray.direction.Length();
  const float across = std::hypot(ray.direction.x, ray.direction.y);
  const float end = t - kFootClearance / length;
  const float cell = std::min(terrain.GetCellWidth(), terrain.GetCellHeight());
  if (!(end > 0) || !(across > 0) || !(cell > 0)) return false;
  const int steps = std::min(kMaxSteps, static_cast<int>(std::ceil(end * across * kStepsPerCell / cell)) + 1);
  for (int i = 1; i <= steps; ++i) {
    const CVector3D p = ray.origin + ray.direction * (end * static_cast<float>(i) / static_cast<float>(steps));
    if (p.x < 0 || p.y < 0 || p.x > width || p.y > height) continue;
    if (p.z < terrain.GetGroundHeight(p.x, p.y) - kGroundTolerance) return true;
  }
  return false;
}

// The object of the list whose model the ray meets nearest the eye, unhidden by the ground; null for none.
template <class Object, class At>
Object* NearestMet(CActionWorld& world, const PointerRay& ray, int count, At at) {
  Object* nearest = nullptr;
  float best = 0;
  for (int i = 0; i < count; ++i) {
    Object* object = at(i);
    if (object == nullptr) continue;
    const float t = object->RayHit(ray.origin, ray.direction);
    if (t < 0 || (nearest != nullptr && t >= best)) continue;
    if (GroundHides(world, ray, t)) continue;
    nearest = object;
    best = t;
  }
  return nearest;
}

}  // namespace

CObstacle* DrawnObstacleAt(const CLevelEditor& editor, int screenX, int screenY) {
  CActionWorld& world = editor.GetWorld();
  PointerRay ray;
  if (!world.AreObstaclesShown() || !RayAt(editor, screenX, screenY, ray)) return nullptr;
  return NearestMet<CObstacle>(world, ray, world.GetObstacleCount(), [&](int i) { return world.GetObstacle(i); });
}

CCharacter* DrawnCharacterAt(const CLevelEditor& editor, int screenX, int screenY) {
  CActionWorld& world = editor.GetWorld();
  PointerRay ray;
  if (!RayAt(editor, screenX, screenY, ray)) return nullptr;
  return NearestMet<CCharacter>(world, ray, world.GetCharacterCount(), [&](int i) { return world.GetCharacter(i); });
}
