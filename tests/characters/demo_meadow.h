#pragma once
// What the pixel tests on the demo meadow share: the demo's settings read from the source tree, as the
// game reads them at its start, and the texels of a texture read back.
#include <GL/gl.h>

#include <filesystem>
#include <vector>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "platform/texture.h"
#include "terrain/physics_gravity.h"
#include "world/resource_catalogue.h"
#include "tests/support/gl_pixels.h"

namespace meadowtest {

// Works in the source tree from here on: its settings, gravity, an empty resource catalogue and the
// profile times the world's frame writes. False when the settings do not load.
inline bool EnterDemoSettings() {
  msgbox::ClearRecorded();
  std::filesystem::current_path(MORVANE_SOURCE_DIR);
  PendingGlobalVarsReady = true;
  if (!JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas")) return false;
  ResetResourceCatalogueForTests();
  PhysicsGravity = *JasGlobalStore.Get<float>("env_gravity");
  for (const char* name : {"maps_time", "col_time", "update_time", "part_time", "light_time", "world_time"})
    JasGlobalStore.DeclareFloat(name, 0);
  return true;
}

using ::TexturePixels;

}  // namespace meadowtest
