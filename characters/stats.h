#pragma once
// A character's attributes by name ("health", "ink", ...), each a base and a current value. The world reads
// the player's "health" when it carries the player over a level change.
#include <map>
#include <string>

struct TStat {
  double GetValue() const { return current; }

  double base = 0;
  double current = 0;
  bool dirty = false;
};

class TStatTracker {
 public:
  // The attribute of that name, made (0) when missing.
  TStat& Get(const std::string& name) { return stats_[name]; }

 private:
  std::map<std::string, TStat> stats_;
};
