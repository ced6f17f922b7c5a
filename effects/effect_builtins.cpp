// The script built-ins that place ground marks and make explosions and projectiles in the current world.
#include <cstdint>
#include <string>

#include "effects/explosion.h"
#include "effects/projectile.h"
#include "effects/texture_decal.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "runtime/number_limits.h"
#include "world/action_world.h"
#include "world/factions.h"
#include "world/make_level_object.h"

namespace {

float Arg(const CJasCall& call, std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); }

// The current world; without one the built-in's report, and null.
CActionWorld* WorldFor(const char* name) {
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) ReportJasError(std::string("JAS ") + name + ": No Action World Specified.");
  return world;
}

// decal_texture_make(texture, x, y, width, height [, degrees [, colour [, additive [, alpha amount
// [, alpha texture]]]]]): a texture decal in the current world's ground, baked at the terrain's next tile
// upkeep.
int DecalTextureMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasString};
  if (CheckJasArgs(call, "decal_texture_make", 5, 10, masks) != 1) return -1;
  CActionWorld* world = WorldFor("decal_texture_make");
  if (world == nullptr || !WorldRoomForMake(*world, EWorldMade::kGroundMark, "decal_texture_make")) return -1;
  const std::size_t n = call.args.size();
  auto* decal = new CTextureDecal;
  decal->texture = GetDecalTexture(call.args[0].GetString());
  decal->x = Arg(call, 1);
  decal->y = Arg(call, 2);
  decal->width = Arg(call, 3);
  decal->height = Arg(call, 4);
  if (n >= 6) decal->angle = Arg(call, 5) * 0.017453289f;
  if (n >= 7) {
    // Any number: NaN is 0 and one out of range its nearest end; red, green and blue from the lowest byte
    // of the low 32 bits up, alpha always 1.
    const auto bits = static_cast<std::uint32_t>(SaturateToInt<std::int64_t>(call.args[6].GetNumber()));
    decal->colour = UnpackColorRGB(static_cast<std::int32_t>(bits));
  }
  if (n >= 8) decal->additive = call.args[7].GetNumber() != 0.0;
  if (n >= 9) decal->alphaAmount = Arg(call, 8);
  if (n >= 10) decal->alphaTexture = GetDecalTexture(call.args[9].GetString());
  world->GetTerrain().AddMark(decal);
  call.result.SetNumber(1);
  return 1;
}

// explosion_make(x, y, radius, growth time, damage [, quiet [, stun time [, faction [, fire particle
// [, dust particle]]]]])
int ExplosionMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasString, kJasString, kJasString};
  if (CheckJasArgs(call, "explosion_make", 5, 10, masks) != 1) return -1;
  CActionWorld* world = WorldFor("explosion_make");
  if (world == nullptr || !WorldRoomForMake(*world, EWorldMade::kExplosion, "explosion_make")) return -1;
  CExplosion* explosion = MakeLevelObject<CExplosion>(world, CExplosionFactory::Instance());
  if (explosion == nullptr) {
    ReportJasError("JAS explosion_make: Error Creating Explosion Object.");
    return -1;
  }
  const std::size_t n = call.args.size();
  explosion->SetPosition(Arg(call, 0), Arg(call, 1));
  explosion->maxRadius = Arg(call, 2);
  explosion->growthTime = Arg(call, 3);
  explosion->damage = Arg(call, 4);
  if (n >= 6) explosion->quiet = call.args[5].GetNumber() != 0.0 ? 1 : 0;
  if (n >= 7) explosion->stunTime = Arg(call, 6);
  if (n >= 8) explosion->faction = GetFactionMask(call.args[7].GetString());
  if (n >= 9) {
    explosion->fireParticle = call.args[8].GetString();
    explosion->dustParticle = n >= 10 ? call.args[9].GetString() : "dust_01";
  }
  if (explosion->quiet == 0) world->GetCamera().Shake(explosion->maxRadius * 0.15f, 1.0f);
  call.result.SetNumber(1);
  return 1;
}

// projectile_make(x, y, z, vx, vy, vz, ax, ay, az, damage [, trail particle [, hit particle]])
int ProjectileMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasString, kJasString};
  if (CheckJasArgs(call, "projectile_make", 10, 12, masks) != 1) return -1;
  CActionWorld* world = WorldFor("projectile_make");
  if (world == nullptr || !WorldRoomForMake(*world, EWorldMade::kProjectile, "projectile_make")) return -1;
  CProjectile* projectile = MakeLevelObject<CProjectile>(world, CProjectileFactory::Instance());
  if (projectile == nullptr) {
    ReportJasError("JAS projectile_make: Error Creating Projectile Object.");
    return -1;
  }
  const std::size_t n = call.args.size();
  projectile->position = CVector3D(Arg(call, 0), Arg(call, 1), Arg(call, 2));
  projectile->velocity = CVector3D(Arg(call, 3), Arg(call, 4), Arg(call, 5));
  projectile->acceleration = CVector3D(Arg(call, 6), Arg(call, 7), Arg(call, 8));
  projectile->damage = Arg(call, 9);
  if (n >= 11) {
    projectile->trailParticle = call.args[10].GetString();
    projectile->hitParticle = n >= 12 ? call.args[11].GetString() : "fire_01";
  }
  call.result.SetNumber(1);
  return 1;
}

// ORDER BUILTINS: the decals', explosions' and projectiles' built-ins, in this order.
const CActionBuiltInRegistrar registrar{{DecalTextureMake, "decal_texture_make"},
                                        {ExplosionMake, "explosion_make"},
                                        {ProjectileMake, "projectile_make"}};

}  // namespace
