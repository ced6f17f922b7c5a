// Arbitrary bytes as one character record, read into a character that a living world has just made, as a
// level or a save reads it. A record that reads whole writes back bytes that read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "fuzz/fuzz_world_setup.h"

namespace {

using fuzzworld::Check;

CActionWorld& World() {
  static CActionWorld* world = [] {
    fuzzworld::EnterScratchRoot("character_record");
    fuzzworld::AddCharacterData();
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "seed", 6, 4);
    CActionWorld::Current = w;
    return w;
  }();
  return *world;
}

std::string Saved(CCharacter* c) {
  std::ostringstream out;
  Check(c->Save(out));
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CActionWorld& world = World();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CCharacter* c = world.MakeCharacter(0);
  c->stats.warnOnCreate = false;
  if (c->Load(in)) {
    const std::string bytes = Saved(c);
    CCharacter* again = world.MakeCharacter(0);
    again->stats.warnOnCreate = false;
    std::istringstream back(bytes);
    Check(again->Load(back));
    Check(Saved(again) == bytes);
    world.DeleteObject(again);
  }
  world.DeleteObject(c);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
