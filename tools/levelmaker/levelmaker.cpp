// Makes the demo's start level: a new flat level of the first land type, named by the setting
// sp_start_level, with its spawn points and ambient light, saved into path_level + sp_start_level + ".lvl".
// Run from the game's root (the folder holding Data/); the output is the same on every run.
//   levelmaker
#include <cstdio>
#include <string>

#include "jas/globals.h"
#include "platform/audio_system.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 64;
constexpr CSpawnPoint kSpawns[] = {{32.0f, 32.0f}, {28.0f, 30.0f}, {36.0f, 30.0f}, {32.0f, 26.0f}};
// A cool morning light, half of it from the level's own colour.
constexpr CColorRGBA kAmbient{0.55f, 0.6f, 0.7f, 1.0f};
constexpr float kSunWeight = 0.5f;

const std::string* Setting(const char* name) {
  const std::string* value = JasGlobalStore.GetString(name);
  if (value == nullptr) std::fprintf(stderr, "levelmaker: the setting %s is missing\n", name);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: levelmaker (run from the folder that holds Data/)\n");
    return 2;
  }
  PendingGlobalVarsReady = true;
  if (!JasGlobalStore.LoadScript("Data/global_vars/vell_globals.jas")) {
    std::fprintf(stderr, "levelmaker: no Data/global_vars/vell_globals.jas here\n");
    return 1;
  }
  const std::string* name = Setting("sp_start_level");
  const std::string* folder = Setting("path_level");
  if (name == nullptr || folder == nullptr) return 1;

  // The footstep sounds of the land types must load to be listed among the level's needs; the mix goes
  // nowhere.
  CAudioSystem audio;
  if (!audio.Init(nullptr, SoundOutput::Memory)) return 1;
  CActionWorld world(&audio);
  if (!world.LoadTypeDescriptions(GetResourceCatalogue())) {
    std::fprintf(stderr, "levelmaker: the land types could not be loaded\n");
    return 1;
  }
  world.NewLevel(*name, kColumns, kRows);
  for (const CSpawnPoint& spawn : kSpawns) world.AddSpawn(spawn.x, spawn.y);
  world.ambientColour = kAmbient;
  world.sunWeight = kSunWeight;
  if (!world.SaveLevel("")) {
    std::fprintf(stderr, "levelmaker: could not save %s%s.lvl\n", folder->c_str(), name->c_str());
    return 1;
  }
  std::printf("%s%s.lvl\n", folder->c_str(), name->c_str());
  world.UnloadTypeDescriptions(GetResourceCatalogue());
  return 0;
}
