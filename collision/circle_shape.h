#pragma once
// A disc on the ground plane (kind 3): the usual collision shape of characters, items and effects.
#include "collision/collidable.h"

class CCircleShape : public CCollidable {
 public:
  CCircleShape();
  ~CCircleShape() override;

  float GetCX() const { return cx_; }
  float GetCY() const { return cy_; }
  void SetCentre(float x, float y) { cx_ = x; cy_ = y; }
  float GetRadius() const { return r_; }
  void SetRadius(float r) { r_ = r; }
  float GetDX() const { return dx_; }
  float GetDY() const { return dy_; }

  CRectBox GetRectBox() override;
  // The rectangle-test box of a disc of another radius at this centre (with this frame's sweep).
  CRectBox RectBoxWithRadius(float radius) const;
  bool OverlapsSegment(CCollidable* other) override;
  float TimeOfImpactSegment(CCollidable* other) override;
  float RelativeTimeOfImpactSegment(CCollidable* other) override;
  float PenetrationDepthSegment(CCollidable* other) override;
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
  // Fifteen lines round the circle, in the shape's colour with its alpha.
  void DrawOutline() const;

 private:
  // The box the rectangle tests use: the centre, widened by this frame's sweep while the moved flag is set.
  void SweptBox(float& xMin, float& xMax, float& yMin, float& yMax) const;

  float cx_ = 0.0f, cy_ = 0.0f;
  float dx_ = 0.0f, dy_ = 0.0f;
  float r_ = 1.0f;
};
