/*
 * Prepares a session's world and hands it to the playing mode. The type descriptions are loaded
 * before the level, and the world is made current before the push is requested. A saved game is
 * not read here: the playing mode's Begin does that.
 */
#include "frontend/start_level_mode.h"

#include "frontend/game_mode_manager.h"
#include "frontend/playing_game_mode.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "platform/sys/events.h"
#include "world/resource_catalogue.h"

CStartLevelMode::CStartLevelMode(CGameModeManager* manager, const std::string& name, bool isNewGame)
    : saveName(name), newGame(isNewGame), universe(manager != nullptr ? &manager->Audio() : nullptr) {}

CStartLevelMode::~CStartLevelMode() {
  // Nothing may act on the world once the session that holds it is gone.
  if (CActionWorld::Current.Get() == &universe.GetWorld()) CActionWorld::Current = nullptr;
}

bool CStartLevelMode::Begin() {
  CActionWorld& world = universe.GetWorld();
  world.LoadTypeDescriptions(GetResourceCatalogue());
  if (newGame) {
    const std::string* level = JasGlobalStore.GetString("sp_start_level");
    const std::string name = level != nullptr ? *level : std::string();
    // A missing sp_start_level takes the same path as a level that fails to load, with an empty
    // name in the message.
    if (level == nullptr || !world.LoadLevel(name, "")) {
      // Given up for the game's quit: no error, and no game is started on the part read.
      if (QuitAsked()) return true;
      ShowMessageBox("Level Loading Errror!", "Failed Loading Starting Level: " + name, MsgButtons::Ok,
                     MsgIcon::None);
      return false;
    }
  }
  if (const int* detail = JasGlobalStore.Get<int>("gfx_terrain_detail", kJasGlobalInt))
    world.GetTerrain().SetTextureDetail(*detail * 255, *detail * 255, 256);
  CActionWorld::Current = &world;
  // The playing mode gets a pointer to this mode's own universe, so this mode must outlive it.
  if (Manager() != nullptr) Manager()->RequestPush(new CPlayingGameMode(&universe, saveName, newGame));
  return true;
}

bool CStartLevelMode::End() {
  universe.GetWorld().UnloadTypeDescriptions(GetResourceCatalogue());
  return true;
}

bool CStartLevelMode::Update(float) {
  if (Manager() != nullptr) Manager()->RequestPop();
  return true;
}
