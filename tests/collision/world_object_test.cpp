#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "collision/collision_world.h"
#include "collision/world_object.h"
#include "collision_fixtures.h"

namespace {

std::unique_ptr<CWorldObject> CircleObject(float x, float y, float r, bool body = true) {
  auto o = std::make_unique<CWorldObject>();
  o->AttachCircle(x, y, r);
  if (body) o->AddRigidBody();
  return o;
}

std::string SaveToString(CWorldObject& o) {
  std::ostringstream out;
  EXPECT_TRUE(o.Save(out));
  return out.str();
}

void PutFloat(std::string& bytes, size_t offset, float v) {
  const auto word = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(word >> (8 * i));
}

TEST(WorldObject, AttachedShapesForwardQueries) {
  auto o = CircleObject(1, 2, 0.5f);
  EXPECT_EQ(o->GetKind(), kShapeCircle);
  EXPECT_EQ(o->GetX(), 1);
  EXPECT_EQ(o->GetY(), 2);
  EXPECT_EQ(o->GetShapeSize(), 1);
  auto probe = MakeCircle(1.5f, 2, 0.5f);
  EXPECT_TRUE(o->Overlaps(probe.get()));
  EXPECT_FLOAT_EQ(o->PenetrationDepth(probe.get()), 0.5f);
  EXPECT_TRUE(probe->Overlaps(o.get()));  // the object stands for its shape as "other" too
  EXPECT_FLOAT_EQ(probe->PenetrationDepth(o.get()), 0.5f);

  const float centre[2] = {0, 0};
  CWorldObject poly;
  poly.AttachPolygon(centre, {-1, -1, 3, -1, 3, 1, -1, 1});
  EXPECT_EQ(poly.GetKind(), kShapePolygon);
  EXPECT_EQ(poly.GetShapeSize(), 4);
  EXPECT_TRUE(poly.ContainsPoint(2, 0));

  CWorldObject none;
  float out[2] = {7, 7};
  EXPECT_FALSE(none.Overlaps(probe.get()));
  EXPECT_EQ(none.PenetrationDepth(probe.get()), 0);
  EXPECT_EQ(none.TimeOfImpactCircle(probe.get()), kNoImpact);
  none.PushOutFromCircle(probe.get(), out);
  EXPECT_EQ(out[0], 7);  // nothing written
  EXPECT_FALSE(none.ContainsPoint(0, 0));
  EXPECT_FALSE(none.SetMass(2));
  none.AddRigidBody();
  none.DrawShape();
  EXPECT_EQ(none.GetShapeSize(), 0);
}

TEST(WorldObject, MasksAndFlagsReachTheShape) {
  CWorldObject o;
  o.SetMask(0x10);
  o.SetCollides(false);
  o.SetDynamic(false);
  o.AttachCircle(0, 0, 1);
  EXPECT_EQ(o.GetShape()->GetMask(), 0x10u);
  EXPECT_FALSE(o.GetShape()->Collides());
  EXPECT_FALSE(o.GetShape()->IsDynamic());
  EXPECT_FALSE(o.GetShape()->DeletesOnRemove());
  o.AddMask(0x1);
  o.RemoveMask(0x10);
  EXPECT_EQ(o.GetShape()->GetMask(), 0x1u);
  o.SetIgnoreMask(0x6);
  EXPECT_TRUE(o.GetShape()->IgnoresMask(0x2));
  EXPECT_FALSE(o.GetShape()->IgnoresMask(0x1));
  CAttachedCircle orphan;
  EXPECT_TRUE(orphan.IgnoresMask(0));  // without an owner everything is ignored
}

TEST(WorldObject, HeadingWrapsIntoOneTurn) {
  struct Case {
    float start, turn, heading;
  } cases[] = {{6.2f, 0.2f, 0.2f - (6.2831855f - 6.2f)}, {0.1f, -0.5f, 6.2831855f - 0.4f}, {1, 0, 1}};
  for (const Case& c : cases) {
    CWorldObject o;
    o.Rotate(c.start);
    o.Rotate(c.turn);
    EXPECT_NEAR(o.GetHeading(), c.heading, 1e-5);
  }
}

TEST(WorldObject, SpinAndRollingFriction) {
  auto o = CircleObject(0, 0, 1);
  o->ClearMovedFlag();
  o->GetShape()->ClearMovedFlag();
  o->SetSpin(0.00005f);
  o->UpdateMotion(0.1f);
  EXPECT_EQ(o->GetSpin(), 0);
  EXPECT_FALSE(o->IsMoved());
  EXPECT_FALSE(o->GetShape()->IsMoved());

  o->SetRollingFriction(10);
  o->SetSpin(1);
  o->UpdateMotion(0.1f);
  EXPECT_EQ(o->GetSpin(), 0);  // clamped to -spin, not reversed
  EXPECT_NEAR(o->GetHeading(), 0.1f, 1e-6);
  EXPECT_TRUE(o->GetShape()->IsMoved());

  // Drag and, on the ground, rolling friction act on the body's momentum.
  CRigidBody* body = o->GetShape()->GetRigidBody();
  body->SetMass(2);
  body->Velocity() = {1, 0};
  o->SetDrag(0.5f);
  o->SetRollingFriction(0.25f);
  o->UpdateMotion(0.1f);
  EXPECT_FLOAT_EQ(body->Force().x, -1.0f);  // airborne: drag alone
  body->Force() = {};
  body->SetAirborne(false);
  o->UpdateMotion(0.1f);
  EXPECT_FLOAT_EQ(body->Force().x, -1.5f);

  // A polygon turns with the spin.
  const float centre[2] = {0, 0};
  CWorldObject poly;
  poly.AttachPolygon(centre, {-2, -1, 2, -1, 2, 1, -2, 1});
  poly.SetSpin(std::atan(1.0f) * 20);  // a quarter turn in 0.1 s
  poly.UpdateMotion(0.1f);
  EXPECT_NEAR(poly.GetShapeSize(), 2, 1e-5);
}

TEST(WorldObject, CollideSpinsByTheTangentialSide) {
  auto me = CircleObject(0, 0, 1);
  auto other = MakeCircle(2, 0, 1);
  CRigidBody* ob = GiveBody(other.get(), -2, 1);
  me->OnCollide(other.get());
  // p = (-1, 0), rv = (-2, 1): s = 2, k = 0.5 * 4 / 1 = 2; t = (0, 1), rv . t = 1 >= 0: spin -= k.
  EXPECT_FLOAT_EQ(me->GetSpin(), -2);
  ob->Velocity() = {-2, -1};
  me->OnCollide(other.get());
  EXPECT_FLOAT_EQ(me->GetSpin(), 0);
  ob->Velocity() = {2, 0};  // moving apart: no spin
  me->OnCollide(other.get());
  EXPECT_FLOAT_EQ(me->GetSpin(), 0);
}

TEST(WorldObject, ContainsPointOfACircle) {
  auto o = CircleObject(0, 0, 1);
  EXPECT_TRUE(o->ContainsPoint(1.05f, 0));
  EXPECT_FALSE(o->ContainsPoint(1.2f, 0));
}

TEST(WorldObject, ScaleAndPositionMoveTheShape) {
  const float centre[2] = {0, 0};
  CWorldObject poly;
  poly.AttachPolygon(centre, {-1, -1, 1, -1, 1, 1, -1, 1});
  poly.ScaleSize(3);
  poly.SetPosition(10, 5);
  EXPECT_EQ(poly.GetSizeFactor(), 3);
  EXPECT_FLOAT_EQ(poly.GetPolygon()->GetMinX(), 7);
  EXPECT_EQ(poly.GetX(), 10);
  poly.SetBaseHeight(2);
  EXPECT_EQ(poly.GetZ(), 2);
  EXPECT_TRUE(poly.SetPolygonOutline(centre, {0, 0, 1, 0, 0, 1}));
  EXPECT_FALSE(poly.SetPolygonOutline(centre, {0, 0, 1, 0}));
  auto circle = CircleObject(0, 0, 1);
  EXPECT_FALSE(circle->SetPolygonOutline(centre, {0, 0, 1, 0, 0, 1}));
  poly.AttachCircle(1, 1, 2);  // a new shape resets the size factor
  EXPECT_EQ(poly.GetSizeFactor(), 1);
  EXPECT_EQ(poly.GetKind(), kShapeCircle);
}

TEST(WorldObjectRecord, RoundTrip) {
  auto o = CircleObject(3.5f, -2, 2);
  o->Rotate(1.25f);
  o->SetSpin(0.5f);
  o->SetIgnoreMask(0xdeadbeef);
  o->SetColor({0.1f, 0.2f, 0.3f, 0.4f});
  o->SetMass(4);
  o->SetElasticity(0.5f);
  o->GetShape()->GetRigidBody()->Velocity() = {1, -1};
  o->SetExtraPhysics(7);
  o->SetDrag(0.2f);
  o->SetFriction(0.3f);
  o->SetRollingFriction(0.4f);
  const std::string bytes = SaveToString(*o);
  ASSERT_EQ(bytes.size(), 73u);
  EXPECT_EQ(bytes[40], 1);

  auto copy = CircleObject(0, 0, 1);  // as a constructor would have made it
  std::istringstream in(bytes + "next");
  ASSERT_TRUE(copy->Load(in));
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "next");
  EXPECT_EQ(SaveToString(*copy), bytes);
  EXPECT_EQ(copy->GetCircle()->GetRadius(), 2);
  EXPECT_EQ(copy->GetSizeFactor(), 2);

  auto bare = CircleObject(1, 1, 1, false);
  const std::string short_record = SaveToString(*bare);
  ASSERT_EQ(short_record.size(), 41u);
  EXPECT_EQ(short_record[40], 0);
  std::istringstream in2(short_record + "X");
  auto bare2 = CircleObject(0, 0, 1, false);
  ASSERT_TRUE(bare2->Load(in2));
  EXPECT_EQ(in2.get(), 'X');  // the next object's data starts right after the has-body byte
}

TEST(WorldObjectRecord, PolygonTakesTheSavedSizeAndHeading) {
  const float centre[2] = {0, 0};
  CWorldObject saved;
  saved.AttachPolygon(centre, {-2, -1, 2, -1, 2, 1, -2, 1});
  saved.SetPosition(5, 5);
  saved.Rotate(std::atan(1.0f) * 2);
  std::string bytes = SaveToString(saved);
  CWorldObject loaded;
  loaded.AttachPolygon(centre, {-2, -1, 2, -1, 2, 1, -2, 1});
  std::istringstream in(bytes);
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_NEAR(loaded.GetHeading(), saved.GetHeading(), 1e-6);
  EXPECT_NEAR(loaded.GetPolygon()->GetMinX(), saved.GetPolygon()->GetMinX(), 1e-5);
  EXPECT_NEAR(loaded.GetPolygon()->GetMaxY(), saved.GetPolygon()->GetMaxY(), 1e-5);
}

// A size so small that the outline's corners would fall onto its centre is refused, as 0 is: applied, it
// would be saved as 0 and read back at the outline's own size.
TEST(WorldObject, APolygonKeepsItsSizeWhenANewOneWouldCollapseIt) {
  const float centre[2] = {0, 0};
  CWorldObject o;
  o.AttachPolygon(centre, {-2, -1, 2, -1, 2, 1, -2, 1});
  o.SetPosition(5, 5);
  o.SetShapeSize(1e-30f);
  EXPECT_FLOAT_EQ(o.GetShapeSize(), 4.0f);
  o.SetShapeSize(2.0f);
  EXPECT_FLOAT_EQ(o.GetShapeSize(), 2.0f);
}

// A polygon's size is the difference of two scaled corners, each rounded, and its outline turns by the
// record's heading: read from a record, written and read again, the bytes must stay, or every save moves
// the size by a float step (far from the origin, by many). Records made by hand carry headings far outside
// one turn.
TEST(WorldObjectRecord, APolygonRecordReadsBackAsWrittenAfterASecondSave) {
  const float centre[2] = {0, 0};
  const std::vector<float> outline = {-2, -1, 2, -1.5f, 2.25f, 1, -2, 1.125f};
  struct Case {
    float x, y, heading, size;
  } cases[] = {
      {5, 5, 0, 2.0f},
      {-17.25f, 3, 1.1f, 0.7000001f},
      {123456.7f, 9, 0.01f, 5.5f},
      {0.001f, 0, 5.0f, 1e-3f},
      {134.613281f, 6.5447998f, 1.97485292f, 38.618042f},
      {-117.648438f, -1957.28711f, 6.19567728f, 49.1399727f},
      {14.0380859f, -247.018311f, 6.06606007f, 19.3573017f},
      {-270.577637f, 469.436035f, 5.32355928f, 43.5695381f},
      {2.19424786e-38f, -3.35276127e-07f, -3.69731403e+28f, 4.61621931e+24f},
      {3, 4, 1000.25f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    CWorldObject made;
    made.AttachPolygon(centre, outline);
    std::string bytes = SaveToString(made);
    PutFloat(bytes, 0, c.x);
    PutFloat(bytes, 4, c.y);
    PutFloat(bytes, 8, c.heading);
    PutFloat(bytes, 16, c.size);
    for (int round = 0; round < 3; ++round) {
      CWorldObject loaded;
      loaded.AttachPolygon(centre, outline);
      std::istringstream in(bytes);
      ASSERT_TRUE(loaded.Load(in));
      const std::string again = SaveToString(loaded);
      // The first read brings the heading into one turn and the size to one the outline can take.
      if (round > 0) {
        EXPECT_EQ(again, bytes) << "x " << c.x << " size " << c.size << " round " << round;
      }
      bytes = again;
    }
  }
}

// An outline turned in steps, as the editor's turn tool turns one (its corners rounded at every step), is
// rebuilt on reading from its first shape turned once by the whole heading: its width comes out a float step
// or two off the size saved. Read and written again with nothing done to it, the record is the same bytes.
TEST(WorldObjectRecord, AnOutlineTurnedInStepsReadsBackToTheByte) {
  const float centre[2] = {0, 0};
  const std::vector<float> outline = {-2.5f, -0.4f, 2.5f, -0.4f, 2.5f, 0.4f, -2.5f, 0.4f};
  // Places and turns that a seeded sweep covers; one record in ten of them drifted before.
  std::uint32_t seed = 12345;
  const auto next = [&seed](float low, float high) {
    seed = seed * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  int drifted = 0;
  std::string first;
  for (int i = 0; i < 400; ++i) {
    CWorldObject made;
    made.AttachPolygon(centre, outline);
    made.SetPosition(next(1, 79), next(1, 79));
    for (int step = 0; step < 1 + i % 13; ++step) made.Rotate(next(-0.1f, 0.1f));
    const std::string bytes = SaveToString(made);
    CWorldObject loaded;
    loaded.AttachPolygon(centre, outline);
    std::istringstream in(bytes);
    ASSERT_TRUE(loaded.Load(in));
    if (SaveToString(loaded) != bytes && drifted++ == 0)
      first = "place " + std::to_string(made.GetX()) + ", " + std::to_string(made.GetY()) + ", heading " +
              std::to_string(made.GetHeading());
  }
  EXPECT_EQ(drifted, 0) << "first at " << first;
}

// Reading a record scales the shape by f = saved size / current size. Where f itself gives the saved width,
// f is the factor and every bound is the plain product (a 4-wide outline at (5, 5) read at 8: factor 2,
// left bound 1); only where it does not is the factor searched for among the floats around f, for the width
// nearest the saved one. A circle takes a radius of exactly half the size.
TEST(WorldObjectRecord, TheSavedSizeScalesByItsFactorOrByTheNearestThatGivesTheWidth) {
  enum Kind { kCircle, kPolygon, kSegment };
  struct Case {
    const char* name;
    Kind kind;
    float x, y, size;
    float factor;          // 0: searched; the width must then be the saved size or the nearest reachable
    float minX, maxX;      // the bounds expected along x (polygon and segment)
  } cases[] = {
      {"4 wide at (5, 5) read at 8", kPolygon, 5, 5, 8, 2, 1, 9},
      {"4 wide at (-7, 2) read at 8", kPolygon, -7, 2, 8, 2, -11, -3},
      {"4 wide at (100, 0) read at 8", kPolygon, 100, 0, 8, 2, 96, 104},
      {"4 wide at (5, 5) read at 1", kPolygon, 5, 5, 1, 0.25f, 4.5f, 5.5f},
      {"a segment 4 long at (5, 5) read at 8", kSegment, 5, 5, 8, 2, 1, 9},
      {"4 wide at (-17.25, 3) read at 0.7000001", kPolygon, -17.25f, 3, 0.7000001f, 0, 0, 0},
      {"4 wide at (123456.7, 9) read at 5.5", kPolygon, 123456.7f, 9, 5.5f, 0, 0, 0},
      {"4 wide at (33.3, 1) read at 8", kPolygon, 33.3f, 1, 8, 0, 0, 0},
      {"radius 2 at (3, 4) read at 8", kCircle, 3, 4, 8, 2, 0, 0},
      {"radius 2 at (123.4, 5) read at 1.4", kCircle, 123.4f, 5, 1.4f, 0.35f, 0, 0},
  };
  const float centre[2] = {0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto make = [&](CWorldObject& o) {
      if (c.kind == kCircle) {
        o.AttachCircle(c.x, c.y, 2);
      } else {
        o.AttachPolygon(centre, c.kind == kSegment ? std::vector<float>{-2, 0, 2, 0, 2, 0}
                                                   : std::vector<float>{-2, -1, 2, -1, 2, 1, -2, 1});
        o.SetPosition(c.x, c.y);
      }
    };
    CWorldObject saved;
    make(saved);
    std::string bytes = SaveToString(saved);
    PutFloat(bytes, 16, c.size);
    CWorldObject loaded;
    make(loaded);
    std::istringstream in(bytes);
    ASSERT_TRUE(loaded.Load(in));
    const float f = c.size / 4.0f;
    if (c.kind == kCircle) {
      EXPECT_EQ(loaded.GetCircle()->GetRadius(), 0.5f * c.size);
      EXPECT_EQ(loaded.GetSizeFactor(), c.factor);
      continue;
    }
    const CAttachedPolygon* p = loaded.GetPolygon();
    if (c.factor != 0) {
      EXPECT_EQ(loaded.GetSizeFactor(), c.factor);
      EXPECT_EQ(p->GetMinX(), c.minX);
      EXPECT_EQ(p->GetMaxX(), c.maxX);
      EXPECT_EQ(loaded.GetShapeSize(), c.size);
      continue;
    }
    // Searched: no float factor near f gives a width nearer the saved size.
    const float width = loaded.GetShapeSize();
    const float cx = p->GetCX();
    const float left = saved.GetPolygon()->GetMinX(), right = saved.GetPolygon()->GetMaxX();
    for (float g = f * 0.999f; g <= f * 1.001f; g = std::nextafter(g, 2 * f)) {
      const float w = (cx + (right - cx) * g) - (cx + (left - cx) * g);
      ASSERT_GE(std::fabs(w - c.size), std::fabs(width - c.size)) << "factor " << g;
    }
    EXPECT_NEAR(loaded.GetSizeFactor(), f, f * 1e-3f);
  }
}

TEST(WorldObjectRecord, BadFieldsAreRefused) {
  auto o = CircleObject(1, 2, 1);
  o->SetMass(3);
  const std::string good = SaveToString(*o);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    size_t offset;
    float value;
    const char* what;
  } cases[] = {
      {0, nan, "x"},  {4, INFINITY, "y"},  {8, nan, "heading"}, {12, nan, "spin"},
      {16, nan, "size"}, {16, 0, "zero size"}, {16, -4, "negative size"}, {16, INFINITY, "infinite size"},
      {24, nan, "red"}, {41, nan, "velocity"}, {49, 0, "zero mass"}, {49, -1, "negative mass"},
      {49, nan, "mass"}, {53, INFINITY, "restitution"}, {61, nan, "drag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    PutFloat(bytes, c.offset, c.value);
    auto target = CircleObject(1, 2, 1);
    target->SetMass(3);
    std::istringstream in(bytes);
    EXPECT_TRUE(target->Load(in));
    EXPECT_EQ(SaveToString(*target), good);  // the refused field kept its value, the rest loaded
  }
  // Positive masses stay as given, however small or large.
  for (float mass : {0.00005f, 1e11f}) {
    std::string bytes = good;
    PutFloat(bytes, 49, mass);
    auto target = CircleObject(1, 2, 1);
    std::istringstream in(bytes);
    ASSERT_TRUE(target->Load(in));
    EXPECT_EQ(target->GetShape()->GetRigidBody()->GetMass(), mass);
  }
}

TEST(WorldObjectRecord, ShortRecordChangesNothing) {
  auto o = CircleObject(1, 2, 1);
  const std::string good = SaveToString(*o);
  for (size_t cut : {size_t{0}, size_t{20}, size_t{40}, size_t{41}, size_t{72}}) {
    auto target = CircleObject(9, 9, 1);
    const std::string before = SaveToString(*target);
    std::istringstream in(good.substr(0, cut));
    EXPECT_FALSE(target->Load(in)) << cut;
    EXPECT_EQ(SaveToString(*target), before) << cut;
  }
}

TEST(WorldObjectRecord, BodyBlockIsConsumedWithoutABody) {
  auto o = CircleObject(1, 2, 1);
  o->SetDrag(0.7f);
  const std::string bytes = SaveToString(*o) + "Z";
  auto target = CircleObject(0, 0, 1, false);
  std::istringstream in(bytes);
  ASSERT_TRUE(target->Load(in));
  EXPECT_EQ(in.get(), 'Z');
  EXPECT_EQ(target->GetX(), 1);
  EXPECT_EQ(target->GetDrag(), 0);  // the body block is not applied
  CWorldObject shapeless;
  std::istringstream in2(bytes);
  ASSERT_TRUE(shapeless.Load(in2));  // nothing to scale or move, but the record is read whole
  EXPECT_EQ(in2.get(), 'Z');
  EXPECT_EQ(shapeless.GetSizeFactor(), 1);
}

class CLifeProbe : public CWorldObject {
 public:
  explicit CLifeProbe(int* deaths) : deaths_(deaths) {}
  ~CLifeProbe() override { ++*deaths_; }

 private:
  int* deaths_;
};

TEST(WorldObject, RemovingTheShapeDeletesTheOwnerAndTheShape) {
  int deaths = 0;
  CCollisionWorld world;
  auto* o = new CLifeProbe(&deaths);
  o->AttachCircle(0, 0, 1);
  world.AddObject(o->GetShape());
  world.InsertPending();
  o->GetShape()->SetRemove(true);
  world.RemoveDeadObjects();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(world.ObjectCount(), 0);

  // An owner that keeps itself survives; its shape stays with it, out of the world.
  CWorldObject keeper;
  keeper.SetDeleteOnRemove(false);
  keeper.AttachCircle(0, 0, 1);
  world.AddObject(keeper.GetShape());
  world.InsertPending();
  world.RemoveObject(keeper.GetShape());
  EXPECT_EQ(keeper.GetShape()->GetWorld(), nullptr);
  EXPECT_EQ(keeper.GetKind(), kShapeCircle);

  // Deleting an object whose shape is in the world leaves the shape to the world, flagged to go.
  auto* gone = new CWorldObject;
  CCollidable* shape = gone->AttachCircle(0, 0, 1);
  world.AddObject(shape);
  world.InsertPending();
  delete gone;
  EXPECT_TRUE(shape->ShouldRemove());
  EXPECT_TRUE(shape->DeletesOnRemove());
  world.RemoveDeadObjects();
  EXPECT_EQ(world.ObjectCount(), 0);
}

TEST(WorldObject, DrawsItsShapeInItsColour) {
  CRecordingDebugDraw sink;
  auto o = CircleObject(0, 0, 1);
  o->SetColor({1, 0, 0, 1});
  o->GetShape()->Draw();  // the shape's draw is the owner's
  ASSERT_EQ(sink.batches.size(), 1u);
  EXPECT_EQ(sink.batches[0].color, CColorRGBA(1, 0, 0, 1));
  EXPECT_EQ(o->GetShape()->GetColor(), CColorRGBA(1, 0, 0, 1));
}

}  // namespace
