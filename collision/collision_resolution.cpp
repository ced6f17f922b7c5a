// What the collision step does with a candidate pair: the overlap response (OnOverlap and a velocity push
// that grows with the square of the penetration depth, the lighter body taking the larger share) and the
// recording of swept impacts in time order.
#include "collision/impact_record.h"
#include "collision/overlap_penalty.h"
#include "collision/quadtree.h"
#include "collision/rigid_body.h"

namespace {

// k times the push-out vector, or the vector at the maximum length when longer.
CPlaneVector LimitedPush(const CPlaneVector& n, float k, float maxLength) {
  CPlaneVector v = n * k;
  if (v.x * v.x + v.y * v.y > maxLength * maxLength) v = n * maxLength;
  return v;
}

}  // namespace

void CQuadtree::ResolveOverlap(CCollidable* a, CCollidable* b) {
  const bool ia = a->IgnoresMask(b->GetMask());
  const bool ib = b->IgnoresMask(a->GetMask());
  if (ia && ib) return;
  const float d = a->PenetrationDepth(b);
  if (d == 0.0f) return;
  if (!ia) a->OnOverlap(b);
  if (!ib) b->OnOverlap(a);
  CRigidBody* bodyA = a->GetRigidBody();
  CRigidBody* bodyB = b->GetRigidBody();
  if (bodyA == nullptr || bodyB == nullptr) return;
  float out[2];
  a->GetPushOut(b, out);
  const CPlaneVector n(out);
  const float ma = bodyA->GetMass();
  const float mb = bodyB->GetMass();
  const float P = OverlapPenalty;
  const float M = MaxOverlapPenalty;
  if (bodyA->IsPushable()) bodyA->Velocity() += LimitedPush(n, P * d * d * mb / (ma + mb), M);
  if (bodyB->IsPushable()) bodyB->Velocity() -= LimitedPush(n, P * d * d * ma / (ma + mb), M);
  // A body overlapping a solid outline rests against it as after an impact, so that it does not drive
  // itself further in: shoved into one (a blow against the border), it would otherwise walk on inside,
  // since the swept pass only stops bodies that meet an outline from outside and the push above is no
  // stronger once the centre is in. Overlapping circles keep to the push alone.
  const bool outline = a->GetKind() == kShapePolygon || b->GetKind() == kShapePolygon;
  if (outline && bodyA->IsSwept() && bodyB->IsSwept()) bodyA->Touch(bodyB);
}

void CQuadtree::RecordImpact(CCollidable* a, CCollidable* b, float minTime, ImpactList& impacts) {
  const bool movedA = a->IsMoved();
  const bool movedB = b->IsMoved();
  if (!movedA && !movedB) return;
  if (a->IgnoresMask(b->GetMask()) && b->IgnoresMask(a->GetMask())) return;
  if (!a->GetRigidBody()->IsSwept() || !b->GetRigidBody()->IsSwept()) return;
  float t;
  if (movedA && movedB)
    t = a->RelativeTimeOfImpact(b);
  else if (movedA)
    t = a->TimeOfImpact(b);
  else
    t = b->TimeOfImpact(a);
  if (t == kNoImpact || !(t > minTime)) return;

  // Before the first record that is later, after all records of the same time.
  impacts.CursorToTail();
  while (impacts.GetCursor() != nullptr && impacts.GetCursor()->item->time > t) impacts.Retreat();
  impacts.InsertItemAfterCursor(new CImpactRecord{a, b, t});
  impacts.ClearCursor();
}
