// Arbitrary bytes as a level body whose characters are read for real, into one world that lives across
// inputs. A body that reads whole writes back a body that reads again and writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "fuzz/fuzz_world_setup.h"

using fuzzworld::Check;
using fuzzworld::WrittenBody;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CActionWorld& world = *fuzzworld::MakeCharacterWorld("level_body_characters", "seed");
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  if (world.ReadLevelBody(in)) {
    const std::string written = WrittenBody(world);
    std::istringstream again(written);
    Check(world.ReadLevelBody(again));
    Check(WrittenBody(world) == written);
  }
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
