// The built-ins that act on the current world: dialogue events, ground and water heights, particles and
// the level's ambient colour. Each fails with "JAS <name>: No Vell World Specified." while no world is
// current.
#include <cstdint>
#include <string>
#include <string_view>

#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "runtime/number_limits.h"
#include "world/action_world.h"

namespace {

// The world, or the report naming the built-in.
CActionWorld* CurrentWorldFor(const char* name) {
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) ReportJasError(std::string("JAS ") + name + ": No Vell World Specified.");
  return world;
}

// run_event and load_event check their one String argument themselves.
int QueueEvent(CJasCall& call, const char* name, bool isFile) {
  if (call.args.size() != 1) {
    ReportJasError(std::string("JAS ") + name + ": Requires Exactly 1 Arg.");
    return -1;
  }
  if (call.args[0].GetType() != kJasString) {
    ReportJasError(std::string("JAS ") + name + ": Arg 1 Must Be A String.");
    return -1;
  }
  CActionWorld* world = CurrentWorldFor(name);
  if (world == nullptr) return -1;
  world->QueueEvent(call.args[0].GetString(), isFile);
  call.result.SetNumber(0);
  return 1;
}

int RunEvent(CJasCall& call) { return QueueEvent(call, "run_event", false); }

int LoadEvent(CJasCall& call) { return QueueEvent(call, "load_event", true); }

int TerrainHeight(CJasCall& call, const char* name) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber};
  if (CheckJasArgs(call, name, 2, 2, masks) != 1) return -1;
  CActionWorld* world = CurrentWorldFor(name);
  if (world == nullptr) return -1;
  const float x = static_cast<float>(call.args[0].GetNumber());
  const float y = static_cast<float>(call.args[1].GetNumber());
  const CTerrainMaps& terrain = world->GetTerrain();
  const bool land = std::string_view(name) == "get_land_height";
  call.result.SetNumber(land ? terrain.GetGroundHeight(x, y) : terrain.GetWaterDepth(x, y));
  return 1;
}

int GetLandHeight(CJasCall& call) { return TerrainHeight(call, "get_land_height"); }

int GetWaterHeight(CJasCall& call) { return TerrainHeight(call, "get_water_height"); }

// particle_make(name, x, y, z [, vx, vy, vz [, spin]])
int ParticleMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "particle_make", 4, 8, masks) != 1) return -1;
  const std::size_t count = call.args.size();
  if (count == 5 || count == 6) {
    ReportJasError("JAS particle_make: Requires 4, 7, or 8 Args.");
    return -1;
  }
  CActionWorld* world = CurrentWorldFor("particle_make");
  if (world == nullptr) return -1;
  auto number = [&](std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); };
  CParticleRef made = world->MakeParticles(call.args[0].GetString());
  if (CParticle* particle = made.GetParticle()) {
    particle->position = CVector3D(number(1), number(2), number(3));
    particle->boundsDirty = true;
    if (count >= 7) particle->velocity = CVector3D(number(4), number(5), number(6));
    if (count == 8) particle->spin = number(7);
  }
  call.result.SetNumber(1);
  return 1;
}

// light_set_ambient(colour): the packed colour's low 32 bits are red, green, blue and alpha from the
// lowest byte up.
int LightSetAmbient(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber};
  if (CheckJasArgs(call, "light_set_ambient", 1, 1, masks) != 1) return -1;
  CActionWorld* world = CurrentWorldFor("light_set_ambient");
  if (world == nullptr) return -1;
  // A script may pass any number: NaN is 0 and a number out of range its nearest end, never undefined.
  const auto bits = static_cast<std::uint32_t>(SaturateToInt<std::int64_t>(call.args[0].GetNumber()));
  auto channel = [bits](int shift) { return static_cast<float>((bits >> shift) & 0xFF) / 255.0f; };
  world->ambientColour = CColorRGBA{channel(0), channel(8), channel(16), channel(24)};
  call.result.SetNumber(1);
  return 1;
}

// ORDER BUILTINS: the world's built-ins, in this order.
const CActionBuiltInRegistrar registrar{{RunEvent, "run_event"},           {LoadEvent, "load_event"},
                                        {GetLandHeight, "get_land_height"}, {GetWaterHeight, "get_water_height"},
                                        {ParticleMake, "particle_make"},    {LightSetAmbient, "light_set_ambient"}};

}  // namespace
