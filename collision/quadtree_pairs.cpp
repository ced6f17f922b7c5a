// The candidate-pair walks of the quadtree. A pair is two objects of one node's lists, or an object of a
// node with an object of the subtree below it that its box reaches; two static objects are never paired,
// and no pair is visited twice in one walk. The first object of a pair is the one of the higher node or
// of the earlier list position.
#include "collision/quadtree.h"

#include "collision/impact_record.h"

namespace {

bool TakesPart(const CCollidable* c) { return c->Collides(); }
bool TakesPartInImpacts(const CCollidable* c) { return c->Collides() && c->GetRigidBody() != nullptr; }

// Calls visit(a, b) for the pairs of one node's own lists and of its objects with the subtrees below;
// descend(child, a) carries an object into a child's subtree. Shared by the overlap and impact walks.
template <class Filter, class Visit, class Descend>
void PairsOfNode(CQuadtreeNode* node, Filter takesPart, Visit visit, Descend descend) {
  const bool deeper = node->ShouldDescend();
  auto intoChildren = [&](CCollidable* a) {
    const CRectBox box = a->GetRectBox();  // taken after a's own pairs, whose callbacks may move it
    for (int i = 0; i < 4; ++i)
      if (node->Child(i)->IsOverlappedBy(box)) descend(node->Child(i), a);
  };
  for (CCollidableEntry* ea = node->DynamicList().GetHead(); ea != nullptr; ea = ea->next) {
    CCollidable* a = ea->item;
    if (!takesPart(a)) continue;
    for (CCollidableEntry* eb = ea->next; eb != nullptr; eb = eb->next)
      if (takesPart(eb->item)) visit(a, eb->item);
    for (CCollidableEntry* eb = node->StaticList().GetHead(); eb != nullptr; eb = eb->next)
      if (takesPart(eb->item)) visit(a, eb->item);
    if (deeper) intoChildren(a);
  }
  if (!deeper) return;
  for (CCollidableEntry* es = node->StaticList().GetHead(); es != nullptr; es = es->next)
    if (takesPart(es->item)) intoChildren(es->item);
}

// The objects of one node that an object carried down from above meets: the dynamic list, and the
// static list too when the object is dynamic.
template <class Filter, class Visit>
void PairsWithNodeLists(CQuadtreeNode* node, CCollidable* a, Filter takesPart, Visit visit) {
  for (CCollidableEntry* eb = node->DynamicList().GetHead(); eb != nullptr; eb = eb->next)
    if (takesPart(eb->item)) visit(a, eb->item);
  if (!a->IsDynamic()) return;
  for (CCollidableEntry* eb = node->StaticList().GetHead(); eb != nullptr; eb = eb->next)
    if (takesPart(eb->item)) visit(a, eb->item);
}

}  // namespace

void CQuadtree::FindPairs() {
  if (root_ != nullptr) Pairs(root_);
}

void CQuadtree::Pairs(CQuadtreeNode* node) {
  PairsOfNode(node, TakesPart, ResolveOverlap, PairWithSubtree);
  if (!node->ShouldDescend()) return;
  for (int i = 0; i < 4; ++i) Pairs(node->Child(i));
}

void CQuadtree::PairWithSubtree(CQuadtreeNode* node, CCollidable* a) {
  PairsWithNodeLists(node, a, TakesPart, ResolveOverlap);
  if (!node->ShouldDescend()) return;
  const CRectBox box = a->GetRectBox();
  for (int i = 0; i < 4; ++i)
    if (node->Child(i)->IsOverlappedBy(box)) PairWithSubtree(node->Child(i), a);
}

void CQuadtree::FindImpacts(float minTime, ImpactList& impacts) {
  if (root_ != nullptr) Impacts(root_, minTime, impacts);
}

void CQuadtree::Impacts(CQuadtreeNode* node, float minTime, ImpactList& impacts) {
  auto record = [&](CCollidable* a, CCollidable* b) { RecordImpact(a, b, minTime, impacts); };
  auto descend = [&](CQuadtreeNode* child, CCollidable* a) { ImpactWithSubtree(child, a, minTime, impacts); };
  PairsOfNode(node, TakesPartInImpacts, record, descend);
  if (!node->ShouldDescend()) return;
  for (int i = 0; i < 4; ++i) Impacts(node->Child(i), minTime, impacts);
}

void CQuadtree::ImpactWithSubtree(CQuadtreeNode* node, CCollidable* a, float minTime, ImpactList& impacts) {
  auto record = [&](CCollidable* x, CCollidable* y) { RecordImpact(x, y, minTime, impacts); };
  PairsWithNodeLists(node, a, TakesPartInImpacts, record);
  if (!node->ShouldDescend()) return;
  const CRectBox box = a->GetRectBox();
  for (int i = 0; i < 4; ++i)
    if (node->Child(i)->IsOverlappedBy(box)) ImpactWithSubtree(node->Child(i), a, minTime, impacts);
}

void CQuadtree::Reinsert(CCollidableEntry* entry, CCollidable* obj, float minTime, ImpactList& impacts) {
  if (root_ != nullptr) ReinsertFrom(root_, entry, obj, minTime, impacts);
}

void CQuadtree::ReinsertFrom(CQuadtreeNode* node, CCollidableEntry* entry, CCollidable* obj, float minTime,
                             ImpactList& impacts) {
  for (;;) {
    if (obj->Collides()) {
      auto record = [&](CCollidable* a, CCollidable* b) { RecordImpact(a, b, minTime, impacts); };
      PairsWithNodeLists(node, obj, TakesPartInImpacts, record);
    }
    if (node->IsLeaf()) {
      node->ListFor(obj).InsertAfterCursor(entry);
      return;
    }
    CQuadtreeNode* overlapped[4];
    int n = 0;
    const CRectBox box = obj->GetRectBox();
    for (int i = 0; i < 4; ++i)
      if (node->Child(i)->IsOverlappedBy(box)) overlapped[n++] = node->Child(i);
    if (n == 1 && node->Holds(box)) {
      ++node->count_;
      node = overlapped[0];
      continue;
    }
    node->ListFor(obj).InsertAfterCursor(entry);
    if (obj->Collides())
      for (int i = 0; i < n; ++i) ImpactWithSubtree(overlapped[i], obj, minTime, impacts);
    return;
  }
}
