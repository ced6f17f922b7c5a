#pragma once
// MORVANE_OPEN_FILE for the lifetime of the object: the answer of the headless file dialog (empty: the
// dialog is cancelled).
#include <cstdlib>
#include <string>

class OpenFileAnswer {
 public:
  explicit OpenFileAnswer(const std::string& path) {
    if (path.empty())
      ::unsetenv("MORVANE_OPEN_FILE");
    else
      ::setenv("MORVANE_OPEN_FILE", path.c_str(), 1);
  }
  ~OpenFileAnswer() { ::unsetenv("MORVANE_OPEN_FILE"); }
  OpenFileAnswer(const OpenFileAnswer&) = delete;
  OpenFileAnswer& operator=(const OpenFileAnswer&) = delete;
};
