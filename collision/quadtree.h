#pragma once
// The broad phase of the collision world: a fixed, fully built quadtree over the ground plane in which
// every collidable object is filed in the smallest node whose rectangle holds it. Each frame it re-files
// the objects that moved, enumerates the candidate pairs for the overlap pass and the swept pass, and lets
// the swept pass take an object out and put it back.
#include <string>

#include "collision/collidable.h"
#include "platform/cursor_list.h"

struct CImpactRecord;

class CQuadtreeNode {
 public:
  CQuadtreeNode(float left, float top, float right, float bottom, CQuadtreeNode* parent);
  CQuadtreeNode(const CQuadtreeNode&) = delete;
  CQuadtreeNode& operator=(const CQuadtreeNode&) = delete;
  // Children first, then the entries of both lists.
  ~CQuadtreeNode();

  // Splits into four children while the area is greater than minArea.
  void Build(float minArea);
  bool IsLeaf() const { return children_[0] == nullptr; }
  // Whether an object's rectangle-test box fits strictly inside / meets this node's rectangle.
  bool Holds(const CRectBox& box) const { return box.FitsIn(left_, top_, right_, bottom_); }
  bool IsOverlappedBy(const CRectBox& box) const { return box.Meets(left_, top_, right_, bottom_); }
  // The number of children the box meets, and the last of them.
  int OverlappedChildren(const CRectBox& box, CQuadtreeNode** last) const;
  TCursorList<CCollidable>& ListFor(const CCollidable* obj) { return obj->IsDynamic() ? dynamic_ : static_; }

  // Files an existing entry from this node down (the descent of Insert); the in-tree flag is not touched.
  void LinkEntry(CCollidable* obj, CCollidableEntry* entry);
  // Takes the object's entry out of this node's list of its kind, or of the other kind when it was filed
  // before its kind changed; ancestors' counts drop by one.
  CCollidableEntry* RemoveFromNode(CCollidable* obj);
  // The descent that follows the object's box; null when it gives up.
  CCollidableEntry* RemoveGuided(CCollidable* obj);
  // Depth-first search of the whole subtree.
  CCollidableEntry* FindHolder(CCollidable* obj);
  // Re-files the moved objects of this subtree, children first.
  void Refresh();
  // Frees every entry below and here; counts become 0.
  void Clear();

  float Left() const { return left_; }
  float Top() const { return top_; }
  float Right() const { return right_; }
  float Bottom() const { return bottom_; }
  int Count() const { return count_; }
  CQuadtreeNode* Parent() const { return parent_; }
  CQuadtreeNode* Child(int i) const { return children_[i]; }
  TCursorList<CCollidable>& DynamicList() { return dynamic_; }
  TCursorList<CCollidable>& StaticList() { return static_; }
  const TCursorList<CCollidable>& DynamicList() const { return dynamic_; }
  const TCursorList<CCollidable>& StaticList() const { return static_; }
  // Whether a walk below this node may find anything: children exist and something is filed there.
  bool ShouldDescend() const { return !IsLeaf() && count_ != 0; }
  // Used by Build only.
  void SetChildren(CQuadtreeNode* const kids[4]) {
    for (int i = 0; i < 4; ++i) children_[i] = kids[i];
  }

 private:
  friend class CQuadtree;

  void RefreshList(TCursorList<CCollidable>& list);

  float left_, top_, right_, bottom_;
  int count_ = 0;  // objects filed anywhere below this node (not in its own lists)
  TCursorList<CCollidable> dynamic_;
  TCursorList<CCollidable> static_;
  CQuadtreeNode* parent_;
  CQuadtreeNode* children_[4] = {nullptr, nullptr, nullptr, nullptr};
};

class CQuadtree {
 public:
  using ImpactList = TCursorList<CImpactRecord>;

  CQuadtree() = default;
  CQuadtree(const CQuadtree&) = delete;
  CQuadtree& operator=(const CQuadtree&) = delete;
  ~CQuadtree();

  // Builds the full node tree over the rectangle; nodes split while their area exceeds minArea.
  void Build(float left, float top, float right, float bottom, float minArea);
  // Files the object with a new entry and sets its in-tree flag.
  void Insert(CCollidable* obj);
  // Unlinks the object's entry and hands it to the caller; null, after the "Quadtree Removal Error" box,
  // when no node holds the object.
  CCollidableEntry* Remove(CCollidable* obj);
  // Re-files the moved objects.
  void Refresh();
  // ResolveOverlap for every candidate pair.
  void FindPairs();
  // RecordImpact for every candidate pair of objects that both have a rigid body.
  void FindImpacts(float minTime, ImpactList& impacts);
  // Re-links an entry taken out by Remove, recording the object's impacts later than minTime on its way.
  void Reinsert(CCollidableEntry* entry, CCollidable* obj, float minTime, ImpactList& impacts);
  // Frees all entries; the nodes stay.
  void Clear();

  // The overlap response to one candidate pair: OnOverlap calls and velocity pushes.
  static void ResolveOverlap(CCollidable* a, CCollidable* b);
  // Records the impact of a candidate pair of bodies within the frame, later than minTime, in time order.
  static void RecordImpact(CCollidable* a, CCollidable* b, float minTime, ImpactList& impacts);

  CQuadtreeNode* Root() const { return root_; }
  // Checks the structure: links of every list, counts, child rectangles, parents, flags of the filed
  // objects and that no object is filed twice. False with the first fault in *why.
  bool Validate(std::string* why = nullptr) const;

 private:
  void Pairs(CQuadtreeNode* node);
  static void PairWithSubtree(CQuadtreeNode* node, CCollidable* a);
  void Impacts(CQuadtreeNode* node, float minTime, ImpactList& impacts);
  static void ImpactWithSubtree(CQuadtreeNode* node, CCollidable* a, float minTime, ImpactList& impacts);
  void ReinsertFrom(CQuadtreeNode* node, CCollidableEntry* entry, CCollidable* obj, float minTime,
                    ImpactList& impacts);

  CQuadtreeNode* root_ = nullptr;
};
