#pragma once
// The most the world holds at once of each kind of thing that scripts, definition files and debris make
// while it runs. A script that makes a floating text in every operation, or a crate whose debris is crates,
// would otherwise grow the world's work and memory without end; at these counts the game still draws at
// least a third of its usual frames on the software renderer (lights aside: see world_bounds.cpp) and stays
// well under a gigabyte. What a level holds as it was made in the editor or saved does not count: only what
// was made since it was read, and every floating text, ground mark waiting for its bake, screen effect and
// group of screen indicators.
//
// A make beyond its bound makes nothing. A built-in says so through the script error reporter (once for the
// built-in, each place it is called from named once on the terminal, repeats counted); debris names its
// obstacle file and key (objects/obstacle_damage.cpp). The game's own makes count too: a strike's blast or a
// turret's shot is made all the same, a footprint or a damage number beyond the most is dropped unsaid.
#include <cstddef>

class CActionWorld;
struct GUID;

// ORDER WORLD MADE
enum class EWorldMade {
  kObstacle,
  kCharacter,
  kItem,
  kFloatingText,
  // Decals, ground swirls and brush-stroke prints waiting for the terrain's next bake.
  kGroundMark,
  kProjectile,
  kExplosion,
  kLight,
  kVortex,
  kPushCircle,
  kScreenEffect,
  // Groups of screen indicators, one a name.
  kIndicator,
};
inline constexpr std::size_t kWorldMadeKinds = 12;

struct CWorldMadeBound {
  // As a built-in's message names them: "Floating Texts" (a definition file's, in lower case).
  const char* things;
  int most;
};
const CWorldMadeBound& WorldMadeBound(EWorldMade kind);

// Counts one thing of a kind against its bound for as long as the thing that holds it lives. A thing read
// from a level or a saved game holds an empty ticket.
class CMadeTicket {
 public:
  CMadeTicket() = default;
  explicit CMadeTicket(int* count) : count_(count) {
    if (count_ != nullptr) ++*count_;
  }
  CMadeTicket(CMadeTicket&& other) noexcept : count_(other.count_) { other.count_ = nullptr; }
  CMadeTicket& operator=(CMadeTicket&& other) noexcept {
    if (this != &other) {
      Release();
      count_ = other.count_;
      other.count_ = nullptr;
    }
    return *this;
  }
  CMadeTicket(const CMadeTicket&) = delete;
  CMadeTicket& operator=(const CMadeTicket&) = delete;
  ~CMadeTicket() { Release(); }

 private:
  void Release() {
    if (count_ != nullptr) --*count_;
    count_ = nullptr;
  }
  int* count_ = nullptr;
};

// The kind a class of level objects counts as (items, projectiles, explosions, light objects, vortices and
// push circles), or null for a class without a bound (a region, a skill's objects).
const EWorldMade* WorldMadeKindOfClass(const GUID& guid);

// For a built-in about to make a thing of the kind in the world: true while the world has room for it;
// otherwise the built-in's refusal ("JAS obs_make: Too Many Obstacles Made.") is reported and false.
bool WorldRoomForMake(CActionWorld& world, EWorldMade kind, const char* builtin);
