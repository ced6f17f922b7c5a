// One collision-world Update with 100, 500 and 2,000 moving circles among 500 static polygons (four of
// them the arena's walls), each polygon with an unpushable body of mass 1e11, beside Box2D stepping the
// same circles and boxes (8 velocity and 3 position iterations). Both step in the same iterations, so the
// ratio survives a noisy machine: "ms" is this engine's time per Update, "box2d_ms" Box2D's per Step and
// "ratio" the first over the second.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "collision/circle_shape.h"
#include "collision/collision_world.h"
#include "collision/polygon_shape.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"

namespace {

constexpr float kSide = 200.0f;  // the terrain's width and height
// A box reaches at most 1.5 from its cell's centre and a circle at most 0.6, both under the half
// cell of 1.75, so neighbours start at least 0.5 apart.
constexpr float kCell = 3.5f;
// Includes the four walls, so 496 boxes take cells of the grid.
constexpr int kPolygons = 500;
constexpr int kWalls = 4;
constexpr float kWallThickness = 3.0f;
constexpr float kDt = 1.0f / 60;

struct CBox {
  float x0, y0, x1, y1;
};
struct CBall {
  float x, y, r, vx, vy;
};
struct CScene {
  std::vector<CBox> boxes;
  std::vector<CBall> balls;
};

// A linear congruential generator whose unsigned arithmetic wraps at 2^32. The fixed starting
// state gives the same scene for a given circle count on every run, which keeps figures
// comparable.
class CSceneRandom {
 public:
  std::uint32_t NextWord() {
    state_ = state_ * 1664525u + 1013904223u;
    // Drops the low 8 bits, which repeat with short periods in a generator of this kind, and
    // leaves a 24-bit value.
    return state_ >> 8;
  }
  // A float holds every 24-bit integer exactly, so the result stays in [0, 1) and never rounds up
  // to 1.
  float Next() { return static_cast<float>(NextWord()) / static_cast<float>(1u << 24); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t state_ = 20240611;
};

// Cells of a grid, shuffled: the first ones get a box each, the rest a circle each, so nothing overlaps.
CScene MakeScene(int circles) {
  CScene scene;
  const float s = kSide, t = kWallThickness;
  // The walls lie just outside the 200 x 200 field and overlap at the corners, leaving no gap; the
  // left one spans x from -3 to 0. They come first, which is why the box loop starts at kWalls.
  scene.boxes = {{-t, -t, 0, s + t}, {s, -t, s + t, s + t}, {-t, -t, s + t, 0}, {-t, s, s + t, s + t}};
  // 200 / 3.5 truncates to 57, giving 3,249 cells. The boxes use 496, so circles must not exceed
  // 2,753; the largest run asks for 2,000.
  const int perRow = static_cast<int>(kSide / kCell);
  std::vector<int> cells(perRow * perRow);
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) cells[i] = i;
  CSceneRandom random;
  for (int i = static_cast<int>(cells.size()) - 1; i > 0; --i) std::swap(cells[i], cells[random.NextWord() % (i + 1)]);
  // Carried on from the box loop into the circle loop, so no cell is handed out twice.
  size_t next = 0;
  for (int i = kWalls; i < kPolygons; ++i, ++next) {
    // Turns a cell number into its centre: cell 60 is column 3, row 1, so the centre is (12.25,
    // 5.25).
    const float cx = (cells[next] % perRow + 0.5f) * kCell, cy = (cells[next] / perRow + 0.5f) * kCell;
    const float hw = random.Range(0.5f, 1.5f), hh = random.Range(0.5f, 1.5f);
    scene.boxes.push_back({cx - hw, cy - hh, cx + hw, cy + hh});
  }
  for (int i = 0; i < circles; ++i, ++next) {
    const float cx = (cells[next] % perRow + 0.5f) * kCell, cy = (cells[next] / perRow + 0.5f) * kCell;
    // Angle, speed and then radius are drawn in this order; changing it changes every later ball
    // of the scene.
    const float angle = random.Range(0, 6.2831853f), speed = random.Range(2.0f, 6.0f);
    scene.balls.push_back({cx, cy, random.Range(0.4f, 0.6f), speed * std::cos(angle), speed * std::sin(angle)});
  }
  return scene;
}

// Area times a density of 1, matching the density given to Box2D's circles: r = 0.5 gives about
// 0.785.
float MassOf(const CBall& b) { return 3.14159265f * b.r * b.r; }

class CMorvaneScene {
 public:
  explicit CMorvaneScene(const CScene& scene) {
    JasGlobalStore.DeclareFloat("col_time", 0);
    JasGlobalStore.DeclareFloat("update_time", 0);
    // The tree covers -20 to 220 on both axes, which takes in the walls' outer edges at -3 and
    // 203.
    world_.BuildQuadtree(-0.1f * kSide, -0.1f * kSide, 1.1f * kSide, 1.1f * kSide, 1.2f * kSide * kSide / 640);
    for (const CBox& b : scene.boxes) {
      auto* p = new CPolygonShape;
      const float centre[2] = {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
      p->SetOutline(centre, {b.x0, b.y0, b.x1, b.y0, b.x1, b.y1, b.x0, b.y1});
      p->SetDynamic(false);
      auto* body = new CRigidBody(1e11f, 1.0f, 0, p);
      body->SetPushable(false);
      // The links go both ways: the body was given its shape on construction, and the shape is
      // given its body here.
      p->SetRigidBody(body);
      world_.AddObject(p);
    }
    for (const CBall& b : scene.balls) {
      auto* c = new CCircleShape;
      c->SetCentre(b.x, b.y);
      c->SetRadius(b.r);
      c->SetRigidBody(new CRigidBody(MassOf(b), 1.0f, 0, c));
      c->GetRigidBody()->Velocity() = {b.vx, b.vy};
      world_.AddObject(c);
    }
    // Inserts everything added above in one go, before the first Step.
    world_.InsertPending();
  }
  void Step() { world_.Update(kDt); }

 private:
  CCollisionWorld world_;
};

class CBox2DScene {
 public:
  explicit CBox2DScene(const CScene& scene) : world_(b2Vec2(0, 0)) {
    for (const CBox& b : scene.boxes) {
      // A b2BodyDef is static by default, so boxes and walls never move; only the balls below are
      // made dynamic.
      b2BodyDef def;
      def.position.Set((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
      b2Body* body = world_.CreateBody(&def);
      b2PolygonShape box;
      // SetAsBox takes half extents: the left wall, 3 wide and 206 high, becomes 1.5 by 103.
      box.SetAsBox((b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.restitution = 1.0f;
      fixture.friction = 0;
      // CreateFixture copies the shape, so the local one may go out of scope.
      body->CreateFixture(&fixture);
    }
    for (const CBall& b : scene.balls) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(b.x, b.y);
      def.linearVelocity.Set(b.vx, b.vy);
      b2Body* body = world_.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = b.r;
      b2FixtureDef fixture;
      fixture.shape = &circle;
      fixture.density = 1.0f;  // mass pi r^2, as above
      fixture.restitution = 1.0f;
      fixture.friction = 0;
      body->CreateFixture(&fixture);
    }
  }
  void Step() { world_.Step(kDt, 8, 3); }

 private:
  b2World world_;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_CollisionBesideBox2D(benchmark::State& state) {
  const CScene scene = MakeScene(static_cast<int>(state.range(0)));
  // Both engines start from the same scene, rebuilt whenever the library calls this function
  // again, so no run inherits positions from an earlier one.
  CMorvaneScene morvane(scene);
  CBox2DScene box2d(scene);
  for (int i = 0; i < 30; ++i) {  // both settle past their first frames
    morvane.Step();
    box2d.Step();
  }
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    morvane.Step();
    auto t1 = std::chrono::steady_clock::now();
    box2d.Step();
    auto t2 = std::chrono::steady_clock::now();
    ours += Milliseconds(t1 - t0);
    theirs += Milliseconds(t2 - t1);
    // Reports only this engine's step as the iteration time. Registration must keep UseManualTime,
    // or the reported time would cover Box2D's step as well.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / n;
  state.counters["box2d_ms"] = theirs / n;
  // Divides totals, as the iteration count cancels out: 30 ms against 20 ms gives 1.5, and a value
  // above 1 means this engine is the slower.
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_CollisionBesideBox2D)->Arg(100)->Arg(500)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
