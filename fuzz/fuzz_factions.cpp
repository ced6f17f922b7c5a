// Arbitrary text run as the faction file: add_faction with any arguments, in any number, and the lookups
// on whatever table results.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/message_box.h"
#include "world/factions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  RunFactionScript(in);
  // A faction is declared with a name; the empty name is a faction only when the script declared it.
  if (FactionCount() == 0 && (GetFactionMask("") != 0 || !GetFactionName(1).empty())) std::abort();
  ClearFactions();
  if (FactionCount() != 0) std::abort();
  msgbox::ClearRecorded();
  return 0;
}
