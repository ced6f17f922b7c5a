#pragma once
// The demo data as a fresh checkout has it, copied for a test that runs the game on it.
#include <filesystem>

// Removes the games saved under the Data folder `data`: the folders in its saves folder.
inline void RemoveSavedGames(const std::filesystem::path& data) {
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(data / "saves"))
    if (entry.is_directory()) fs::remove_all(entry.path());
}

// Copies the source tree's Data folder to `to`, leaving out the games saved in it: a person who played from
// the source tree keeps saves there, and a test's game list would offer them before the games it saved.
inline void CopyDemoData(const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(MORVANE_SOURCE_DIR) / "Data", to, fs::copy_options::recursive);
  RemoveSavedGames(to);
}
