// Arbitrary parameter texts for the fighting controls: the first byte picks the control ("range faction",
// "pinball", "roller", "pusher", "shoot"), the rest is its inline text. The control is pushed on a
// character of a small world with living targets, a member of another faction and loose bodies of several
// weights, with the projectile and push-circle classes registered; then 200 frames of the world run.
// Nothing may crash or hang, and the character's own values come back when its controls go.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "effects/projectile.h"
#include "effects/push_circle.h"
#include "fuzz/fuzz_world_setup.h"
#include "world/class_guids.h"
#include "world/factions.h"

namespace {

using fuzzworld::Check;

constexpr const char* kControls[] = {"range faction", "pinball", "roller", "pusher", "shoot"};

CActionWorld& World() {
  static CActionWorld* world = [] {
    fuzzworld::EnterScratchRoot("ai_controls");
    fuzzworld::AddCharacterData();
    std::istringstream factions(
        "add_faction(\"wildlife\"); add_faction(\"bandits\"); add_faction(\"player\", \"wildlife\");");
    Check(RunFactionScript(factions));
    CClassFactory::Instance()[kPushCircleClassGuid] = TClassFactory<CPushCircle>::Instance(&kPushCircleClassGuid);
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "seed", 16, 16);
    CActionWorld::Current = w;
    return w;
  }();
  return *world;
}

CCharacter* Make(CActionWorld& world, float x, float y, const char* faction, float mass) {
  CCharacter* c = world.MakeCharacter(0);
  c->stats.warnOnCreate = false;
  // Nobody dies in the run: the world would delete a dead character under the list kept here.
  c->stats.Get("health").SetBase(1e9);
  c->stats.Get("speed").SetBase(15.0);
  c->stats.Get("rot_speed").SetBase(20.0);
  c->SetPosition(x, y);
  c->trackedPosition[0] = x;
  c->trackedPosition[1] = y;
  c->SetMass(mass);
  if (faction != nullptr) c->CFaction::SetByName(faction);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CActionWorld& world = World();
  std::vector<CCharacter*> made;
  CCharacter* owner = Make(world, 8.0f, 8.0f, "bandits", 3.0f);
  owner->hardness = 2.0f;
  owner->colDamCap = 77.0f;
  made.push_back(owner);
  made.push_back(Make(world, 12.0f, 9.0f, "player", 2.0f));
  made.push_back(Make(world, 3.0f, 4.0f, "player", 2.0f));
  made.back()->GetBody()->Velocity() = CPlaneVector(2.0f, 1.0f);
  made.push_back(Make(world, 9.5f, 8.0f, "bandits", 3.0f));
  for (float mass : {2.9f, 5.0f, 50.0f, 80.0f})
    made.push_back(Make(world, 6.0f + mass * 0.05f, 11.0f - mass * 0.06f, nullptr, mass));

  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  owner->PushControl(kControls[data[0] % 5], text, false);
  for (int frame = 0; frame < 200; ++frame) world.Update(0.02f);

  // Whatever the controls did to the owner is undone when they go.
  owner->requests.clear();
  while (!owner->controls.empty()) {
    delete owner->controls.back();
    owner->controls.pop_back();
  }
  Check(owner->hardness == 2.0f && owner->colDamCap == 77.0f);
  for (CCharacter* c : made) world.DeleteObject(c);
  for (const GUID& guid : {kProjectileClassGuid, kPushCircleClassGuid})
    if (CClassObjectList* list = world.GetClassObjectList(guid))
      while (list->GetObjectCount() > 0) world.DeleteLevelObject(list->GetObjectAt(list->GetObjectCount() - 1));
  // Push circles and sensors still queued go with the next collision pass.
  world.Update(0.02f);
  world.GetTerrain().ClearPendingMarks();
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
