#pragma once
// What the pixel tests on the demo meadow share: the demo's settings read from the source tree, as the
// game reads them at its start, the meadow loaded into a world of its own with the player made, and the
// texels of a texture read back.
#include <GL/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/display_list.h"
#include "platform/message_box.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "terrain/physics_gravity.h"
#include "terrain/terrain_maps.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/test_window.h"
#include "world/action_world.h"
#include "world/resource_catalogue.h"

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

// The meadow's one ground tile made by a first textured draw and then baked whole: a draw bakes only what
// its frame's budget allows, and a part first baked later, under a mark, would count as changed by the mark.
// Null when the ground did not come out as one tile.
inline CTexture* BakeWholeGround(CTerrainMaps& terrain) {
  CDrawParams params;
  terrain.SetDrawWindow(0, 0, 64, 64);
  terrain.DrawGround(params);
  if (terrain.GetTileCount() != 1) return nullptr;
  terrain.UpdateTiles();
  return terrain.GetStalePartCount() == 0 ? terrain.GetTile(0)->texture : nullptr;
}

// Ten frames of the world at noon, as a game lights the level by its clock, each drawn over black.
inline void DrawTenFramesAtNoon(CActionWorld& world) {
  for (int frame = 0; frame < 10; ++frame) {
    world.Update(1.0f / 30);
    world.ApplyTimeOfDay(12 * 60);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world.Draw();
    glFinish();
  }
}

// A window of the given size, the demo's settings and the meadow in a world of its own (the current one),
// with the player made at a spawn point as a session starts. Close puts everything back, the folder the
// test ran in included.
class MeadowWorld {
 public:
  // False, with the reason, when the window, the settings, the type descriptions, the level or the player
  // do not come up.
  bool Open(int width, int height, std::string* error) {
    // The new window loads again every texture the program's manager holds, those that tests before this
    // one in the same run left there included, by their names relative to the working folder: the demo's
    // folder is entered first, so that the demo's textures come back whole and not as failed records.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    if (!OpenTestWindow(width, height, error)) {
      std::filesystem::current_path(previous_);
      return false;
    }
    opened_ = true;
    if (!EnterDemoSettings()) return Fail(error, "the demo settings did not load");
    world = std::make_unique<CActionWorld>(nullptr);
    CActionWorld::Current = world.get();
    if (!world->LoadTypeDescriptions(GetResourceCatalogue())) return Fail(error, "the type descriptions did not load");
    if (!world->LoadLevel("meadow", "")) return Fail(error, "the meadow did not load");
    player = world->MakeCharacter(0);
    if (!player->LoadNpc("player")) return Fail(error, "the player did not load");
    player->trackedPosition[0] = player->GetX();
    player->trackedPosition[1] = player->GetY();
    return true;
  }
  void Close() {
    if (!opened_) return;
    opened_ = false;
    player = nullptr;
    if (world) world->UnloadTypeDescriptions(GetResourceCatalogue());
    world.reset();
    CActionWorld::Current = nullptr;
    CDisplayListRegistry::DeleteAll();
    glwin::Destroy();
    ResetResourceCatalogueForTests();
    std::filesystem::current_path(previous_);
  }

  std::unique_ptr<CActionWorld> world;
  CCharacter* player = nullptr;

 private:
  static bool Fail(std::string* error, const char* why) {
    *error = why;
    return false;
  }

  std::filesystem::path previous_;
  bool opened_ = false;
};

}  // namespace meadowtest
