#pragma once
// Shapes for the collision tests, made in one line each, and a sink that records debug outlines.
#include <memory>
#include <vector>

#include "collision/circle_shape.h"
#include "collision/debug_draw.h"
#include "collision/polygon_shape.h"
#include "collision/rigid_body.h"
#include "collision/segment_shape.h"

inline std::unique_ptr<CSegmentShape> MakeSegment(float xa, float ya, float xb, float yb) {
  auto s = std::make_unique<CSegmentShape>();
  s->SetEndpoints(xa, ya, xb, yb);
  return s;
}

inline std::unique_ptr<CCircleShape> MakeCircle(float x, float y, float r) {
  auto c = std::make_unique<CCircleShape>();
  c->SetCentre(x, y);
  c->SetRadius(r);
  return c;
}

// The outline points as x, y pairs; the centre is the first point unless given.
inline std::unique_ptr<CPolygonShape> MakePolygon(const std::vector<float>& points) {
  auto p = std::make_unique<CPolygonShape>();
  p->SetOutline(points.data(), points);
  return p;
}

// An axis-aligned box as a polygon, centred on its middle.
inline std::unique_ptr<CPolygonShape> MakeBox(float x0, float y0, float x1, float y1) {
  auto p = std::make_unique<CPolygonShape>();
  const float centre[2] = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  p->SetOutline(centre, {x0, y0, x1, y0, x1, y1, x0, y1});
  return p;
}

// Gives the shape a body with the velocity and prepares a displacement of velocity * dt.
inline CRigidBody* GiveBody(CCollidable* shape, float vx = 0.0f, float vy = 0.0f, float mass = 1.0f,
                            float restitution = 0.0f, float dt = 1.0f) {
  auto* body = new CRigidBody(mass, restitution, 0.0f, shape);
  shape->SetRigidBody(body);
  body->Velocity() = {vx, vy};
  shape->BeginMove(dt);
  return body;
}

class CRecordingDebugDraw : public CCollisionDebugDraw {
 public:
  struct Batch {
    std::vector<float> coords;
    CColorRGBA color;
    bool withAlpha;
  };
  CRecordingDebugDraw() { SetCollisionDebugDraw(this); }
  ~CRecordingDebugDraw() override { SetCollisionDebugDraw(nullptr); }
  void DrawLines(const float* coords, int lineCount, const CColorRGBA& color, bool withAlpha) override {
    batches.push_back({std::vector<float>(coords, coords + 4 * lineCount), color, withAlpha});
  }
  std::vector<Batch> batches;
};
