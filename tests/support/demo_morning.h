#pragma once
// Test helper: the demo meadow's morning moved later in a copy of the data, so that a test on a loaded
// machine, whose first frames can each take half a second of game time, sees the meadow before it.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/read_file.h"

// Starts the morning's events (the piglets, the whirlwind, the bite and the blast) `seconds` later in the
// meadow's own On Load script under `root`/Data; false when the script no longer has all four.
inline bool DelayTheMorning(const std::filesystem::path& root, int seconds) {
  const std::filesystem::path script = root / "Data" / "scripts" / "meadow.gus";
  const std::regex timer(R"re(timer_make\("(piglets_come|whirlwind|bite|blast)", (\d+),)re");
  std::vector<std::string> lines = ReadFileLines(script);
  int delayed = 0;
  for (std::string& line : lines) {
    std::smatch m;
    if (!std::regex_search(line, m, timer)) continue;
    line = m.prefix().str() + "timer_make(\"" + m[1].str() + "\", " + std::to_string(std::stoi(m[2].str()) + seconds) + "," +
           m.suffix().str();
    ++delayed;
  }
  std::ofstream out(script, std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
  return delayed == 4 && static_cast<bool>(out.flush());
}
