#pragma once
// The obstacle edit mode's selection: the obstacles taken by a rubber-band box, and what the mode does to
// them (move, turn about their centre, copy in place, delete). A selected obstacle carries its selected
// flag and takes no part in collisions, so it can be dragged through other objects; leaving the selection
// gives it its collisions back. The editor clears the selection before it replaces the level; an obstacle
// that goes by any other way (broken in a test play, say) simply drops out of it.
#include <span>
#include <vector>

#include "editor/edit_mode.h"
#include "platform/object_handle.h"

class CActionWorld;
class CObstacle;

class CObstacleSelection {
 public:
  CObstacleSelection() = default;
  CObstacleSelection(const CObstacleSelection&) = delete;
  CObstacleSelection& operator=(const CObstacleSelection&) = delete;

  // Every selected obstacle leaves the selection (flag 0, colliding again). The box and the centre stay.
  void Clear();
  // Only while the box is active, which it then no longer is: the obstacles overlapping the box join the
  // selection (add) or leave it; the centre becomes the mean position of the selection.
  void SelectInBox(CActionWorld& world, bool add);
  // What a click picks: the one obstacle joins the selection (add) or leaves it, as a box around it alone
  // would have it; the box, whatever it held, is ended.
  void SelectOne(CObstacle* obstacle, bool add);
  // Whether the point lies on a selected obstacle.
  bool HitsPoint(float x, float y) const;
  // Moves every selected obstacle, and the centre, by delta.
  void MoveBy(const float delta[2]);
  // Turns every selected obstacle by the angle (radians) about the centre, its heading with it.
  void Rotate(float angle);
  // A copy of every selected obstacle, made from its level record, in the same place; the copies are not
  // selected and the selection keeps its obstacles.
  void CloneInPlace(CActionWorld& world);
  // Deletes every selected obstacle, last first.
  void DeleteAll();

  // The selected obstacles still there.
  const std::vector<TObjectRef<CObstacle>>& Selected() {
    DropGone();
    return selected;
  }

  std::vector<TObjectRef<CObstacle>> selected;
  CSelectionBox box;
  float centreX = 0;
  float centreY = 0;

 private:
  // The flag and the collisions of one obstacle going in or out.
  static void Mark(CObstacle* obstacle, bool in);
  // The obstacles found join the selection (add) or leave it; the centre becomes its mean position.
  void Take(std::span<CObstacle* const> found, bool add);
  // Forgets the obstacles gone since they were selected; every operation begins with it.
  void DropGone();
};
