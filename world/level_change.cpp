// A level change requested by the game built-ins that move the player to another level: served at the
// start of the next world update. A new game starts afresh in its save folder; otherwise the game is saved
// (naming the level being entered) while the player lives. Either way the next level is loaded and the
// player carried over.
#include <filesystem>
#include <sstream>
#include <system_error>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/file_handler.h"
#include "platform/paths.h"
#include "runtime/action_scripts.h"
#include "world/action_world.h"
#include "world/save_folder.h"

namespace {

std::string WithoutTrailingSeparators(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool IsOwnSaveFolder(const std::string& folder) {
  const std::string* root = JasGlobalStore.GetString("curr_directory");
  const std::string* saves = JasGlobalStore.GetString("path_save");
  if (root == nullptr || saves == nullptr) return false;
  const std::string base = WithoutTrailingSeparators(ResolvePath(*root + *saves));
  const std::string path = WithoutTrailingSeparators(ResolvePath(folder));
  if (base.empty() || path.size() <= base.size() + 1) return false;
  if (path.compare(0, base.size(), base) != 0 || path[base.size()] != '/') return false;
  const std::string name = path.substr(base.size() + 1);
  // A bare name is never ".."; "." would be the save folder itself.
  if (!IsBareFileName(name) || name == ".") return false;
  // Only the folder's own contents may go: never through a link, never a file.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  return !error && status.type() == std::filesystem::file_type::directory;
}

void CActionWorld::ServeLevelChange() {
  if (pendingLevel.newGame) {
    // An empty or hostile save name would otherwise empty every saved game, or worse.
    if (IsOwnSaveFolder(pendingLevel.saveFolder)) CFileHandler::CreateDirectory(pendingLevel.saveFolder, true);
    indicators_.Clear();
    ActionScripts::Reset();
    ActionScripts::QueueLoad("main");
  }

  std::stringstream carried(std::ios::in | std::ios::out | std::ios::binary);
  CCharacter* player = FindCharacter("player");
  const bool playerSaved = player != nullptr && player->Save(carried);
  if (playerSaved && !pendingLevel.saveFolder.empty() && !pendingLevel.newGame) {
    const double health = player->stats.Get("health").GetValue() - player->damage;
    if (health > 0) SaveGame(pendingLevel.saveFolder, pendingLevel.nextLevel);
  }

  LoadLevel(pendingLevel.nextLevel, pendingLevel.saveFolder);
  pendingLevel.nextLevel.clear();
  ApplyTimeOfDay(clock_.time);
  if (playerSaved) {
    carried.seekg(0);
    // A player whose record does not read back (its .npc file gone meanwhile) is not left half-made.
    CCharacter* carriedPlayer = MakeCharacter(0);
    if (!carriedPlayer->Load(carried)) DeleteObject(carriedPlayer);
  }
  pendingLevel.saveFolder.clear();
  // A conversation queued on the way may hold the new level before anything in it is updated.
  ShowObjectsAsTheyStand();
}
