// Arbitrary bytes as a level body whose characters are read for real, into one world that lives across
// inputs. A body that reads whole writes back a body that reads again and writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "fuzz/fuzz_world_setup.h"

namespace {

using fuzzworld::Check;

std::string Written(CActionWorld& world) {
  std::ostringstream out;
  Check(world.WriteLevelBody(out));
  return out.str();
}

CActionWorld& World() {
  static CActionWorld* world = [] {
    fuzzworld::EnterScratchRoot("level_body_characters");
    fuzzworld::AddCharacterData();
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "seed", 6, 4);
    CActionWorld::Current = w;
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CActionWorld& world = World();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  if (world.ReadLevelBody(in)) {
    const std::string written = Written(world);
    std::istringstream again(written);
    Check(world.ReadLevelBody(again));
    Check(Written(world) == written);
  }
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
