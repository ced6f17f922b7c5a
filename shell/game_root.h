#pragma once
// The game's root: the folder that holds Data/. The game may be started from anywhere; it finds its data
// in the working folder, else beside the program or in one of the folders above it, and then runs in that
// folder, so every data path (and curr_directory) is taken from there.
#include <filesystem>
#include <vector>

struct GameRootSearch {
  std::filesystem::path root;                   // empty when no folder looked at holds Data/
  std::vector<std::filesystem::path> searched;  // the folders looked at, in order, each once
};

// Looks in workDir, then in the folder of programPath and each folder above it, up to the file-system
// root; stops at the first that holds a Data folder. An empty programPath adds no folders.
GameRootSearch FindGameRoot(const std::filesystem::path& workDir, const std::filesystem::path& programPath);

// Finds the root from the working folder and the running program and makes it the working folder. When no
// Data folder is found, or the root cannot be entered, shows one box naming the folders searched and
// returns false: the game cannot run.
bool EnterGameRoot();
