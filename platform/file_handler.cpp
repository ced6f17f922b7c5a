#include "platform/file_handler.h"

#include <cstdlib>
#include <sstream>

#include "platform/ascii.h"
#include "platform/confinement.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace {

// Paths are shown as the system writes them, whatever separators they were given with.
void ReportCreateFailure(const std::string& path) {
  ShowMessageBox("CFileHandler::CreateFile( ) Error", "Could Not Create: " + NormalizeSlashes(path), MsgButtons::Ok,
                 MsgIcon::Warning);
}

bool ExtensionListed(const std::string& fileName, const std::string& extensions) {
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = AsciiLower(fileName.substr(dot + 1));
  std::istringstream words(extensions);
  std::string word;
  while (words >> word)
    if (word == extension) return true;
  return false;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

OpenFileDialogRunner g_openFileDialogRunner = nullptr;

}  // namespace

bool CFileHandler::CreateFile(const std::string& path) {
  std::string target;
  if (!ResolveConfinedPath(path, target) || !sysfiles::CreateEmptyFile(target)) {
    ReportCreateFailure(path);
    return false;
  }
  return true;
}

bool CFileHandler::CanCreateFile(const std::string& path) {
  std::string target;
  if (ResolveConfinedPath(path, target) && !sysfiles::IsFolder(target)) {
    const size_t cut = target.find_last_of('/');
    if (sysfiles::IsFolder(cut == std::string::npos ? "." : cut == 0 ? "/" : target.substr(0, cut))) return true;
  }
  ReportCreateFailure(path);
  return false;
}

bool CFileHandler::SaveFile(const std::string& path, const std::string& bytes) {
  std::string target;
  if (!ResolveConfinedPath(path, target) || !sysfiles::WriteFileReplacing(target, bytes)) {
    ReportCreateFailure(path);
    return false;
  }
  return true;
}

bool CFileHandler::SaveFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::pair<std::string, std::string_view>> targets;
  for (const auto& [path, bytes] : files) {
    std::string target;
    if (!ResolveConfinedPath(path, target)) {
      ReportCreateFailure(path);
      return false;
    }
    targets.emplace_back(std::move(target), std::string_view(bytes));
  }
  if (!sysfiles::WriteFilesReplacing(targets)) {
    ReportCreateFailure(files.empty() ? std::string() : files.front().first);
    return false;
  }
  return true;
}

bool CFileHandler::SaveFolderFiles(const std::string& folder,
                                   const std::vector<std::pair<std::string, std::string>>& files) {
  std::string target;
  std::vector<std::pair<std::string, std::string_view>> named;
  for (const auto& [name, bytes] : files) named.emplace_back(name, std::string_view(bytes));
  if (!ResolveConfinedPath(folder, target) || !sysfiles::ReplaceFolder(target, named, true)) {
    std::string shown = folder;
    if (!files.empty()) shown += (shown.empty() || IsSeparator(shown.back()) ? "" : "/") + files.front().first;
    ReportCreateFailure(shown);
    return false;
  }
  return true;
}

void CFileHandler::FinishFolderSwitch(const std::string& folder) {
  std::string target;
  if (ResolveConfinedPath(folder, target)) sysfiles::FinishFolderSwitch(target);
}

void CFileHandler::FinishFolderSwitches(const std::string& parent) {
  std::string target;
  if (ResolveConfinedPath(parent, target)) sysfiles::FinishFolderSwitches(target, "");
}

bool CFileHandler::CreateDirectory(const std::string& path, bool clearIfExists) {
  std::string target;
  if (!ResolveConfinedPath(path, target)) return false;
  switch (sysfiles::MakeFolder(target)) {
    case sysfiles::MakeFolderResult::Created: return true;
    case sysfiles::MakeFolderResult::Failed: return false;
    case sysfiles::MakeFolderResult::AlreadyExists: break;
  }
  // Only the folder's own contents go: a pattern on the bare path would also catch its siblings
  // ("slot1" would take "slot10" with it). The folder is switched for an empty one at one instant, so a
  // death meanwhile never leaves half of a saved game; only where no folder can be made beside it is it
  // emptied entry by entry.
  if (!clearIfExists) return false;
  return sysfiles::ReplaceFolder(target, {}, false) || sysfiles::ClearFolder(target);
}

bool CFileHandler::FindFiles(std::vector<CFileInfo>& out, std::string directory, const std::string& extensions,
                             int flags) {
  if (directory.empty() || !IsSeparator(directory.back())) directory += '/';
  std::vector<sysfiles::FolderEntry> entries;
  if (!sysfiles::ListFolder(ResolvePath(directory), entries)) {
    ShowMessageBox("CFileHandler::FindFiles Error", "Invalid Directory: " + NormalizeSlashes(directory),
                   MsgButtons::Ok);
    return false;
  }
  for (const sysfiles::FolderEntry& e : entries) {
    CFileInfo info{e.name, e.lastWrite, e.isDirectory};
    if (e.name == "." || e.name == "..") {
      if (!(flags & kFindNested)) out.push_back(info);
      continue;
    }
    if (e.isDirectory) {
      if (flags & kFindFolders) out.push_back(info);
      if ((flags & kFindDescend) && !e.isLink) FindFiles(out, directory + e.name, extensions, flags | kFindNested);
      continue;
    }
    if (extensions.empty() || ExtensionListed(e.name, extensions)) out.push_back(info);
  }
  return true;
}

std::string CFileHandler::GetFileName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string CFileHandler::NameInFolder(std::string path, const std::string& folder) {
  // Only the file's own extension goes: a dot in a folder's name (a hidden or versioned folder above the
  // game) must not cut the path there.
  const std::size_t dot = path.rfind('.');
  const std::size_t separator = path.find_last_of("\\/");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) path.erase(dot);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (folder.empty()) return path;
  const std::size_t at = path.rfind(folder);
  return at != std::string::npos ? path.substr(at + folder.size()) : path;
}

bool CFileHandler::IsValidFileName(const std::string& name, bool allowDot, bool allowSeparators) {
  // A blank at the end would not show in a list of names, and many tools drop it: "M " and "M" would be
  // two files that look one.
  if (name.empty() || name[0] == '.' || name[0] == ' ' || name.back() == ' ') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    switch (c) {
      case '"':
      case ':':
      case '<':
      case '>':
      case '|': return false;
      case '.':
        if (!allowDot) return false;
        break;
      case '\\':
      case '/':
        if (!allowSeparators || (i > 0 && IsSeparator(name[i - 1]))) return false;
        break;
      default:
        // A NUL would cut the name short where it is used; no other control byte belongs in a name.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        break;
    }
  }
  // A name with folders in it is a path, and a path may only lead where the file calls may write.
  return !allowSeparators || IsConfinedPath(name);
}

OpenFileFilters ParseOpenFileFilter(const char* filter) {
  OpenFileFilters pairs;
  if (!filter) return pairs;
  const char* p = filter;
  while (*p) {
    std::string description = p;
    p += description.size() + 1;
    if (!*p) break;
    std::string patternText = p;
    p += patternText.size() + 1;
    std::vector<std::string> patterns;
    size_t pos = 0;
    while (pos <= patternText.size()) {
      size_t next = patternText.find(';', pos);
      if (next == std::string::npos) next = patternText.size();
      std::string one = patternText.substr(pos, next - pos);
      pos = next + 1;
      if (one == "*.*")
        patterns.emplace_back("*");  // every file, with or without a dot
      else if (!one.empty())
        patterns.push_back(std::move(one));
    }
    pairs.emplace_back(description, patterns);
  }
  return pairs;
}

std::string CFileHandler::OpenFileDialog(const char* defaultExtension, const char* filter,
                                         const std::string& initialDirectory, const std::string& title) {
  std::string remembered = sysfiles::CurrentFolder();
  OpenFileRequest request;
  request.title = title;
  request.initialFolder = initialDirectory.empty() ? std::string() : ResolvePath(initialDirectory);
  request.filters = ParseOpenFileFilter(filter);
  const char* answer = std::getenv("MORVANE_OPEN_FILE");
  std::string chosen;
  if (answer != nullptr && *answer != '\0')
    chosen = answer;
  else if (g_openFileDialogRunner != nullptr)
    chosen = g_openFileDialogRunner(request);
  if (!remembered.empty()) sysfiles::SetCurrentFolder(remembered);
  if (chosen.empty()) return {};

  // The dialog only hands back files that exist; a name typed without its extension gets the default one.
  std::string found = ResolvePath(chosen);
  if (sysfiles::IsFile(found)) return found;
  if (defaultExtension && *defaultExtension && CFileHandler::GetFileName(chosen).find('.') == std::string::npos) {
    found = ResolvePath(chosen + "." + defaultExtension);
    if (sysfiles::IsFile(found)) return found;
  }
  return {};
}

void CFileHandler::SetOpenFileDialogRunner(OpenFileDialogRunner runner) { g_openFileDialogRunner = runner; }

std::string ShortDate(const CFileTime& time) {
  return std::to_string(time.month) + "/" + std::to_string(time.day) + "/" + std::to_string(time.year);
}
