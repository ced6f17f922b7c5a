#include "platform/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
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

// A temporary file beside `path` that no other save uses: its name carries this process, a count of this
// process's saves and a random part, and it is created exclusively, so a stale one left by a killed save
// (or anything else of that name) is passed over rather than reused. Returns the open descriptor, or -1.
int CreateUniqueTemporary(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> saves{0};
  static std::mutex randomLock;
  static std::mt19937_64 random{std::random_device{}()};
  const size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::uint64_t draw = 0;
    {
      std::lock_guard<std::mutex> hold(randomLock);
      draw = random();
    }
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u-%016llx.tmp~", static_cast<long>(::getpid()), saves++,
                  static_cast<unsigned long long>(draw));
    // A name near the longest one allowed gives up the end of its own part, never the unique part.
    const size_t room = kLongestName > std::strlen(suffix) ? kLongestName - std::strlen(suffix) : 0;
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
