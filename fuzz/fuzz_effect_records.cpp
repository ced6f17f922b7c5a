// Arbitrary bytes as the level record of an explosion (first byte even) or a projectile (odd), read as a
// level body reads them. An explosion that reads is written again and must read back to the same bytes,
// then runs its updates and a world frame whatever its numbers; a projectile, read or not, is on its way
// out and goes with the next collision update.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "effects/explosion.h"
#include "effects/projectile.h"
#include "fuzz/fuzz_world_setup.h"
#include "world/class_guids.h"
#include "world/factions.h"
#include "world/make_level_object.h"

namespace {

using fuzzworld::Check;

CActionWorld& TheWorld() {
  static CActionWorld* world = [] {
    const std::string data = fuzzworld::EnterScratchRoot("effect_records") + "/Data/";
    fuzzworld::WriteFile(data + "particles/fire_01.jas",
                         "*width = 1; *height = 1; *min_life = 0.1; *max_life = 0.2; *texture = \"sky_01.tga\";\n");
    std::istringstream factions("add_faction(\"wildlife\"); add_faction(\"bandits\", \"wildlife\");");
    Check(RunFactionScript(factions));
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "seed", 16, 16);
    CActionWorld::Current = w;
    msgbox::ClearRecorded();
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CActionWorld& world = TheWorld();
  const int before = world.GetLevelObjectCount();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if ((data[0] & 1) == 0) {
    auto* explosion = MakeLevelObject<CExplosion>(&world, CExplosionFactory::Instance());
    Check(explosion != nullptr);
    if (explosion->Load(in)) {
      const std::string bytes = fuzzworld::SavedBytes(*explosion);
      auto* back = MakeLevelObject<CExplosion>(&world, CExplosionFactory::Instance());
      std::istringstream again(bytes);
      Check(back->Load(again));
      Check(fuzzworld::SavedBytes(*back) == bytes);
      world.DeleteLevelObject(back);
      // Growth, crater, scorch, particles and light on whatever numbers the record held.
      const bool finite = std::isfinite(explosion->GetSizeFactor());
      for (int i = 0; i < 3 && !explosion->ShouldRemove(); ++i) {
        const bool grows = explosion->growthTime >= 0.0f;
        explosion->UpdateEffect(0.05f * static_cast<float>(data[0] >> 1));
        const float radius = explosion->GetCircle()->GetRadius();
        Check(!grows || (radius >= CExplosion::kBuiltRadius && std::isfinite(radius)));
        Check(!finite || std::isfinite(explosion->GetSizeFactor()));
      }
      world.Update(0.02f);
    }
    // One that removed itself went with the world's frame; the rest go here.
    CClassObjectList* list = world.GetClassObjectList(kExplosionClassGuid);
    while (list != nullptr && list->GetObjectCount() > 0) world.DeleteLevelObject(list->GetObjectAt(0));
  } else {
    auto* projectile = MakeLevelObject<CProjectile>(&world, CProjectileFactory::Instance());
    Check(projectile != nullptr);
    const bool read = projectile->Load(in);
    Check(projectile->ShouldRemove() && projectile->GetShape()->ShouldRemove());
    if (read) Check(fuzzworld::SavedBytes(*projectile) == std::string(1, '\0'));
    world.Update(0.02f);
    CClassObjectList* list = world.GetClassObjectList(kProjectileClassGuid);
    Check(list != nullptr && list->GetObjectCount() == 0);
  }
  Check(world.GetLevelObjectCount() == before);
  world.GetTerrain().ClearPendingMarks();
  world.GetParticles().KillAllParticles();
  msgbox::ClearRecorded();
  return 0;
}
