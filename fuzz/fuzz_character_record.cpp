// Arbitrary bytes as one character record, read into a character that a living world has just made, as a
// level or a save reads it. A record that reads whole writes back bytes that read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "fuzz/fuzz_world_setup.h"

using fuzzworld::Check;
using fuzzworld::SavedBytes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CActionWorld& world = *fuzzworld::MakeCharacterWorld("character_record", "seed");
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CCharacter* c = world.MakeCharacter(0);
  c->stats.warnOnCreate = false;
  if (c->Load(in)) {
    const std::string bytes = SavedBytes(*c);
    CCharacter* again = world.MakeCharacter(0);
    again->stats.warnOnCreate = false;
    std::istringstream back(bytes);
    Check(again->Load(back));
    Check(SavedBytes(*again) == bytes);
    world.DeleteObject(again);
  }
  world.DeleteObject(c);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
