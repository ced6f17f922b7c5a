// Reads arbitrary text as a region file, with its marker switches (lines marked "##" after an event term
// until an end term). The reader must stop, report through its boxes only, and leave the region with at
// most one action per term, every action of a known kind, and one character trigger per name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "objects/region.h"
#include "objects/region_reader.h"

namespace {

void CheckActions(const std::vector<CRegionAction>& actions, std::size_t& count) {
  for (const CRegionAction& a : actions) {
    fuzzworld::Check(a.kind == CRegionAction::kScript || a.kind == CRegionAction::kEvent);
    ++count;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = fuzzworld::EnterScratchRoot("region_file");
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t terms = 0;
  for (char c : text) terms += c == '#';
  CRegion region;
  {
    std::istringstream stream(text);
    CRegionReader reader("fuzz.drd", &region);
    reader.ReadStream(stream);
  }
  std::size_t actions = 0;
  CheckActions(region.examineActions, actions);
  CheckActions(region.continuousActions, actions);
  for (const CRegionOverTrigger& t : region.overTriggers) {
    CheckActions(t.actions, actions);
    fuzzworld::Check(t.interval == 1.0f && t.timer == 0.0f);
  }
  std::set<std::string> names;
  for (const CRegionCharTrigger& t : region.charTriggers) {
    fuzzworld::Check(names.insert(t.name).second);
    CheckActions(t.enterActions, actions);
    CheckActions(t.exitActions, actions);
  }
  fuzzworld::Check(actions + region.overTriggers.size() + region.charTriggers.size() <= terms);
  msgbox::ClearRecorded();
  return 0;
}
