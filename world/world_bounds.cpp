#include "world/world_bounds.h"

#include <string>

#include "jas/errors.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

// ORDER WORLD MADE: one row a kind, in the order of EWorldMade. Each most was measured on the demo level
// under Xvfb with Mesa's software renderer, with everything of the kind made at one spot of the camp in
// view: obstacles, characters, items and floating texts cost their drawing, a push circle the capture of
// the ground it swirls, a screen effect its frame-sized textures. A lamp costs a whole lit pass of the
// scene: there even one light that reaches the whole view takes half the frames, and four, what the light
// built-ins are made to give a scene of its own, leave a fifth or less, as do eight explosions kept burning
// once their lamps are lit; a graphics card takes them in its stride. Those two stay at what the game's own
// use needs (a glyph's two blasts, a strike's, the morning's), the most the frames allowed for the rest.
constexpr CWorldMadeBound kBounds[kWorldMadeKinds] = {
    {"Obstacles", 128},
    {"Characters", 24},
    {"Items", 512},
    {"Floating Texts", 128},
    {"Ground Marks", 1024},
    {"Projectiles", 512},
    {"Explosions", 8},
    {"Lights", 4},
    {"Vortices", 64},
    {"Push Circles", 8},
    {"Screen Effects", 64},
    {"Indicators", 256},
};

}  // namespace

const CWorldMadeBound& WorldMadeBound(EWorldMade kind) { return kBounds[static_cast<std::size_t>(kind)]; }

bool WorldRoomForMake(CActionWorld& world, EWorldMade kind, const char* builtin) {
  if (world.HasRoomFor(kind)) return true;
  const CWorldMadeBound& bound = WorldMadeBound(kind);
  // One box for the built-in wherever it is called from: a script that makes one in every operation asks
  // again in each, from however many places.
  ReportJasErrorOnce(std::string("world full\n") + builtin,
                     std::string("JAS ") + builtin + ": Too Many " + bound.things + " Made.\n    Most Allowed At Once: " +
                         std::to_string(bound.most));
  return false;
}

const EWorldMade* WorldMadeKindOfClass(const GUID& guid) {
  static constexpr struct {
    const GUID* guid;
    EWorldMade kind;
  } kClasses[] = {{&kItemClassGuid, EWorldMade::kItem},
                  {&kProjectileClassGuid, EWorldMade::kProjectile},
                  {&kExplosionClassGuid, EWorldMade::kExplosion},
                  {&kLightObjectClassGuid, EWorldMade::kLight},
                  {&kVortexClassGuid, EWorldMade::kVortex},
                  {&kPushCircleClassGuid, EWorldMade::kPushCircle}};
  for (const auto& c : kClasses)
    if (*c.guid == guid) return &c.kind;
  return nullptr;
}

int CActionWorld::MadeCount(EWorldMade kind) const {
  switch (kind) {
    case EWorldMade::kFloatingText:
      return floatingTexts_.TextCount();
    case EWorldMade::kGroundMark:
      return static_cast<int>(terrain_.PendingMarkCount());
    case EWorldMade::kScreenEffect:
      return screenEffects_.Count();
    case EWorldMade::kIndicator:
      return indicators_.GroupCount();
    default:
      return made_[static_cast<std::size_t>(kind)];
  }
}

bool CActionWorld::HasRoomFor(EWorldMade kind) const { return MadeCount(kind) < WorldMadeBound(kind).most; }

CMadeTicket CActionWorld::TakeTicket(EWorldMade kind) { return CMadeTicket(&made_[static_cast<std::size_t>(kind)]); }
