// The open dialog's filter text (description and pattern pairs, each NUL-terminated, an empty string at the
// end) and the arguments made from it for the file-selection program. Arbitrary bytes, terminated as the
// format asks, must parse within their own length into non-empty patterns; writing the pairs back in the
// same form parses to the same pairs; and the arguments carry each pair whole, one argument per pair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/file_handler.h"
#include "platform/sys/files.h"

namespace {

std::string Encode(const sysfiles::FileFilters& pairs) {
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
  // The first line (up to a newline) is the dialog's title, the second its folder, the rest the filter.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string title, folder;
  size_t cut = bytes.find('\n');
  if (cut != std::string::npos) {
    title = bytes.substr(0, cut);
    bytes.erase(0, cut + 1);
    cut = bytes.find('\n');
    if (cut != std::string::npos) {
      folder = bytes.substr(0, cut);
      bytes.erase(0, cut + 1);
    }
  }
  const size_t filterSize = bytes.size();
  bytes.append(2, '\0');

  const sysfiles::FileFilters pairs = ParseOpenFileFilter(bytes.c_str());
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

  sysfiles::FileFilters kept;
  for (const auto& pair : pairs) {
    if (pair.second.empty()) break;
    kept.push_back(pair);
  }
  const std::string again = Encode(kept);
  if (ParseOpenFileFilter(again.c_str()) != kept) std::abort();

  sysfiles::OpenDialogRequest request;
  request.title = title;
  request.initialFolder = folder;
  request.filters = pairs;
  const std::vector<std::string> args = sysfiles::OpenDialogArguments(request);
  const size_t expected = 1 + !title.empty() + !folder.empty() + pairs.size();
  if (args.size() != expected || args[0] != "--file-selection") std::abort();
  size_t at = 1;
  if (!title.empty() && args[at++] != "--title=" + title) std::abort();
  if (!folder.empty()) {
    const std::string& arg = args[at++];
    if (arg.rfind("--filename=" + folder, 0) != 0 || arg.back() != '/') std::abort();
  }
  for (const auto& [description, patterns] : pairs) {
    std::string whole = "--file-filter=" + description + " |";
    for (const std::string& p : patterns) whole += " " + p;
    if (args[at++] != whole) std::abort();
  }
  return 0;
}
