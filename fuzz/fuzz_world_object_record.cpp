// Reads arbitrary bytes as world-object records into a circle object with a body, a polygon object
// without one and an object without a shape. No field the record sets directly is left not finite, and
// no mass is left that is not positive (extreme but finite sizes and positions may still overflow the
// geometry they scale or move); a record that loaded saves back to a record of the right size that loads
// again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "collision/rigid_body.h"
#include "collision/world_object.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckFinite(CWorldObject& o) {
  for (float v : {o.GetHeading(), o.GetSpin(), o.GetExtraPhysics(), o.GetDrag(), o.GetFriction(),
                  o.GetRollingFriction(), o.GetColor().r, o.GetColor().g, o.GetColor().b, o.GetColor().a})
    Check(std::isfinite(v));
  if (o.GetCircle() != nullptr) Check(std::isfinite(o.GetX()) && std::isfinite(o.GetY()));
  Check(o.GetHeading() >= 0.0f && o.GetHeading() < 6.2831855f);
  if (CCollidable* shape = o.GetShape(); shape != nullptr && shape->GetRigidBody() != nullptr) {
    const CRigidBody* body = shape->GetRigidBody();
    Check(std::isfinite(body->Velocity().x) && std::isfinite(body->Velocity().y));
    Check(std::isfinite(body->GetRestitution()));
    Check(CRigidBody::IsValidMass(body->GetMass()));
  }
}

// Loads one record after another until the stream runs out; each success must save and load again.
void LoadAll(CWorldObject& o, const std::string& bytes) {
  std::istringstream in(bytes);
  while (o.Load(in)) {
    CheckFinite(o);
    std::ostringstream out;
    Check(o.Save(out));
    const bool body = o.GetShape() != nullptr && o.GetShape()->GetRigidBody() != nullptr;
    Check(out.str().size() == static_cast<size_t>(body ? CWorldObject::kRecordSizeWithBody : CWorldObject::kRecordSize));
    std::istringstream again(out.str());
    Check(o.Load(again));
    CheckFinite(o);
  }
  CheckFinite(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  CWorldObject circle;
  circle.AttachCircle(1, 2, 0.5f);
  circle.AddRigidBody();
  LoadAll(circle, bytes);

  const float centre[2] = {0, 0};
  CWorldObject polygon;
  polygon.AttachPolygon(centre, {-1, -1, 2, -1, 2, 3, -1, 1});
  LoadAll(polygon, bytes);

  CWorldObject none;
  LoadAll(none, bytes);
  return 0;
}
