// Save games: a folder holding lump.sav (the level the game continues in, the time of day, the player, the
// screen indicators, the script runtime's state and one flag) and a level file for every level saved into
// it. A save changes the folder at one instant (its other level files carried over): whenever the program
// dies, the folder holds the previous save or the new one, whole; nothing is written unless the save can be
// made complete.
#include <filesystem>
#include <sstream>
#include <system_error>

#include "characters/character.h"
#include "platform/binary_stream.h"
#include "platform/file_handler.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "runtime/action_scripts.h"
#include "world/action_world.h"
#include "world/save_folder.h"

namespace {

constexpr const char* kLumpFile = "lump.sav";

}  // namespace

bool HoldsSavedGame(const std::string& folder) {
  std::string path = NormalizeSlashes(folder);
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(ResolvePath(path + "/" + kLumpFile), error);
}

bool CActionWorld::SaveGame(const std::string& folder, const std::string& nextLevel) {
  if (!playing) return false;
  CCharacter* player = FindCharacter("player");
  if (player == nullptr) return false;
  if (!nextLevel.empty() && !IsBareFileName(nextLevel)) return false;

  std::ostringstream lump;
  WriteCString(lump, nextLevel.empty() ? levelName : nextLevel);
  WriteLeFloat(lump, clock_.time);
  if (!lump || !player->Save(lump)) return false;
  if (!indicators_.Save(lump) || !ActionScripts::Save(lump)) return false;
  lump.put(nextLevel.empty() ? 0 : 1);
  if (!lump) return false;

  std::string level;
  if (!BuildLevelFile(level)) return false;
  return CFileHandler::SaveFolderFiles(folder, {{kLumpFile, std::move(lump).str()}, {levelName + ".lvl", level}});
}

bool CActionWorld::LoadGame(const std::string& folder) {
  // A save that a death cut between its two renames (where folders cannot be exchanged) is finished first.
  CFileHandler::FinishFolderSwitch(folder);
  CInputFile in(ResolvePath(folder + kLumpFile));
  if (!in.IsOpen()) return false;
  std::string name;
  if (!ReadCString(in, name)) return false;
  if (!LoadLevel(name, folder)) return false;

  float minutes = 0;
  if (!ReadLeFloat(in, minutes)) return false;
  clock_.time = minutes;
  ApplyTimeOfDay(minutes);

  CCharacter* player = MakeCharacter(0);
  if (!player->Load(in)) {
    DeleteObject(player);
    return false;
  }
  if (!indicators_.Load(in) || !ActionScripts::Load(in)) return false;
  const int flag = in.get();
  if (flag == std::char_traits<char>::eof()) return false;
  if (flag != 0 && !levelScriptName.empty()) ActionScripts::QueueLoad(levelScriptName);
  return true;
}
