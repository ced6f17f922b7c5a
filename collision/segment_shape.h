#pragma once
// A line segment on the ground plane (kind 2). Segments are made as short-lived probes, so their times of
// impact against segments and polygons are trivial.
#include "collision/collidable.h"
#include "collision/segment_geometry.h"

class CSegmentShape : public CCollidable {
 public:
  CSegmentShape();
  ~CSegmentShape() override;

  void SetEndpoints(float xa, float ya, float xb, float yb) { geometry_.Set(xa, ya, xb, yb); }
  const CSegmentGeometry& Geometry() const { return geometry_; }
  float GetDX() const { return dx_; }
  float GetDY() const { return dy_; }

  CRectBox GetRectBox() override;
  bool OverlapsSegment(CCollidable* other) override;
  float TimeOfImpactSegment(CCollidable* other) override { return kNoImpact; }
  float RelativeTimeOfImpactSegment(CCollidable* other) override { return kNoImpact; }
  float PenetrationDepthSegment(CCollidable* other) override { return 0.0f; }
  bool OverlapsCircle(CCollidable* other) override;
  float TimeOfImpactCircle(CCollidable* other) override;
  float RelativeTimeOfImpactCircle(CCollidable* other) override;
  float PenetrationDepthCircle(CCollidable* other) override;
  bool OverlapsPolygon(CCollidable* other) override;
  float TimeOfImpactPolygon(CCollidable* other) override;
  float RelativeTimeOfImpactPolygon(CCollidable* other) override;
  float PenetrationDepthPolygon(CCollidable* other) override;
  void PushOutFromSegment(CCollidable* other, float out[2]) override;
  void PushOutFromCircle(CCollidable* other, float out[2]) override;
  void PushOutFromPolygon(CCollidable* other, float out[2]) override;
  void BeginMove(float dt) override;
  void Move(float t) override;

  void Draw() override { DrawOutline(); }
  // One line from the first to the second end point, in the shape's colour with its alpha.
  void DrawOutline() const;

 private:
  CSegmentGeometry geometry_;
  float dx_ = 0.0f, dy_ = 0.0f;
};
