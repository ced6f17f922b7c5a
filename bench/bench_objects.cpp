// Items and obstacles, each beside a plain anchor in the same run:
// - one collision-world update of a 64 x 64 level holding 500 obstacles (half of them standing fixed)
//   and 200 items, beside the same update with bare world-object circles of the same sizes and bodies in
//   the same places;
// - a blow that chips 50 items off an obstacle, beside making the same 50 items by hand;
// - LoadPending of 50 obstacle types, beside reading the 50 scripts' bytes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "collision/rigid_body.h"
#include "fuzz/fuzz_world_setup.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "render/model/model_desc.h"
#include "tests/render/dam_writer.h"

namespace {

// Times game objects against plain counterparts, using static fixtures that are built on first
// use. Data() writes a model and scripts into a scratch folder and loads three obstacle types;
// each world builder calls it first, so a benchmark can run without the others. ObjectWorld() and
// BareWorld() take their layout from Place(), which keeps the two comparable. HostWorld() serves
// both burst benchmarks, which clear its level objects after each round. Loaded obstacle types are
// shared as well: the loading benchmark deletes them and has to load them again before it returns.
constexpr int kObstacles = 500;
constexpr int kItems = 200;
constexpr int kTypes = 50;
constexpr float kDt = 1.0f / 60;

// Drops whatever it is sent, so the burst benchmarks spend nothing on a view's reaction to
// messages.
class CNullHandler : public CViewHandler {
 public:
  void Send(const CViewMessage*, std::int32_t) override {}
};

// Does its setup once per process and returns the data folder with a trailing slash. The scripts
// must be on disk before LoadPending(); t0 to t49 are written here but not loaded, as the two
// loading benchmarks use them later.
const std::string& Data() {
  static const std::string data = [] {
    const std::string d = fuzzworld::EnterScratchRoot("bench_objects") + "/Data/";
    std::filesystem::create_directories(d + "items");
    fuzzworld::SetFolder("path_item", d + "items/");
    damtest::Model cube = damtest::Cube(0.5f);
    damtest::AddAnimation(cube, "damage", {{0, 0.5f}});
    damtest::AddAnimation(cube, "idle", {{0, 0.5f}});
    fuzzworld::WriteFile(d + "models/box.dam", damtest::Write(cube));
    fuzzworld::WriteFile(d + "items/gem.itm", "#general\n*name = \"gem\";\n*rad = 0.3;\n*model = \"box\";\n");
    const std::string circle = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n";
    fuzzworld::WriteFile(d + "obstacles/crate.jas", circle + "*mass = 5;\n");
    fuzzworld::WriteFile(d + "obstacles/stone.jas", circle + "*is_mobile = 0;\n*life = 0;\n");
    fuzzworld::WriteFile(d + "obstacles/chipper.jas",
                         circle + "*life = 100000;\n*deb_types = {\"item\"};\n*deb_names = {\"gem\"};\n"
                                  "*deb_life_ls = {1};\n*deb_life_hs = {1};\n*deb_die_nums = {0};\n"
                                  "*deb_time_ls = {0};\n*deb_time_hs = {0};\n*deb_speed_ls = {1};\n"
                                  "*deb_speed_hs = {2};\n");
    for (int i = 0; i < kTypes; ++i) fuzzworld::WriteFile(d + "obstacles/t" + std::to_string(i) + ".jas", circle);
    for (const char* name : {"crate", "stone", "chipper"}) CObstacleDesc::Require(name);
    CObstacleDesc::LoadPending();
    msgbox::ClearRecorded();
    return d;
  }();
  return data;
}

// Places on a grid of 2-unit cells, one object a cell, none overlapping.
void Place(int i, float& x, float& y) {
  // Thirty columns a row: i = 500, the first item, falls in column 20 of row 16, at (42, 34). The
  // last, i = 699, lands at (20, 48), and x never passes 60, so all 700 objects start inside the
  // 64 x 64 level.
  x = 2.0f + static_cast<float>(i % 30) * 2.0f;
  y = 2.0f + static_cast<float>(i / 30) * 2.0f;
}

// Builds the level once and keeps it for the whole run, so a repeated benchmark call carries on
// from the state the last one left. A missing type, item or object aborts, since a smaller crowd
// would spoil the comparison.
CActionWorld& ObjectWorld() {
  static CActionWorld* world = [] {
    Data();
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("bench", 64, 64);
    const CObstacleDesc* crate = CObstacleDesc::Find("crate");
    const CObstacleDesc* stone = CObstacleDesc::Find("stone");
    CItemDesc gem;
    if (crate == nullptr || stone == nullptr || !gem.Load("gem")) std::abort();
    for (int i = 0; i < kObstacles + kItems; ++i) {
      float x, y;
      Place(i, x, y);
      if (i < kObstacles) {
        // Even numbers become crates and odd ones stones, 250 of each; BareWorld() repeats the
        // split with the same parity test.
        if (w->MakeObstacle(x, y, (i % 2 == 0 ? crate : stone)->index) == nullptr) std::abort();
      } else if (MakeItem(w, gem, x, y) == nullptr) {
        std::abort();
      }
    }
    return w;
  }();
  return *world;
}

// World objects of no class of the game: a circle with a body, moved by the collision world alone.
class CBare : public CWorldObject {};

// Mirrors ObjectWorld() by hand: radius 0.5 and mass 5 repeat the crate script, radius 0.3 the
// gem's. Change those scripts and these numbers together, or the two updates stop being
// comparable.
CActionWorld& BareWorld() {
  static CActionWorld* world = [] {
    Data();
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("bare", 64, 64);
    for (int i = 0; i < kObstacles + kItems; ++i) {
      float x, y;
      Place(i, x, y);
      auto* bare = new CBare;
      bare->AttachCircle(x, y, i < kObstacles ? 0.5f : 0.3f);
      bare->AddRigidBody();
      bare->SetMass(i < kObstacles ? 5.0f : 10.0f);
      // True for the 200 items and the 250 even obstacles, which leaves 250 fixed. The flag is
      // given to both the object and its shape.
      const bool mobile = i >= kObstacles || i % 2 == 0;
      bare->SetDynamic(mobile);
      bare->GetShape()->SetDynamic(mobile);
      w->GetCollisionWorld().AddObject(bare->GetShape());
    }
    return w;
  }();
  return *world;
}

void BM_CollisionUpdate_ObstaclesAndItems(benchmark::State& state) {
  CActionWorld& world = ObjectWorld();
  for (auto _ : state) world.GetCollisionWorld().Update(kDt);
  state.counters["objects"] = kObstacles + kItems;
}
BENCHMARK(BM_CollisionUpdate_ObstaclesAndItems)->Unit(benchmark::kMillisecond);

void BM_CollisionUpdate_BareCircles(benchmark::State& state) {
  CActionWorld& world = BareWorld();
  for (auto _ : state) world.GetCollisionWorld().Update(kDt);
  state.counters["objects"] = kObstacles + kItems;
}
BENCHMARK(BM_CollisionUpdate_BareCircles)->Unit(benchmark::kMillisecond);

// The items the last iteration made go, outside the timing.
void ClearItems(CActionWorld& world) {
  while (world.GetLevelObjectCount() > 0) world.DeleteLevelObject(world.GetLevelObject(0));
}

// The handler is a static initialised before the world, because the world's lambda uses it without
// a capture.
CActionWorld& HostWorld() {
  static CNullHandler* handler = new CNullHandler;
  static CActionWorld* world = [] {
    Data();
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("burst", 64, 64);
    handler->AddTarget(w);
    return w;
  }();
  return *world;
}

void BM_ChipBurst50(benchmark::State& state) {
  CActionWorld& world = HostWorld();
  CObstacle* target = world.MakeObstacle(32, 32, CObstacleDesc::Find("chipper")->index);
  for (auto _ : state) {
    // Restores the life before each blow, so the damage does not add up over the iterations.
    target->life = 100000;
    target->TakeDamage(50.5f, 0x40, CVector3D(1, 0, 0));
    state.PauseTiming();
    // The blow of 50.5 has to yield exactly 50 items, or its time could not be set beside the 50
    // made by hand.
    if (world.GetLevelObjectCount() != 50) std::abort();
    // Deletes every level object, not just the chips, so nothing else may be kept in that list.
    // The target is used again afterwards, so it is not among them.
    ClearItems(world);
    state.ResumeTiming();
  }
  // The world outlives this call; a target left behind would share its spot with the next call's
  // target.
  world.DeleteObject(target);
}
BENCHMARK(BM_ChipBurst50)->Unit(benchmark::kMicrosecond);

void BM_ChipBurst50_BareCreations(benchmark::State& state) {
  CActionWorld& world = HostWorld();
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      // A fresh description for each item puts 50 script loads into the timed work.
      CItemDesc gem;
      if (!gem.Load("gem")) std::abort();
      CItem* item = MakeItem(&world, gem, 31.0f, 32.0f);
      // 1.5 is midway between the 1 and 2 of the chipper script's speed lists, and the direction
      // leads away from (32, 32), where the other benchmark puts its target.
      item->GetShape()->GetRigidBody()->Velocity() = CPlaneVector(-1.5f, 0);
    }
    state.PauseTiming();
    ClearItems(world);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChipBurst50_BareCreations)->Unit(benchmark::kMicrosecond);

void BM_LoadPending50Types(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied with the clock stopped, so each timed round starts with none of the 50 types
    // present.
    CObstacleDesc::DeleteAll();
    state.ResumeTiming();
    for (int i = 0; i < kTypes; ++i) CObstacleDesc::Require("t" + std::to_string(i));
    CObstacleDesc::LoadPending();
  }
  // The three types the other cases use, back after the timed loop.
  CObstacleDesc::DeleteAll();
  // Data() will not load these a second time, and BM_ChipBurst50 uses the result of
  // Find("chipper") without a null check.
  for (const char* name : {"crate", "stone", "chipper"}) CObstacleDesc::Require(name);
  CObstacleDesc::LoadPending();
}
BENCHMARK(BM_LoadPending50Types)->Unit(benchmark::kMicrosecond);

void BM_LoadPending50Types_ReadFilesOnly(benchmark::State& state) {
  const std::string& data = Data();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int i = 0; i < kTypes; ++i) {
      std::ifstream in(data + "obstacles/t" + std::to_string(i) + ".jas", std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The sum gives DoNotOptimize() a value that depends on every file read.
      bytes += text.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_LoadPending50Types_ReadFilesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
