// 250 circles with rigid bodies bouncing for 2,000 frames inside a closed wall of static polygons that
// overlap at the corners: none escapes, nothing turns NaN, and the kinetic energy stays under a ceiling
// fixed before the run.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "collision/collision_world.h"
#include "collision/overlap_penalty.h"
#include "collision/quadtree.h"
#include "collision/world_object.h"
#include "collision_fixtures.h"
#include "jas/globals.h"

namespace {

constexpr float kSide = 40.0f;     // the inner square of the arena
constexpr float kWall = 3.0f;      // wall thickness, more than the largest diameter
constexpr float kMaxRadius = 0.6f;
constexpr float kMaxSpeed = 6.0f;  // 0.1 units a frame, less than the smallest radius
constexpr float kDt = 1.0f / 60;
constexpr int kFrames = 2000;
constexpr double kEnergyCeilingFactor = 10.0;

// The test's own generator, so the scene is the same on every machine.
class CSceneRandom {
 public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t state_ = 12345;
};

// FNV-1a over the bit patterns of every circle's position and velocity, in creation order.
std::uint64_t StateHash(const std::vector<CCircleShape*>& circles) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&](float f) {
    std::uint32_t w = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) {
      h ^= (w >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  for (const CCircleShape* c : circles) {
    mix(c->GetCX());
    mix(c->GetCY());
    mix(c->GetRigidBody()->Velocity().x);
    mix(c->GetRigidBody()->Velocity().y);
  }
  return h;
}

double KineticEnergy(CCollisionWorld& world) {
  double e = 0;
  for (auto* n = world.Bodies().GetHead(); n != nullptr; n = n->next) {
    const CRigidBody* b = n->item->GetRigidBody();
    if (!n->item->IsDynamic()) continue;
    e += 0.5 * b->GetMass() * (double(b->Velocity().x) * b->Velocity().x + double(b->Velocity().y) * b->Velocity().y);
  }
  return e;
}

TEST(CollisionSoak, CirclesStayInsideTheWall) {
  const float savedPenalty = OverlapPenalty, savedMax = MaxOverlapPenalty;
  OverlapPenalty = 1.0f;
  MaxOverlapPenalty = 800.0f;

  JasGlobalStore.DeclareFloat("col_time", 0);
  JasGlobalStore.DeclareFloat("update_time", 0);
  CCollisionWorld world;
  world.BuildQuadtree(-0.1f * kSide, -0.1f * kSide, 1.1f * kSide, 1.1f * kSide, 1.2f * kSide * kSide / 640);

  const float walls[4][4] = {{-kWall, -kWall, 0, kSide + kWall},
                             {kSide, -kWall, kSide + kWall, kSide + kWall},
                             {-kWall, -kWall, kSide + kWall, 0},
                             {-kWall, kSide, kSide + kWall, kSide + kWall}};
  for (const auto& w : walls) {
    auto* box = new CPolygonShape;
    const float centre[2] = {(w[0] + w[2]) / 2, (w[1] + w[3]) / 2};
    box->SetOutline(centre, {w[0], w[1], w[2], w[1], w[2], w[3], w[0], w[3]});
    box->SetDynamic(false);
    auto* body = new CRigidBody(1e11f, 1.0f, 0, box);
    body->SetPushable(false);
    box->SetRigidBody(body);
    world.AddObject(box);
  }

  // 16 x 16 grid places, far enough apart that no two circles overlap at the start.
  CSceneRandom random;
  std::vector<CCircleShape*> circles;
  std::vector<CWorldObject*> objects;
  const float spacing = (kSide - 3.0f) / 15.0f;
  for (int i = 0; i < 250; ++i) {
    const float x = 1.5f + spacing * static_cast<float>(i % 16);
    const float y = 1.5f + spacing * static_cast<float>(i / 16);
    const float r = random.Range(0.3f, kMaxRadius);
    const float angle = random.Range(0, 6.2831853f);
    const float speed = random.Range(1.0f, kMaxSpeed);
    CCollidable* shape;
    if (i % 5 == 4) {
      auto* o = new CWorldObject;
      o->AttachCircle(x, y, r);
      o->AddRigidBody();
      o->SetMass(r * r * 4);
      o->SetElasticity(0.5f);
      objects.push_back(o);
      shape = o->GetShape();
      circles.push_back(o->GetCircle());
    } else {
      auto* c = new CCircleShape;
      c->SetCentre(x, y);
      c->SetRadius(r);
      c->SetRigidBody(new CRigidBody(r * r * 4, 1.0f, 0, c));
      shape = c;
      circles.push_back(c);
    }
    shape->GetRigidBody()->Velocity() = {speed * std::cos(angle), speed * std::sin(angle)};
    world.AddObject(shape);
  }
  ASSERT_EQ(objects.size(), 50u);

  world.InsertPending();
  for (size_t i = 0; i < circles.size(); ++i)
    for (size_t j = i + 1; j < circles.size(); ++j) ASSERT_FALSE(circles[i]->Overlaps(circles[j])) << i << " " << j;

  const double start = KineticEnergy(world);
  const double ceiling = kEnergyCeilingFactor * start;
  std::vector<double> energy;
  energy.reserve(kFrames);
  for (int frame = 0; frame < kFrames; ++frame) {
    world.Update(kDt);
    energy.push_back(KineticEnergy(world));
    ASSERT_LT(energy.back(), ceiling) << "frame " << frame << ", start " << start;
    for (const CCircleShape* c : circles) {
      const CPlaneVector& v = c->GetRigidBody()->Velocity();
      ASSERT_TRUE(std::isfinite(c->GetCX()) && std::isfinite(c->GetCY()) && std::isfinite(v.x) && std::isfinite(v.y))
          << "frame " << frame;
      ASSERT_TRUE(c->GetCX() > -kWall && c->GetCX() < kSide + kWall && c->GetCY() > -kWall &&
                  c->GetCY() < kSide + kWall)
          << "escaped at frame " << frame << ": " << c->GetCX() << ", " << c->GetCY();
    }
    if (frame % 100 == 0) {
      std::string why;
      ASSERT_TRUE(world.GetQuadtree()->Validate(&why)) << why;
    }
  }
  double peak = 0;
  for (double e : energy) peak = std::max(peak, e);
  std::printf("kinetic energy: start %.3f, peak %.3f, end %.3f\n", start, peak, energy.back());
  // The same scene gives the same bits on every run and build: a change of this value means the
  // collision step computes something else than before.
  EXPECT_EQ(StateHash(circles), 0x7716a1fe6ddc68aaull) << std::hex << StateHash(circles);

  EXPECT_EQ(world.ObjectCount(), 254);
  world.RemoveAll();  // deletes the plain shapes, and each world object with its shape
  OverlapPenalty = savedPenalty;
  MaxOverlapPenalty = savedMax;
}

}  // namespace
