// Arbitrary bytes read as a level body into one world that lives across inputs, as the editor's undo
// snapshots are. Whatever is read, the world still writes a body and gathers its required resources; a
// body that reads whole writes back a body that reads again and writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "world/resource_list.h"

namespace {

using fuzzworld::Check;
using fuzzworld::WrittenBody;

CActionWorld& World() {
  static CActionWorld* world = [] {
    fuzzworld::EnterScratchRoot("level_body");
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "seed", 6, 4);
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CActionWorld& world = World();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const bool read = world.ReadLevelBody(in);
  const std::string written = WrittenBody(world);
  CResourceList needs;
  InitResourceKinds(needs);
  world.GetRequiredResources(needs);
  if (read) {
    std::istringstream again(written);
    Check(world.ReadLevelBody(again));
    Check(WrittenBody(world) == written);
  }
  // Damaged texture and land-type names are new causes every time: forget them, so the log stays small.
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
