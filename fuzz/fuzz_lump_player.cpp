// Arbitrary bytes as the player record of a lump.sav that names a sound level: the load never writes a
// file, and a player that loads whole writes a record that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "fuzz/fuzz_world_setup.h"
#include "runtime/action_scripts.h"

namespace {

using fuzzworld::Check;

std::string Root() { return fuzzworld::EnterScratchRoot("lump_player"); }

std::map<std::string, std::string> Snapshot() { return fuzzworld::Snapshot(Root()); }

CActionWorld& World() {
  static CActionWorld* world = [] {
    auto* w = fuzzworld::MakeCharacterWorld("lump_player", "meadow");
    Check(w->SaveLevel(Root() + "/Data/saves/slot/"));
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CActionWorld& world = World();
  // The level name and the time of day, then the fuzzed player record, then empty indicator and script
  // blocks and the flag: a record that reads whole leaves the rest for them.
  std::string lump("meadow\0\0\0\x80\x42", 11);
  lump.append(reinterpret_cast<const char*>(data), size);
  const std::string slot = Root() + "/Data/saves/slot/";
  fuzzworld::WriteFile(slot + "lump.sav", lump);
  const auto before = Snapshot();
  world.LoadGame(slot);
  Check(Snapshot() == before);
  // A player whose record failed is deleted, so the last character of the list, when there is one, read its
  // record whole: it writes one that reads back to the same bytes.
  const int count = world.GetCharacterCount();
  if (count > 0) {
    const std::string bytes = fuzzworld::SavedBytes(*world.GetCharacter(count - 1));
    CCharacter* again = world.MakeCharacter(0);
    std::istringstream in(bytes);
    Check(again->Load(in));
    Check(fuzzworld::SavedBytes(*again) == bytes);
    world.DeleteObject(again);
  }
  ActionScripts::Reset();
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
