#pragma once
// Paths in data and code may be written with "\" (the game's own habit) or "/", and in any letter case;
// the file system here is case-sensitive. Every place that opens a data file goes through ResolvePath.
#include <string>

// "\" becomes "/"; nothing else changes.
std::string NormalizeSlashes(std::string path);

// The path with "/" separators as it exists on disk: when the exact path is missing, each component is
// matched without regard to letter case (the first match in name order). When nothing matches, the
// normalised path itself is returned, so the caller's open fails and reports as usual.
std::string ResolvePath(const std::string& path);

// True for a plain relative name that may come from a file, a save, a script or a peer and be used inside a
// folder: not empty, no leading "/" or "\", no ".." component, no drive prefix ("C:"), no NUL byte.
bool IsPlainRelativeName(const std::string& name);
