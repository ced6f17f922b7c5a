#pragma once
// Save folders. The one kind of folder a new game may empty: a saved game's own folder, a direct child of the save
// folder (curr_directory + path_save), named by a bare name, reached by no symbolic link, and not a file.
// Anything else (the save folder itself, its parent, a sibling, a folder elsewhere, a file) is no saved
// game, and emptying it would destroy other games or data.
#include <string>

// Whether `folder` (any separators, a trailing one or not) is such a folder. It need not exist yet.
bool IsOwnSaveFolder(const std::string& folder);

// Whether `folder` (any separators, a trailing one or not) holds a saved game: its "lump.sav", whole or
// not. A folder that a new game emptied holds none until that game first saves; one whose player fell
// before then never does.
bool HoldsSavedGame(const std::string& folder);
