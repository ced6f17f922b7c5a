#pragma once
// Obstacle descriptions: one per kind of obstacle (a tree, a rock, a fence), each read from
// path_obstacle + name + ".jas". They live in one program-wide list whose positions are the description
// indices the editor and scripts pass. Levels request the kinds they need by name, then load them all at
// once. What a description holds (model, shape, debris) and the obstacles it makes come with the
// obstacles' own subsystem; until then a description is its name alone and makes no obstacle.
#include <string>

class CObstacle;
class CResourceList;

class CObstacleDesc {
 public:
  // Queues the name, lower-cased, for loading; false when it is queued or loaded already, or is not a bare
  // file name (names come from level files and become paths).
  static bool Require(std::string name);
  // Loads every queued description whose file is there, in the order queued, and empties the queue.
  static void LoadPending();
  // Deletes every loaded description.
  static void DeleteAll();
  // The loaded description of exactly that name, or null.
  static CObstacleDesc* Find(const std::string& name);
  // The loaded description at that index, or null.
  static CObstacleDesc* AtIndex(int index);
  static int Count();

  // Adds what the description needs on disk (its model, its debris kinds and theirs).
  void CollectResources(CResourceList& list) const {}
  // A new obstacle of this kind at (x, y), or null.
  CObstacle* MakeObstacle(float x, float y) const { return nullptr; }

  const std::string& GetName() const { return name; }

  std::string name;
};
