// Arbitrary bytes as the level record of a vortex (first byte even) or a push circle (odd), read as a
// level body reads them. A record that reads is written again and must read back to the same bytes; the
// world then runs a few frames with the object in it next to a body it may push, and one that does not
// read leaves nothing in the world.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "effects/push_circle.h"
#include "effects/vortex.h"
#include "fuzz/fuzz_world_setup.h"

namespace {

using fuzzworld::Check;

CActionWorld& TheWorld() {
  static CActionWorld* world = [] {
    const std::string data = fuzzworld::EnterScratchRoot("vortex_records") + "/Data/";
    fuzzworld::WriteFile(data + "particles/whisp_01.jas", "*width = 1; *height = 1; *min_life = 0.05; *max_life = 0.1;\n");
    CActionWorld* w = fuzzworld::MakeCharacterWorld("vortex_records", "seed");
    msgbox::ClearRecorded();
    return w;
  }();
  return *world;
}

std::string Saved(CLevelObject& object) {
  std::ostringstream out;
  Check(object.Save(out));
  return out.str();
}

int ClassCount(CActionWorld& world, const GUID& guid) {
  CClassObjectList* list = world.GetClassObjectList(guid);
  return list != nullptr ? list->GetObjectCount() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CActionWorld& world = TheWorld();
  const bool vortex = (data[0] & 1) == 0;
  const GUID guid = vortex ? CVortexFactory::Instance()->GetGuid() : CPushCircleFactory::Instance()->GetGuid();
  const int before = world.GetLevelObjectCount();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  CLevelObject* object = world.CreateObject(guid);
  Check(object != nullptr);
  if (!object->Load(in)) {
    world.DeleteLevelObject(object);
    Check(world.GetLevelObjectCount() == before);
    return 0;
  }
  const std::string bytes = Saved(*object);
  CLevelObject* back = world.CreateObject(guid);
  std::istringstream again(bytes);
  Check(back->Load(again));
  Check(Saved(*back) == bytes);
  world.DeleteLevelObject(back);

  // A body in the middle of the map for the object to act on, then frames until a push circle has gone
  // and a short-lived vortex has run out.
  CCharacter* body = world.MakeCharacter(0);
  Check(body != nullptr);
  body->SetPosition(3.0f, 2.0f);
  for (int frame = 0; frame < 4; ++frame) world.Update(0.05f);
  if (!vortex) Check(ClassCount(world, guid) == 0);
  // A body thrown off the map or killed in those frames has been deleted by the world already.
  for (int i = 0; i < world.GetCharacterCount(); ++i) {
    if (world.GetCharacter(i) == body) {
      world.DeleteObject(body);
      break;
    }
  }
  while (ClassCount(world, guid) > 0) {
    CClassObjectList* list = world.GetClassObjectList(guid);
    world.DeleteLevelObject(list->GetObjectAt(list->GetObjectCount() - 1));
  }
  world.Update(0.05f);
  world.GetTerrain().ClearPendingMarks();
  world.GetParticles().KillAllParticles();
  Check(world.GetLevelObjectCount() == before);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
