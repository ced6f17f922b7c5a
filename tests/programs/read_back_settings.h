#pragma once
// What a level saved by the game program needs to be read back by the world library in the test's own
// process: the settings of the game root in the working folder, and the frame's profile times, declared
// anew as the game's start declares them.
#include "jas/globals.h"
#include "world/resource_catalogue.h"

// False when the settings do not load.
inline bool LoadReadBackSettings() {
  PendingGlobalVarsReady = true;
  if (!JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas")) return false;
  for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"}) {
    JasGlobalStore.Remove(name);
    JasGlobalStore.DeclareFloat(name, 0);
  }
  ResetResourceCatalogueForTests();
  return true;
}
