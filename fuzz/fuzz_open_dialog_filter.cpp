// The open dialog's filter text (description and pattern pairs, each NUL-terminated, an empty string at the
// end). Arbitrary bytes, terminated as the format asks, must parse within their own length into non-empty
// patterns, and writing the pairs back in the same form parses to the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/file_handler.h"

namespace {

std::string Encode(const OpenFileFilters& pairs) {
  std::string text;
  for (const auto& [description, patterns] : pairs) {
    if (patterns.empty()) break;  // an empty pattern text would end the list here
    text += description + '\0';
    for (size_t i = 0; i < patterns.size(); ++i) text += (i ? ";" : "") + patterns[i];
    text += '\0';
  }
  return text + '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t filterSize = bytes.size();
  bytes.append(2, '\0');

  const OpenFileFilters pairs = ParseOpenFileFilter(bytes.c_str());
  size_t used = 0;
  for (const auto& [description, patterns] : pairs) {
    if (description.empty() || description.find('\0') != std::string::npos) std::abort();
    used += description.size() + 1;
    for (const std::string& p : patterns) {
      if (p.empty() || p.find(';') != std::string::npos || p.find('\0') != std::string::npos) std::abort();
      used += p.size();
    }
  }
  if (used > filterSize) std::abort();

  OpenFileFilters kept;
  for (const auto& pair : pairs) {
    if (pair.second.empty()) break;
    kept.push_back(pair);
  }
  const std::string again = Encode(kept);
  if (ParseOpenFileFilter(again.c_str()) != kept) std::abort();

  return 0;
}
