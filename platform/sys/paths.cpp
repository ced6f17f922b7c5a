/*
 * Turns paths whose slashes or letter case differ from the disk's into ones that match it, and
 * tells plain relative names from other paths. ResolvePath needs the disk; the two name checks
 * look at the text alone.
 */
#include "platform/paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ascii.h"

namespace fs = std::filesystem;

namespace {

// The entry of `dir` whose name matches `name` without regard to case, first in name order; empty if none.
std::string FindIgnoringCase(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  const std::string lowerName = AsciiLower(name);
  std::vector<std::string> matches;
  // An error ends the scan quietly, so a folder that can't be read gives no match.
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (AsciiLower(entry) == lowerName) matches.push_back(entry);
  }
  if (matches.empty()) return {};
  // Folder order isn't fixed, so the smallest name makes the choice repeatable: of Data and DATA,
  // DATA wins.
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string NormalizeSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// If the disk has data/Sound, DATA\sound\new.wav becomes data/Sound/new.wav: two parts are matched
// and the missing last one stays as written.
std::string ResolvePath(const std::string& path) {
  std::string normal = NormalizeSlashes(path);
  std::error_code ec;
  if (normal.empty() || fs::exists(normal, ec)) return normal;

  fs::path resolved;
  size_t pos = 0;
  if (normal[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= normal.size()) {
    size_t next = normal.find('/', pos);
    if (next == std::string::npos) next = normal.size();
    const size_t start = pos;
    std::string part = normal.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    fs::path exact = resolved / part;
    if (part != ".." && !fs::exists(exact, ec)) {
      std::string found = FindIgnoringCase(resolved, part);
      if (found.empty()) {
        // Nothing further exists: the rest stays as written (a file or folder about to be made).
        resolved /= normal.substr(start);
        break;
      }
      exact = resolved / found;
    }
    resolved = exact;
  }
  std::string out = resolved.string();
  // Keep a trailing separator: folder paths are written with one.
  if (!normal.empty() && normal.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

bool IsPlainRelativeName(const std::string& name) {
  if (name.empty()) return false;
  // A C string would end at the NUL, so the name opened would differ from the one checked.
  if (name.find('\0') != std::string::npos) return false;
  std::string normal = NormalizeSlashes(name);
  if (normal[0] == '/') return false;
  if (normal.size() >= 2 && normal[1] == ':') return false;
  size_t pos = 0;
  while (pos <= normal.size()) {
    size_t next = normal.find('/', pos);
    if (next == std::string::npos) next = normal.size();
    // Only a whole part counts: a/../b is refused, while ..a passes.
    if (normal.compare(pos, next - pos, "..") == 0 && next - pos == 2) return false;
    pos = next + 1;
  }
  return true;
}

bool IsBareFileName(const std::string& name) {
  if (!IsPlainRelativeName(name)) return false;
  // Unsigned, so that the bytes of UTF-8 letters aren't negative and taken for control characters.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}
