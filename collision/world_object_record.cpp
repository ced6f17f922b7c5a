// The world-object record: 41 little-endian bytes (position, heading, spin, size, ignore mask, colour,
// has-body byte), then 32 more when a body follows (velocity, mass, restitution and the four physics
// values of the object). Derived classes write their own data after it.
#include <bit>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "collision/rigid_body.h"
#include "collision/world_object.h"
#include "platform/byte_order.h"

namespace {

constexpr int kBodyBytes = CWorldObject::kRecordSizeWithBody - CWorldObject::kRecordSize;

void AppendFloat(std::vector<std::uint8_t>& out, float v) { AppendLe32(out, std::bit_cast<std::uint32_t>(v)); }

// Reads floats and words in order from a checked buffer.
class CRecordCursor {
 public:
  explicit CRecordCursor(const std::uint8_t* p) : p_(p) {}
  float Float() { return std::bit_cast<float>(Word()); }
  std::uint32_t Word() {
    const std::uint32_t v = LoadLe32(p_);
    p_ += 4;
    return v;
  }
  std::uint8_t Byte() { return *p_++; }

 private:
  const std::uint8_t* p_;
};

// Keeps the old value when the record's is not finite.
void TakeFinite(float& field, float value) {
  if (std::isfinite(value)) field = value;
}

}  // namespace

bool CWorldObject::Save(std::ostream& out) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kRecordSizeWithBody);
  AppendFloat(bytes, GetX());
  AppendFloat(bytes, GetY());
  AppendFloat(bytes, heading_);
  AppendFloat(bytes, spin_);
  const float width = GetShapeSize();
  AppendFloat(bytes, width == readWidth_ ? readSize_ : width);
  AppendLe32(bytes, ignoreMask_);
  const CColorRGBA& color = GetColor();
  for (float c : {color.r, color.g, color.b, color.a}) AppendFloat(bytes, c);
  CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr;
  bytes.push_back(body != nullptr ? 1 : 0);
  if (body != nullptr) {
    AppendFloat(bytes, body->Velocity().x);
    AppendFloat(bytes, body->Velocity().y);
    AppendFloat(bytes, body->GetMass());
    AppendFloat(bytes, body->GetRestitution());
    for (float v : {extraPhysics_, drag_, friction_, rollingFriction_}) AppendFloat(bytes, v);
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool CWorldObject::Load(std::istream& in) {
  // The whole record is read before any of it is applied, so a record cut short changes nothing.
  std::uint8_t bytes[kRecordSizeWithBody];
  if (!in.read(reinterpret_cast<char*>(bytes), kRecordSize)) return false;
  const bool hasBody = bytes[kRecordSize - 1] == 1;
  if (hasBody && !in.read(reinterpret_cast<char*>(bytes + kRecordSize), kBodyBytes)) return false;

  CRecordCursor record(bytes);
  const float x = record.Float();
  const float y = record.Float();
  float px = GetX(), py = GetY();
  TakeFinite(px, x);
  TakeFinite(py, y);
  SetPosition(px, py);

  const float heading = record.Float();
  if (std::isfinite(heading)) {
    // The outline turns by what the heading turned once brought into one turn, not by the raw difference:
    // a record's heading of 1e28 would otherwise turn it by an angle that the same heading, saved in one
    // turn and read again, does not, and the object would read back with another outline.
    const float before = heading_;
    SetMoved(true);
    TurnHeading(heading - heading_);
    if (CAttachedPolygon* p = GetPolygon()) p->Rotate(heading_ - before);
  }
  TakeFinite(spin_, record.Float());

  readSize_ = record.Float();
  readWidth_ = SetShapeSize(readSize_) ? GetShapeSize() : -1.0f;

  ignoreMask_ = record.Word();
  CColorRGBA color = GetColor();
  for (float* c : {&color.r, &color.g, &color.b, &color.a}) TakeFinite(*c, record.Float());
  SetColor(color);
  record.Byte();

  // A body block for an object without a body has been consumed above and is not applied.
  CRigidBody* body = shape_ != nullptr ? shape_->GetRigidBody() : nullptr;
  if (hasBody && body != nullptr) {
    TakeFinite(body->Velocity().x, record.Float());
    TakeFinite(body->Velocity().y, record.Float());
    body->SetMass(record.Float());
    float e = body->GetRestitution();
    TakeFinite(e, record.Float());
    body->SetRestitution(e);
    for (float* v : {&extraPhysics_, &drag_, &friction_, &rollingFriction_}) TakeFinite(*v, record.Float());
  }
  return true;
}
