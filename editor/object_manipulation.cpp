#include "editor/object_manipulation.h"

#include <cmath>
#include <sstream>

#include "objects/obstacle.h"
#include "world/action_world.h"

namespace {

// The moved flags of the obstacle and of its shape, so the collision world files the new place at its
// next update. The dynamic flag is the obstacle's mobility, which its type gives: raised here it would
// turn a standing bush or pillar into a loose one, lifted out of the ground it stands sunk in.
void MarkMoving(CObstacle* obstacle) {
  obstacle->SetMoved(true);
  if (CCollidable* shape = obstacle->GetShape()) shape->SetMoved(true);
}

}  // namespace

void CObstacleSelection::Mark(CObstacle* obstacle, bool in) {
  obstacle->selected = in ? 1 : 0;
  obstacle->SetCollides(!in);
  if (CCollidable* shape = obstacle->GetShape()) shape->SetCollides(!in);
}

void CObstacleSelection::DropGone() {
  std::erase_if(selected, [](const TObjectRef<CObstacle>& obstacle) { return obstacle.Get() == nullptr; });
}

void CObstacleSelection::Clear() {
  DropGone();
  for (CObstacle* obstacle : selected) Mark(obstacle, false);
  selected.clear();
}

void CObstacleSelection::SelectInBox(CActionWorld& world, bool add) {
  if (!box.active) return;
  box.active = 0;
  std::vector<CObstacle*> found;
  world.FindObstaclesInRect(found, box.minX, box.minY, box.maxX, box.maxY);
  Take(found, add);
}

void CObstacleSelection::SelectOne(CObstacle* obstacle, bool add) {
  box.active = 0;
  if (obstacle != nullptr) Take({&obstacle, 1}, add);
}

void CObstacleSelection::Take(std::span<CObstacle* const> found, bool add) {
  DropGone();
  for (CObstacle* obstacle : found) {
    if (add) {
      if (obstacle->selected) continue;
      Mark(obstacle, true);
      selected.push_back(obstacle);
    } else {
      if (!obstacle->selected) continue;
      for (std::size_t i = 0; i < selected.size(); ++i) {
        if (selected[i] != obstacle) continue;
        Mark(obstacle, false);
        selected[i] = selected.back();
        selected.pop_back();
        break;
      }
    }
  }
  if (selected.empty()) return;
  float sx = 0, sy = 0;
  for (CObstacle* obstacle : selected) {
    sx += obstacle->GetX();
    sy += obstacle->GetY();
  }
  centreX = sx / static_cast<float>(selected.size());
  centreY = sy / static_cast<float>(selected.size());
}

bool CObstacleSelection::HitsPoint(float x, float y) const {
  for (CObstacle* obstacle : selected)
    if (obstacle != nullptr && obstacle->ContainsPoint(x, y)) return true;
  return false;
}

void CObstacleSelection::MoveBy(const float delta[2]) {
  DropGone();
  for (CObstacle* obstacle : selected) {
    MarkMoving(obstacle);
    obstacle->SetPosition(obstacle->GetX() + delta[0], obstacle->GetY() + delta[1]);
  }
  centreX += delta[0];
  centreY += delta[1];
}

void CObstacleSelection::Rotate(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  DropGone();
  for (CObstacle* obstacle : selected) {
    // The heading, wrapped into one turn, and a polygon's outline about its own centre.
    obstacle->Rotate(angle);
    const float dx = obstacle->GetX() - centreX;
    const float dy = obstacle->GetY() - centreY;
    MarkMoving(obstacle);
    obstacle->SetPosition(dx * c + dy * s + centreX, dy * c - dx * s + centreY);
  }
}

void CObstacleSelection::CloneInPlace(CActionWorld& world) {
  DropGone();
  for (CObstacle* obstacle : selected) {
    std::stringstream record(std::ios::in | std::ios::out | std::ios::binary);
    if (!obstacle->Save(record)) continue;
    record.seekg(0);
    if (CObstacle* copy = world.ReadObstacle(record)) Mark(copy, false);
  }
}

void CObstacleSelection::DeleteAll() {
  DropGone();
  while (!selected.empty()) {
    CObstacle* obstacle = selected.back();
    selected.pop_back();
    delete obstacle;
  }
}
