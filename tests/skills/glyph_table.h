#pragma once
// The table of generated strokes (tests/skills/data/glyph_table.txt), which the glyph tests and the glyph
// benchmark read: per stroke its name, winning glyph, the winner's exports and the points.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "skills/glyph_matcher.h"

struct CGlyphCase {
  std::string name;
  std::string winner;
  // The star's corner list as corners0 .. corners9.
  std::map<std::string, double> exports;
  std::vector<CGlyphPoint> points;
};

inline std::vector<CGlyphCase> LoadGlyphTable() {
  std::vector<CGlyphCase> cases;
  std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/tests/skills/data/glyph_table.txt");
  std::string row;
  while (std::getline(in, row)) {
    std::vector<std::string> fields;
    std::stringstream split(row);
    for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
    if (fields.size() != 4) continue;
    CGlyphCase c;
    c.name = fields[0];
    c.winner = fields[1];
    std::stringstream exports(fields[2]);
    for (std::string item; std::getline(exports, item, ',');) {
      const auto eq = item.find('=');
      if (eq == std::string::npos) continue;
      std::stringstream values(item.substr(eq + 1));
      const std::string key = item.substr(0, eq);
      std::vector<double> list;
      for (double v; values >> v;) list.push_back(v);
      if (list.size() == 1) c.exports[key] = list[0];
      for (std::size_t i = 0; list.size() > 1 && i < list.size(); ++i) c.exports[key + std::to_string(i)] = list[i];
    }
    std::stringstream points(fields[3]);
    for (float x, y; points >> x >> y;) c.points.push_back({x, y});
    cases.push_back(std::move(c));
  }
  return cases;
}
