/*
 * Chooses between continuing and starting anew by looking for lump.sav in the save folder, then
 * hands over to the start-level mode.
 */
#include "frontend/first_level_mode.h"

#include <filesystem>
#include <system_error>

#include "frontend/start_level_mode.h"
#include "jas/globals.h"
#include "platform/paths.h"
#include "shell/game_mode_manager.h"

bool CFirstLevelMode::Begin() {
  if (Manager() == nullptr) return true;
  const std::string* root = JasGlobalStore.GetString("curr_directory");
  const std::string* saves = JasGlobalStore.GetString("path_save");
  const std::string lump =
      (root != nullptr ? *root : std::string()) + (saves != nullptr ? *saves : std::string()) + kSaveName + "/lump.sav";
  // With the error code the check does not throw on a file system error; a failed check counts as
  // no saved game.
  std::error_code error;
  const bool saved = std::filesystem::is_regular_file(ResolvePath(lump), error);
  Manager()->RequestPush(new CStartLevelMode(Manager(), kSaveName, !saved));
  return true;
}

bool CFirstLevelMode::Update(float) {
  if (Manager() != nullptr) Manager()->RequestPop();
  return true;
}
