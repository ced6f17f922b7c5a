#include "platform/sys/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kLongestName = NAME_MAX;

FileTimeUtc BrokenDown(const struct timespec& when) {
  FileTimeUtc t;
  struct tm parts {};
  time_t seconds = when.tv_sec;
  if (!gmtime_r(&seconds, &parts)) return t;
  t.year = static_cast<uint16_t>(parts.tm_year + 1900);
  t.month = static_cast<uint16_t>(parts.tm_mon + 1);
  t.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
  t.day = static_cast<uint16_t>(parts.tm_mday);
  t.hour = static_cast<uint16_t>(parts.tm_hour);
  t.minute = static_cast<uint16_t>(parts.tm_min);
  t.second = static_cast<uint16_t>(parts.tm_sec);
  t.milliseconds = static_cast<uint16_t>(when.tv_nsec / 1000000);
  return t;
}

bool NameOrder(const sysfiles::FolderEntry& a, const sysfiles::FolderEntry& b) {
  size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(AsciiLower(a.name[i]));
    unsigned char y = static_cast<unsigned char>(AsciiLower(b.name[i]));
    if (x != y) return x < y;
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

sysfiles::FolderEntry Describe(const std::string& folder, const std::string& name) {
  sysfiles::FolderEntry e;
  e.name = name;
  std::string full = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
  struct stat own {};
  if (lstat(full.c_str(), &own) == 0) {
    e.isLink = S_ISLNK(own.st_mode);
    struct stat target {};
    const struct stat* info = &own;
    if (e.isLink && stat(full.c_str(), &target) == 0) info = &target;
    e.isDirectory = S_ISDIR(info->st_mode);
    e.lastWrite = BrokenDown(info->st_mtim);
  }
  return e;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A tag no other save uses: this process, a count of its saves and a random part ("<pid>-<count>-<16 hex>").
std::string NewTag() {
  static std::atomic<unsigned> saves{0};
  static std::mutex randomLock;
  static std::mt19937_64 random{std::random_device{}()};
  std::uint64_t draw = 0;
  {
    std::lock_guard<std::mutex> hold(randomLock);
    draw = random();
  }
  char tag[64];
  std::snprintf(tag, sizeof tag, "%ld-%u-%016llx", static_cast<long>(::getpid()), saves++,
                static_cast<unsigned long long>(draw));
  return tag;
}

// A temporary file beside `path` that no other save uses: its name carries this process, a count of this
// process's saves and a random part, and it is created exclusively, so a stale one left by a killed save
// (or anything else of that name) is passed over rather than reused. Returns the open descriptor, or -1.
int CreateUniqueTemporary(const std::string& path, std::string& temp) {
  const size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string suffix = "." + NewTag() + ".tmp~";
    // A name near the longest one allowed gives up the end of its own part, never the unique part.
    const size_t room = kLongestName > suffix.size() ? kLongestName - suffix.size() : 0;
    temp = folder + base.substr(0, room) + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The replacement gets the permission bits of the file it replaces; a new file keeps the usual ones.
bool KeepPermissions(int fd, const std::string& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
  return ::fchmod(fd, old.st_mode & 0777) == 0;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder at all; they say so with EINVAL.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

}  // namespace

namespace sysfiles {

bool ListFolder(const std::string& path, std::vector<FolderEntry>& out) {
  std::error_code ec;
  std::string folder = path.empty() ? std::string(".") : path;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  std::vector<FolderEntry> found;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return false;
    found.push_back(Describe(folder, it->path().filename().string()));
  }
  std::sort(found.begin(), found.end(), NameOrder);
  out.clear();
  out.push_back(Describe(folder, "."));
  out.push_back(Describe(folder, ".."));
  out.back().isDirectory = true;
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

bool CreateEmptyFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

MakeFolderResult MakeFolder(const std::string& path) {
  if (path.empty()) return MakeFolderResult::Failed;
  if (::mkdir(path.c_str(), 0755) == 0) return MakeFolderResult::Created;
  return errno == EEXIST ? MakeFolderResult::AlreadyExists : MakeFolderResult::Failed;
}

int OpenRegularFileForReading(const std::string& path) {
  if (path.find('\0') != std::string::npos) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // Reads of a regular file never wait anyway; the flag is dropped so that callers see plain reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path) {
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

bool ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) <= maxBytes;
  if (ok) bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (ok && got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank while it was read: keep what was there
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!ok) {
    bytes.clear();
    return false;
  }
  bytes.resize(got);
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool ClearFolder(const std::string& path) {
  std::error_code ec;
  if (!IsFolder(path)) return false;
  std::vector<fs::path> inside;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) inside.push_back(it->path());
  if (ec) return false;
  bool ok = true;
  for (const fs::path& p : inside) {
    fs::remove_all(p, ec);
    if (ec) ok = false;
  }
  return ok;
}

namespace {

std::string FolderOf(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string(".") : cut == 0 ? "/" : path.substr(0, cut);
}

// The bytes in a fresh temporary beside the path, flushed to disk; false, with nothing left behind, when
// any step fails.
bool WriteTemporary(const std::string& path, std::string_view bytes, std::string& temp) {
  if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos) return false;
  const int fd = CreateUniqueTemporary(path, temp);
  if (fd < 0) return false;
  bool ok = KeepPermissions(fd, path) && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  return WriteFilesReplacing({{path, bytes}});
}

bool WriteFilesReplacing(const std::vector<std::pair<std::string, std::string_view>>& files) {
  std::vector<std::string> temps;
  for (const auto& [path, bytes] : files) {
    std::string temp;
    if (!WriteTemporary(path, bytes, temp)) {
      for (const std::string& written : temps) ::unlink(written.c_str());
      return false;
    }
    temps.push_back(temp);
  }
  bool ok = true;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!ok || ::rename(temps[i].c_str(), files[i].first.c_str()) != 0) {
      ::unlink(temps[i].c_str());
      ok = false;
    }
  }
  // A rename itself only lasts once the folder that records it is on disk too.
  for (const auto& file : files) ok = SyncFolder(FolderOf(file.first)) && ok;
  return ok;
}

// ---- Folders replaced whole ----------------------------------------------------------------------------

namespace {

std::atomic<FolderStepHook> g_stepHook{nullptr};
std::atomic<bool> g_exchangeAvailable{true};

void Step(const char* kind, const std::string& path) {
  if (FolderStepHook hook = g_stepHook.load()) hook(kind, path);
}

const char kNewEnd[] = ".new~";
const char kOldEnd[] = ".old~";

// What the hidden siblings of a folder switch are called: "." + the folder's name + "." + a tag + ".new~"
// or ".old~". A name too long to leave room for the rest stands there as "#" and a hash of it.
constexpr size_t kTagRoom = 48;

std::string SwitchPrefix(const std::string& name) {
  if (name.size() + kTagRoom <= kLongestName) return "." + name + ".";
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  char hash[24];
  std::snprintf(hash, sizeof hash, "#%016llx", static_cast<unsigned long long>(h));
  return "." + std::string(hash) + ".";
}

// The tag of a switch sibling of the folder with this prefix, or empty when `entry` is none.
std::string TagOf(const std::string& entry, const std::string& prefix, const char* end) {
  if (entry.size() <= prefix.size() + std::strlen(end) || entry.compare(0, prefix.size(), prefix) != 0 ||
      !entry.ends_with(end))
    return {};
  std::string tag = entry.substr(prefix.size(), entry.size() - prefix.size() - std::strlen(end));
  long pid = 0;
  unsigned count = 0;
  char random[17] = {};
  int used = 0;
  if (std::sscanf(tag.c_str(), "%ld-%u-%16[0-9a-f]%n", &pid, &count, random, &used) != 3 ||
      static_cast<size_t>(used) != tag.size() || std::strlen(random) != 16 || pid <= 0)
    return {};
  return tag;
}

// Whether the switch that made a sibling with this tag can still be running: its process lives and is
// not this one (this process runs one switch at a time, to its end).
bool SwitchMayRun(const std::string& tag) {
  const long pid = std::strtol(tag.c_str(), nullptr, 10);
  if (pid == static_cast<long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A temporary of a single-file save (see CreateUniqueTemporary) whose saver died: no file of the folder.
bool IsDeadTemporary(const std::string& entry) {
  const char end[] = ".tmp~";
  if (!entry.ends_with(end)) return false;
  const std::string inner = entry.substr(0, entry.size() - std::strlen(end));
  const size_t dot = inner.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string tag = TagOf(inner.substr(dot) + kNewEnd, ".", kNewEnd);
  return !tag.empty() && !SwitchMayRun(tag);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A whole file of these bytes, flushed to disk; created afresh (never through what stands there).
bool WriteNewFile(const std::string& path, std::string_view bytes, const std::string& permissionsFrom) {
  Step("write", path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = KeepPermissions(fd, permissionsFrom) && WriteAll(fd, bytes);
  if (ok) Step("flush", path);
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool CopyFileBytes(const std::string& from, const std::string& to) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(from, UINT64_MAX, bytes)) return false;
  return WriteNewFile(to, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), from);
}

// The entry `from` again as `to`: a folder entry by entry, anything else as a second name of the same file
// (the old folder goes once the switch is done, and every writer replaces files rather than changing them),
// or, where the file system has no second names, a copy.
bool CarryOver(const std::string& from, const std::string& to) {
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    Step("folder", to);
    if (::mkdir(to.c_str(), info.st_mode & 07777) != 0) return false;
    for (const std::string& name : EntryNames(from))
      if (!CarryOver(Join(from, name), Join(to, name))) return false;
    Step("flush", to);
    return SyncFolder(to);
  }
  Step("link", to);
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) return true;
  if (S_ISREG(info.st_mode)) return CopyFileBytes(from, to);
  if (S_ISLNK(info.st_mode)) {
    std::vector<char> target(static_cast<size_t>(PATH_MAX) + 1);
    const ssize_t n = ::readlink(from.c_str(), target.data(), target.size() - 1);
    return n >= 0 && ::symlink(std::string(target.data(), static_cast<size_t>(n)).c_str(), to.c_str()) == 0;
  }
  return false;  // a device, a pipe or a socket that cannot be linked is no part of a save
}

bool RemoveTree(const std::string& path) {
  Step("remove", path);
  std::error_code ec;
  fs::remove_all(path, ec);
  return !ec;
}

bool RenameExchanging(const std::string& from, const std::string& to) {
  if (!g_exchangeAvailable.load()) {
    errno = EINVAL;
    return false;
  }
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
}

// The folder's parent and its own name, from a path with or without a trailing "/".
bool SplitFolder(std::string path, std::string& parent, std::string& name) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t cut = path.rfind('/');
  name = cut == std::string::npos ? path : path.substr(cut + 1);
  parent = cut == std::string::npos ? std::string(".") : cut == 0 ? "/" : path.substr(0, cut);
  return !name.empty() && name != "." && name != ".." && name != "/" && path.find('\0') == std::string::npos;
}

// For a folder that is not there: when a switch of it was cut between its two renames, its new contents
// (complete: the old folder is renamed aside only once they are on disk) take its place; with only the old
// folder aside, that comes back.
void FinishSwitchOf(const std::string& parent, const std::string& name, const std::vector<std::string>& entries) {
  const std::string folder = Join(parent, name);
  if (EntryExists(folder)) return;
  const std::string prefix = SwitchPrefix(name);
  for (const std::string& entry : entries) {
    const std::string tag = TagOf(entry, prefix, kOldEnd);
    if (tag.empty()) continue;
    const std::string fresh = Join(parent, prefix + tag + kNewEnd);
    const std::string aside = Join(parent, entry);
    Step("rename", folder);
    if (::rename(EntryExists(fresh) ? fresh.c_str() : aside.c_str(), folder.c_str()) == 0) {
      SyncFolder(parent);
      return;
    }
  }
}

// Removes the siblings of the folder's earlier switches that no running switch owns. Only while the folder
// itself stands: a folder renamed aside is the only copy there may be.
void RemoveDeadSwitches(const std::string& parent, const std::string& name) {
  if (!EntryExists(Join(parent, name))) return;
  const std::string prefix = SwitchPrefix(name);
  for (const std::string& entry : EntryNames(parent)) {
    std::string tag = TagOf(entry, prefix, kNewEnd);
    if (tag.empty()) tag = TagOf(entry, prefix, kOldEnd);
    if (!tag.empty() && !SwitchMayRun(tag)) RemoveTree(Join(parent, entry));
  }
}

}  // namespace

void SetFolderStepHookForTests(FolderStepHook hook) { g_stepHook = hook; }
void SetFolderExchangeForTests(bool available) { g_exchangeAvailable = available; }

void FinishFolderSwitches(const std::string& parent, const std::string& name) {
  const std::vector<std::string> entries = EntryNames(parent);
  if (!name.empty()) {
    FinishSwitchOf(parent, name, entries);
    return;
  }
  // Every folder renamed aside names its folder in its own name (a long name's hash is no way back to it).
  for (const std::string& entry : entries) {
    if (entry.size() < 2 || entry[0] != '.' || entry[1] == '#' || !entry.ends_with(kOldEnd)) continue;
    const std::string inner = entry.substr(1, entry.size() - 1 - std::strlen(kOldEnd));
    const size_t dot = inner.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;
    const std::string folderName = inner.substr(0, dot);
    if (!TagOf(entry, SwitchPrefix(folderName), kOldEnd).empty()) FinishSwitchOf(parent, folderName, entries);
  }
}

bool FinishFolderSwitch(const std::string& folder) {
  std::string parent, name;
  if (!SplitFolder(folder, parent, name)) return false;
  FinishFolderSwitches(parent, name);
  return true;
}

bool ReplaceFolder(const std::string& folder, const std::vector<std::pair<std::string, std::string_view>>& files,
                   bool keepOthers) {
  std::string parent, name;
  if (!SplitFolder(folder, parent, name)) return false;
  for (const auto& file : files)
    if (file.first.empty() || file.first.find_first_of(std::string("/\0", 2)) != std::string::npos ||
        file.first == "." || file.first == "..")
      return false;
  FinishFolderSwitches(parent, name);
  RemoveDeadSwitches(parent, name);

  const std::string live = Join(parent, name);
  struct stat old {};
  const bool existed = ::lstat(live.c_str(), &old) == 0;
  if (existed && !S_ISDIR(old.st_mode)) return false;
  const std::string prefix = SwitchPrefix(name);
  const std::string tag = NewTag();
  const std::string fresh = Join(parent, prefix + tag + kNewEnd);
  const std::string aside = Join(parent, prefix + tag + kOldEnd);

  // The new contents, whole and on disk, beside the folder.
  Step("folder", fresh);
  if (::mkdir(fresh.c_str(), 0755) != 0) return false;
  bool ok = !existed || ::chmod(fresh.c_str(), old.st_mode & 07777) == 0;
  if (ok && existed && keepOthers) {
    for (const std::string& entry : EntryNames(live)) {
      bool replaced = false;
      for (const auto& file : files) replaced = replaced || file.first == entry;
      // What an earlier save that died left in the folder is not carried over.
      if (!replaced && !IsDeadTemporary(entry) && !(ok = CarryOver(Join(live, entry), Join(fresh, entry)))) break;
    }
  }
  for (size_t i = 0; ok && i < files.size(); ++i)
    ok = WriteNewFile(Join(fresh, files[i].first), files[i].second, Join(live, files[i].first));
  if (ok) Step("flush", fresh);
  if (!ok || !SyncFolder(fresh)) {
    RemoveTree(fresh);
    return false;
  }

  // The switch: one exchange of the two folders; where the file system has none, the old folder aside and
  // the new one in its place (a death between the two is finished by FinishFolderSwitches).
  std::string leftover = fresh;
  Step("rename", live);
  if (!existed) {
    ok = ::rename(fresh.c_str(), live.c_str()) == 0;
  } else if (!RenameExchanging(fresh, live)) {
    ok = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
    if (ok) ok = ::rename(live.c_str(), aside.c_str()) == 0;
    if (ok) {
      leftover = aside;
      Step("rename", fresh);
      if (::rename(fresh.c_str(), live.c_str()) != 0) {
        Step("rename", aside);
        ::rename(aside.c_str(), live.c_str());
        leftover = fresh;
        ok = false;
      }
    }
  }
  Step("flush", parent);
  ok = SyncFolder(parent) && ok;
  // What is left beside the folder (its old contents, or new ones that did not get in) goes; a failure
  // here leaves it for the next switch to remove.
  RemoveTree(leftover);
  return ok;
}

std::string CurrentFolder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

bool SetCurrentFolder(const std::string& path) {
  std::error_code ec;
  fs::current_path(path, ec);
  return !ec;
}

std::string ProgramPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace sysfiles
