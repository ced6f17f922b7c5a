#pragma once
// Benchmarks that play on the demo data run in the source folder with the demo's global variables loaded,
// as the game is when it starts.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "bench/scratch_root.h"
#include "jas/globals.h"
#include "terrain/land_type.h"
#include "tests/support/test_window.h"

inline bool EnterDemoGlobals() {
  std::filesystem::current_path(MORVANE_SOURCE_DIR);
  PendingGlobalVarsReady = true;
  return JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas");
}

// The demo's two land types from the source tree, and a window of width x height to bake and draw in.
inline bool OpenDemoGroundWindow(int width, int height) {
  // No sound system is opened, so the land types report their footstep sounds: on a display each report
  // would be a box waiting for a click.
  ::setenv("MORVANE_HEADLESS", "1", 0);
  std::string error;
  if (!OpenTestWindow(width, height, &error)) return false;
  const std::string data = std::string(MORVANE_SOURCE_DIR) + "/Data/";
  for (const auto& [name, sub] : {std::pair{"path_land_type", "land_types/"}, std::pair{"path_texture", "textures/"},
                                  std::pair{"path_sound", "sounds/"}}) {
    SetBenchFolder(name, data + sub);
  }
  CLandType::Request("grass");
  CLandType::Request("dirt");
  CLandType::LoadRequested(nullptr);
  return CLandType::Count() == 2;
}
