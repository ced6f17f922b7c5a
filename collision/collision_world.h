#pragma once
// Every collidable object of a level, the collision step of each frame, the updates of the objects and
// their bodies, and the removal of the objects that asked to go. The world never owns an object: it
// deletes exactly the objects it removes whose delete-on-remove flag is set.
#include <cstdint>
#include <vector>

#include "collision/collidable.h"
#include "collision/impact_record.h"
#include "platform/cursor_list.h"

class CQuadtree;

class CCollisionWorld {
 public:
  using ObjectEntry = CCollidableEntry;
  using BodyEntry = CCollidableEntry;

  // Impacts the swept pass handles in one frame at most, per body (with a floor for small worlds); what
  // is left then is dropped and the bodies finish the frame as prepared.
  static constexpr int kSweptImpactsPerBody = 64;
  static constexpr int kSweptImpactsFloor = 4096;

  CCollisionWorld();
  CCollisionWorld(const CCollisionWorld&) = delete;
  CCollisionWorld& operator=(const CCollisionWorld&) = delete;
  // Removes every object (deleting those that delete on removal), then the tree.
  virtual ~CCollisionWorld();

  // Queues the object for the next insertion; nothing when it is in this world already.
  void AddObject(CCollidable* obj);
  // Takes the object out now (a pending one is deleted when it deletes on removal, an inserted one is
  // not); nothing for an object of another world.
  void RemoveObject(CCollidable* obj);
  // 1 move without the swept pass, 2 with it, 3 prepare displacements only; other values are ignored.
  void SetResolveMode(int mode);
  int GetResolveMode() const { return resolveMode_; }
  // A new tree over the rectangle, holding every inserted object.
  void BuildQuadtree(float left, float top, float right, float bottom, float minArea);
  // Whether no body other than those ignored overlaps the probe.
  bool IsAreaFree(CCollidable* probe, const std::vector<CCollidable*>& ignore);
  // Unlists the object's body (before the object is given another); the object stays.
  void DropBody(CCollidable* obj);
  // Lists the body of an object already in the world (one given its body late). False for null or an
  // object without a body.
  bool AddBody(CCollidable* obj);
  // The frame: insertions, the collision step, the body and object updates, the removals; col_time and
  // update_time receive the milliseconds of the first and second half. A held world steps nothing and
  // updates no body: its objects stay as they stand (see SetHeld).
  void Update(float dt);
  // Held, the world keeps every object where, as and as long as it stands: the frame refiles in the tree
  // what was moved from outside (the level editor's drags) and runs each object's UpdateHeld instead of
  // the collision step and the body and object updates.
  void SetHeld(bool held) { held_ = held; }
  bool IsHeld() const { return held_; }
  // The collision step alone: overlaps, displacements, swept impacts (by mode), motion.
  void Step(float dt);
  // Enters the pending objects, the last added first.
  void InsertPending();
  // Removes (and deletes where asked) every object whose remove flag is set.
  void RemoveDeadObjects();
  // Removes every object and pending addition, deleting those that delete on removal.
  void RemoveAll();

  CQuadtree* GetQuadtree() const { return tree_; }
  TCursorList<CCollidable>& Objects() { return objects_; }
  TCursorList<CCollidable>& Bodies() { return bodies_; }
  const std::vector<CCollidable*>& Pending() const { return pending_; }
  int ObjectCount() const { return objectCount_; }
  int BodyCount() const { return bodyCount_; }

 private:
  void SweptPass(float dt);
  // Unlinks an object's (or body's) own entry from one of the lists, keeping the walk in progress valid.
  void Unlink(TCursorList<CCollidable>& list, CCollidableEntry* entry, CCollidableEntry*& walkNext);
  static bool IsLinked(const TCursorList<CCollidable>& list, const CCollidableEntry* entry);
  // Links an entry in front of the list's head, leaving the list's cursor where it was.
  static void LinkAtHead(TCursorList<CCollidable>& list, CCollidableEntry* entry);
  // Deletes the impact records that name the object.
  void DropImpactsOf(const CCollidable* obj);
  void ClearImpacts();
  // Runs f on every object (or body owner) of the list from the front; f may remove objects.
  template <class F>
  void Walk(TCursorList<CCollidable>& list, CCollidableEntry*& walkNext, F f);

  CQuadtree* tree_ = nullptr;
  TCursorList<CImpactRecord> impacts_;
  int resolveMode_ = 2;
  bool held_ = false;
  std::vector<CCollidable*> pending_;
  TCursorList<CCollidable> objects_;
  TCursorList<CCollidable> bodies_;
  int objectCount_ = 0;
  int bodyCount_ = 0;
  // The entries the walks in progress go on with, moved on when RemoveObject unlinks them.
  CCollidableEntry* objectWalkNext_ = nullptr;
  CCollidableEntry* bodyWalkNext_ = nullptr;
  // The pair the swept pass is handling, and whether a callback removed either.
  CImpactRecord* handling_ = nullptr;
  CCollidable* sweptA_ = nullptr;
  CCollidable* sweptB_ = nullptr;
  bool sweptAGone_ = false;
  bool sweptBGone_ = false;
  // The object whose update runs, and whether it was removed meanwhile.
  CCollidable* walkCurrent_ = nullptr;
  bool walkCurrentGone_ = false;
};
