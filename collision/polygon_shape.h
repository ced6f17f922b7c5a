#pragma once
// A closed polygon outline on the ground plane (kind 4): three or more points, the last joining back to
// the first, kept as edges with a centre and a bounding rectangle. The edges store their end points
// ordered by x, so they do not keep the outline's winding and a normal may point in or out.
#include <vector>

#include "collision/collidable.h"
#include "collision/segment_geometry.h"

class CCircleShape;

struct CPolygonEdge : CSegmentGeometry {
  float yMin = 0.0f, yMax = 0.0f;

  // As a segment's end points, and the y range.
  void Set(float xa, float ya, float xb, float yb);
};

class CPolygonShape : public CCollidable {
 public:
  CPolygonShape();
  ~CPolygonShape() override;

  // False, and nothing changes, for fewer than 3 points. Otherwise the centre (which need not lie inside)
  // and the n edges are set (edge i joins point i and i + 1, the last joins point 0 and point n - 1) and
  // the bounds recomputed. points holds x, y pairs.
  bool SetOutline(const float centre[2], const float* points, int pointCount);
  bool SetOutline(const float centre[2], const std::vector<float>& points) {
    return SetOutline(centre, points.data(), static_cast<int>(points.size() / 2));
  }
  // Bounds from the edges, widened by 0.0001 where they would be empty; nothing without edges.
  void RecomputeBounds();
  void MoveBy(float ddx, float ddy);
  void MoveTo(float x, float y) { MoveBy(x - cx_, y - cy_); }
  // About the centre.
  void Scale(float f);
  void Rotate(float a);
  // Bounds included; then by the crossing count of a ray towards -x.
  bool ContainsPoint(float x, float y) const;
  // Whether the segment a-b (ax <= bx) with the given unit normal crosses any edge.
  bool AnyEdgeCrosses(float ax, float ay, float bx, float by, const float normal[2]) const;

  float GetCX() const { return cx_; }
  float GetCY() const { return cy_; }
  float GetMinX() const { return minX_; }
  float GetMaxX() const { return maxX_; }
  float GetMinY() const { return minY_; }
  float GetMaxY() const { return maxY_; }
  const std::vector<CPolygonEdge>& Edges() const { return edges_; }
  float GetDX() const { return dx_; }
  float GetDY() const { return dy_; }

  CRectBox GetRectBox() override { return {minX_, maxX_, minY_, maxY_}; }
  bool OverlapsSegment(CCollidable* other) override;
  float TimeOfImpactSegment(CCollidable* other) override { return kNoImpact; }
  float RelativeTimeOfImpactSegment(CCollidable* other) override { return kNoImpact; }
  float PenetrationDepthSegment(CCollidable* other) override { return 0.0f; }
  bool OverlapsCircle(CCollidable* other) override;
  float TimeOfImpactCircle(CCollidable* other) override { return RelativeTimeOfImpactCircle(other); }
  float RelativeTimeOfImpactCircle(CCollidable* other) override;
  float PenetrationDepthCircle(CCollidable* other) override;
  bool OverlapsPolygon(CCollidable* other) override;
  float TimeOfImpactPolygon(CCollidable* other) override { return kNoImpact; }
  float RelativeTimeOfImpactPolygon(CCollidable* other) override { return kNoImpact; }
  float PenetrationDepthPolygon(CCollidable* other) override { return 0.0f; }
  void PushOutFromSegment(CCollidable* other, float out[2]) override;
  void PushOutFromCircle(CCollidable* other, float out[2]) override;
  void PushOutFromPolygon(CCollidable* other, float out[2]) override;
  void BeginMove(float dt) override;
  void Move(float t) override;

  void Draw() override { DrawOutline(); }
  // Every edge as a line, in the shape's colour without its alpha.
  void DrawOutline() const;

 private:
  // Whether the edge is worth a disc's edge tests: the disc's (swept) box meets the edge's box.
  static bool IsCandidate(const CPolygonEdge& e, const CRectBox& disc) { return disc.Meets(e.x1, e.yMin, e.x2, e.yMax); }

  float cx_ = 0.0f, cy_ = 0.0f;
  // An outline never set has no edges and these empty bounds at the origin: it overlaps nothing.
  float minX_ = 0.0f, maxX_ = 0.0f, minY_ = 0.0f, maxY_ = 0.0f;
  std::vector<CPolygonEdge> edges_;
  float dx_ = 0.0f, dy_ = 0.0f;
};
