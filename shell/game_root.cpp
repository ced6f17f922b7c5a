/*
 * Turns two starting points, the working folder and the program's path, into one ordered list of
 * candidates and takes the first that holds the data. The search changes nothing itself and
 * records each folder it probes. EnterGameRoot acts on that result: it moves the process there, or
 * builds its error text from the record.
 */
#include "shell/game_root.h"

#include "platform/message_box.h"
#include "platform/sys/files.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFolder = "Data";

bool HoldsData(const fs::path& folder) {
  std::error_code ec;
  // The error-code form does not throw, so a folder that cannot be examined counts as one without
  // Data.
  return fs::is_directory(folder / kDataFolder, ec);
}

std::string FolderList(const std::vector<fs::path>& folders) {
  std::string list;
  for (const fs::path& folder : folders) list += "\n" + folder.string();
  return list;
}

}  // namespace

GameRootSearch FindGameRoot(const fs::path& workDir, const fs::path& programPath) {
  std::vector<fs::path> candidates;
  if (!workDir.empty()) candidates.push_back(workDir.lexically_normal());
  if (!programPath.empty()) {
    for (fs::path folder = programPath.lexically_normal().parent_path(); !folder.empty();
         folder = folder.parent_path()) {
      candidates.push_back(folder);
      if (folder == folder.parent_path()) break;  // the file-system root is its own parent
    }
  }
  GameRootSearch search;
  for (const fs::path& folder : candidates) {
    // With workDir /g and program /g/bin/x the candidates are /g, /g/bin, /g and /; the second /g
    // is skipped here.
    if (std::find(search.searched.begin(), search.searched.end(), folder) != search.searched.end()) continue;
    search.searched.push_back(folder);
    if (HoldsData(folder)) {
      search.root = folder;
      break;
    }
  }
  return search;
}

bool EnterGameRoot() {
  const GameRootSearch search = FindGameRoot(sysfiles::CurrentFolder(), sysfiles::ProgramPath());
  if (!search.root.empty() && sysfiles::SetCurrentFolder(search.root.string())) return true;
  const std::string text = search.root.empty()
                               ? "Can't Find The Data Folder. Looked In:" + FolderList(search.searched)
                               : "Can't Enter The Game Folder:\n" + search.root.string();
  ShowMessageBox("ERROR", text, MsgButtons::Ok, MsgIcon::Error);
  return false;
}
