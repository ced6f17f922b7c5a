#pragma once
// Paths in data and code may be written with "\" (the game's own habit) or "/", and in any letter case;
// the file system here is case-sensitive. Every place that opens a data file goes through ResolvePath.
#include <string>

// "\" becomes "/"; nothing else changes.
std::string NormalizeSlashes(std::string path);

// The path with "/" separators as it exists on disk: when the exact path is missing, each component is
// matched without regard to letter case (the first match in name order). From the first component that
// matches nothing on, the path stays as written: a reader's open then fails and reports as usual, and a
// writer creates the new file or folder inside the existing folders as they are spelt on disk.
std::string ResolvePath(const std::string& path);

// True for a plain relative name that may come from a file, a save, a script or a peer and be used inside a
// folder: not empty, no leading "/" or "\", no ".." component, no drive prefix ("C:"), no NUL byte.
bool IsPlainRelativeName(const std::string& name);

// A name that stands for one file inside a given folder (a level, a save, an event, a description): a plain
// relative name without any folder part and without control bytes.
bool IsBareFileName(const std::string& name);
