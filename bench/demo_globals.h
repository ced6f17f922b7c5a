#pragma once
// Benchmarks that play on the demo data run in the source folder with the demo's global variables loaded,
// as the game is when it starts.
#include <filesystem>

#include "jas/globals.h"

inline bool EnterDemoGlobals() {
  std::filesystem::current_path(MORVANE_SOURCE_DIR);
  PendingGlobalVarsReady = true;
  return JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas");
}
