#pragma once
// Test helper: the settings file as a modder edits it, a setting's value at a time.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Writes `lines` over the file, each ending in a newline.
inline void WriteFileLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
}

// The settings lines with the add_var line of `name` giving `value`, of the type the line gives it; the
// value "wrong" gives the text "x" (a string setting, the number 5).
inline std::vector<std::string> SettingsWith(std::vector<std::string> lines, const std::string& name,
                                             const std::string& value) {
  const std::string head = "add_var( \"" + name + "\", \"";
  for (std::string& line : lines) {
    if (line.rfind(head, 0) != 0) continue;
    const std::string type = line.substr(head.size(), line.find('"', head.size()) - head.size());
    if (value != "wrong")
      line = head + type + "\", " + value + " );";
    else if (type == "string")
      line = head + "int\", 5 );";
    else
      line = head + "string\", \"x\" );";
  }
  return lines;
}

// The names of the settings whose add_var lines give a number (any type but "string"), in file order.
inline std::vector<std::string> NumericSettingNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  const std::string head = "add_var( \"";
  for (const std::string& line : lines) {
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t nameEnd = line.find('"', head.size());
    const std::size_t typeStart = line.find('"', nameEnd + 1);
    if (nameEnd == std::string::npos || typeStart == std::string::npos) continue;
    const std::size_t typeEnd = line.find('"', typeStart + 1);
    if (line.compare(typeStart + 1, typeEnd - typeStart - 1, "string") != 0)
      names.push_back(line.substr(head.size(), nameEnd - head.size()));
  }
  return names;
}
