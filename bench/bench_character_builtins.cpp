// Characters reached by scripts and peers, each beside its anchor in one run:
// - this_sees_char's look among 100 characters of the name (a ring around the viewer, all in sight),
//   beside a plain nearest-distance loop over the same 100 points;
// - char_get_x of the last of 500 characters (the built-in called as a script calls it), beside a plain
//   scan of 500 names for the same one;
// - 1,000 character views packed on a host and their updates unpacked on a peer, beside a copy of the
//   same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/character_view.h"
#include "characters/current_character.h"
#include "collision/replication/view_connection.h"
#include "fuzz/fuzz_world_setup.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"

namespace {

// Stands in for a transport: messages handed to Send are dropped, so the replication scene runs
// without a network. The using line makes SetHost callable from Replicas, which needs it to turn
// one handler into the peer.
class CNullHandler : public CViewHandler {
 public:
  void Send(const CViewMessage*, std::int32_t) override {}
  using CViewHandler::SetHost;
};

// Each scene gets its own world, which is never deleted, so the references held by the scenes stay
// valid until the process ends. Making a world here does not select it: a benchmark that works
// through CActionWorld::Current sets that itself.
CActionWorld& NewWorld(const char* name) {
  fuzzworld::EnterScratchRoot("bench_character_builtins");
  fuzzworld::AddCharacterData();
  auto* w = new CActionWorld(nullptr);
  w->NewLevel(name, 128, 128);
  return *w;
}

CCharacter* Make(CActionWorld& world, const std::string& name, float x, float y) {
  CCharacter* c = world.MakeCharacter(0);
  c->stats.warnOnCreate = false;
  c->name = name;
  c->SetPosition(x, y);
  return c;
}

// ---- sight ----

struct SightScene {
  // Initialised before the constructor body runs, which the Make calls there depend on.
  CActionWorld& world = NewWorld("sight");
  CCharacter* viewer = nullptr;
  std::vector<float> xs, ys;
  SightScene() {
    viewer = Make(world, "viewer", 64, 64);
    for (int i = 0; i < 100; ++i) {
      // 0.0628 is about 2 pi / 100, so the 100 steps go once round the viewer. The radius cycles
      // through 5 to 11; i = 0 lands at (64, 59), at the smallest distance, 5.
      const float a = static_cast<float>(i) * 0.0628f;
      const float r = 5.0f + static_cast<float>(i % 7);
      xs.push_back(64 + r * std::sin(a));
      ys.push_back(64 - r * std::cos(a));
      Make(world, "t", xs.back(), ys.back());
    }
  }
};

// Built on first use, in the benchmark's setup and outside its timed loop, then shared by the look
// and its anchor so both work on the same points.
SightScene& Sight() {
  static SightScene* scene = new SightScene;
  return *scene;
}

void BM_SeesCharAmong100(benchmark::State& state) {
  SightScene& s = Sight();
  // Set on each run because the other scenes have worlds of their own and may have selected one
  // since.
  CActionWorld::Current = &s.world;
  for (auto _ : state) benchmark::DoNotOptimize(SeenCharacterDistance(*s.viewer, "t", -179.95f, 179.95f));
}
BENCHMARK(BM_SeesCharAmong100);

void BM_AnchorNearestOf100(benchmark::State& state) {
  SightScene& s = Sight();
  for (auto _ : state) {
    float best = -1;
    for (std::size_t i = 0; i < s.xs.size(); ++i) {
      const float dx = s.xs[i] - 64, dy = s.ys[i] - 64;
      const float d = std::sqrt(dx * dx + dy * dy);
      // A negative best means nothing has been measured yet; a distance is never negative, so the
      // first point always replaces it.
      if (best < 0 || d < best) best = d;
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_AnchorNearestOf100);

// ---- lookup by name ----

struct Crowd {
  CActionWorld& world = NewWorld("crowd");
  std::vector<std::string> names;
  std::vector<float> xs;
  Crowd() {
    for (int i = 0; i < 500; ++i) {
      names.push_back("npc" + std::to_string(i));
      // The x values repeat every 100 names, so npc499 stands at x = 99, the value the anchor's
      // scan finds.
      xs.push_back(static_cast<float>(i % 100));
      Make(world, names.back(), xs.back(), 3);
    }
  }
};

Crowd& TheCrowd() {
  static Crowd* crowd = new Crowd;
  return *crowd;
}

// Walks the list and returns the first handler of that name, or nullptr when none matches. It is
// called before the timed loop, so the search is not part of the figure.
JasBuiltin Builtin(const std::string& name) {
  for (const ActionBuiltIn& entry : GetActionBuiltInList())
    if (entry.name == name) return entry.handler;
  return nullptr;
}

void BM_CharGetXAmong500(benchmark::State& state) {
  Crowd& crowd = TheCrowd();
  CActionWorld::Current = &crowd.world;
  const JasBuiltin getX = Builtin("char_get_x");
  // The call and its one string argument are built once and reused, which leaves only the built-in
  // and the reading of its result in the timing.
  CJasCall call;
  call.args.emplace_back();
  call.args.back().SetString("npc499");
  for (auto _ : state) {
    getX(call);
    benchmark::DoNotOptimize(call.result.GetNumber());
  }
}
BENCHMARK(BM_CharGetXAmong500);

void BM_AnchorScanOf500Names(benchmark::State& state) {
  Crowd& crowd = TheCrowd();
  // The last name in the list, so the scan compares all 500 before it stops.
  const std::string wanted = "npc499";
  for (auto _ : state) {
    float x = 0;
    for (std::size_t i = 0; i < crowd.names.size(); ++i)
      if (crowd.names[i] == wanted) {
        x = crowd.xs[i];
        break;
      }
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_AnchorScanOf500Names);

// ---- views ----

struct Replicas {
  // Two worlds in one process play the two ends. Entry i of characters, hostViews and peerViews
  // belongs to the same pair, and the benchmark relies on that to route an update.
  CActionWorld& host = NewWorld("host");
  CActionWorld& peer = NewWorld("peer");
  CNullHandler hostHandler, peerHandler;
  std::vector<CCharacter*> characters;
  std::vector<CCharacterView*> hostViews;
  std::vector<CCharacterView*> peerViews;
  Replicas() {
    hostHandler.AddConnection(1);
    peerHandler.SetHost(false);
    peerHandler.AddConnection(2);
    for (int i = 0; i < 1000; ++i) {
      CCharacter* c = Make(host, "npc", static_cast<float>(i % 100), static_cast<float>(i / 100));
      characters.push_back(c);
      // The connection was added above, so the character's view can be fetched from it by
      // replication index straight after this call.
      hostHandler.AddReplicatedObject(c);
      hostViews.push_back(
          dynamic_cast<CCharacterView*>(hostHandler.GetConnection(0)->GetView(c->GetReplicationIndex())));
      // The peer's view is built directly on its own character instead of through peerHandler,
      // since the benchmark passes it the bytes itself.
      auto* peerView = new CCharacterView(Make(peer, "npc", 0, 0));
      peerViews.push_back(peerView);
    }
  }
};

Replicas& TheReplicas() {
  static Replicas* replicas = new Replicas;
  return *replicas;
}

void BM_Pack1000ViewsAndUnpack(benchmark::State& state) {
  Replicas& r = TheReplicas();
  float step = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Grows by 0.01 a frame and returns to 0 once past 1, so position and light differ from the
    // frame before and the views have changes to pack.
    step = step > 1 ? 0 : step + 0.01f;
    for (std::size_t i = 0; i < r.characters.size(); ++i) {
      r.characters[i]->SetPosition(static_cast<float>(i % 100) + step, static_cast<float>(i / 100));
      r.characters[i]->GetLightSpirits()->SetLight(step * 50);
      const std::unique_ptr<CViewMessage> m = r.hostViews[i]->PackUpdate();
      // A view that returns no message is skipped; it adds no bytes, yet still counts among the
      // 1,000 in the average below.
      if (m == nullptr) continue;
      bytes += m->Size();
      r.peerViews[i]->UnpackUpdate(m->Bytes());
    }
  }
  // Averages over views and frames: if each view sends 10 bytes, n frames add up to 10,000 * n,
  // and the two divisions give 10.
  state.counters["bytes_per_view"] = benchmark::Counter(static_cast<double>(bytes) / 1000.0 /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Pack1000ViewsAndUnpack);

// The same 10 bytes a view, written and read back as plain copies.
void BM_AnchorCopy1000Updates(benchmark::State& state) {
  std::vector<std::uint8_t> source(10 * 1000, 7), wire(10 * 1000), target(10 * 1000);
  for (auto _ : state) {
    // One small copy per view in each direction, following the pack and unpack steps, rather than
    // a single block copy.
    for (std::size_t i = 0; i < 1000; ++i) std::memcpy(wire.data() + i * 10, source.data() + i * 10, 10);
    for (std::size_t i = 0; i < 1000; ++i) std::memcpy(target.data() + i * 10, wire.data() + i * 10, 10);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorCopy1000Updates);

}  // namespace
