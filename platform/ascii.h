#pragma once
// Letter case of the ASCII letters only, whatever the locale: file names, extensions and type words are
// matched this way.
#include <string>

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}
