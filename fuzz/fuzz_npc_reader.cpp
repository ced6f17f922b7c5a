// Reads arbitrary text as a character definition file into a character of a world. The reader must stop,
// report through its boxes only, and leave a character whose shape is a finite circle above 0, with at
// most one queued control per term.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "characters/npc_parser.h"
#include "fuzz/fuzz_world_setup.h"
#include "render/model/model_desc.h"
#include "world/factions.h"

namespace {

CActionWorld& World() {
  static CActionWorld* world = [] {
    fuzzworld::EnterScratchRoot("npc");
    std::istringstream factions("add_faction(\"neutral\");\nadd_faction(\"villagers\", \"neutral\");\n");
    fuzzworld::Check(RunFactionScript(factions));
    for (const char* name : {"ch_max_skills", "ch_light_brackets"}) {
      JasGlobalStore.Remove(name);
      JasGlobalStore.DeclareInt(name, 0);
      *JasGlobalStore.Get<int>(name, kJasGlobalInt) = 4;
    }
    auto* w = new CActionWorld(nullptr);
    w->NewLevel("fuzz", 8, 8);
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CActionWorld& world = World();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t terms = 1;
  for (char c : text) terms += c == '#';
  CCharacter* ch = world.MakeCharacter(0);
  {
    std::istringstream stream(text);
    CNpcParser parser(ch);
    parser.ReadStream(stream);
  }
  const float radius = ch->GetCircle() != nullptr ? ch->GetCircle()->GetRadius() : -1;
  if (!std::isfinite(radius) || !(radius > 0)) std::abort();
  if (ch->requests.size() > terms) std::abort();
  if (ch->stats.attributes.size() > terms) std::abort();
  world.DeleteObject(ch);
  CModelDesc::ResetRegistry();
  msgbox::ClearRecorded();
  return 0;
}
