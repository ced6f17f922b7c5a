// Arbitrary bytes as a save folder's lump.sav, loaded into one world that lives across inputs. A load never
// writes: every file of the game root is as it was afterwards. A lump.sav that does not name a bare level
// name fails before the level is touched.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "platform/paths.h"
#include "runtime/action_scripts.h"

namespace {

using fuzzworld::Check;

std::string Root() { return fuzzworld::EnterScratchRoot("lump_sav"); }

std::map<std::string, std::string> Snapshot() { return fuzzworld::Snapshot(Root()); }

CActionWorld& World() {
  static CActionWorld* world = [] {
    Root();
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "meadow", 6, 4);
    Check(w->SaveLevel(""));
    Check(w->SaveLevel(Root() + "/Data/saves/slot/"));
    fuzzworld::MakeSeedLevel(*w, "cave", 3, 3);
    Check(w->SaveLevel(""));
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CActionWorld& world = World();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string slot = Root() + "/Data/saves/slot/";
  fuzzworld::WriteFile(slot + "lump.sav", bytes);
  const auto before = Snapshot();
  const std::string levelBefore = world.levelName;

  world.LoadGame(slot);
  const std::size_t nul = bytes.find('\0');
  const std::string name = nul == std::string::npos ? std::string() : bytes.substr(0, nul);
  if (nul == std::string::npos || !IsBareFileName(name)) Check(world.levelName == levelBefore);
  Check(Snapshot() == before);
  ActionScripts::Reset();
  // Damaged texture and land-type names are new causes every time: forget them, so the log stays small.
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
