#pragma once
// Test helper: the cases of a table of scripts with a mistake, and what a headless run writes to stderr
// when a named script does not read.
#include <string>

// A script with a mistake: what it is, the file's text, the term the script stands in, and where its
// reading is said to stop ("line L, column C: " and the start of that line).
struct ScriptMistake {
  const char* what;
  std::string text;
  std::string term;
  std::string stop;
};

// The box's line, then where the reading of the script called `name` stopped.
inline std::string ScriptStopReport(const std::string& name, const std::string& stop) {
  return "JAS Parsing Error: Error In " + name + "\n" + name + ": reading stopped at " + stop + "\n";
}
