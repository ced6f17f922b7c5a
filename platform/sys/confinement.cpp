#include "platform/confinement.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

struct RootDeclaration {
  std::mutex lock;
  std::string folder;
};

RootDeclaration& Root() {
  static RootDeclaration root;
  return root;
}

bool HasControlByte(const std::string& name) {
  for (char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

bool HasParentComponent(const std::string& normal) {
  size_t pos = 0;
  while (pos <= normal.size()) {
    size_t next = normal.find('/', pos);
    if (next == std::string::npos) next = normal.size();
    if (next - pos == 2 && normal.compare(pos, 2, "..") == 0) return true;
    pos = next + 1;
  }
  return false;
}

// Where an absolute, ".."-free path leads on disk: each existing component is looked at without following
// it, and a link is replaced by the real place it names. The first missing component and everything after
// it are kept as written (a file or folder about to be made). False for a link that leads nowhere (it is
// dangling or loops): creating through it would make a file wherever it points; false too for a component
// that cannot be looked at.
bool RealLocation(const fs::path& absolute, fs::path& real) {
  real = "/";
  bool missing = false;
  for (const fs::path& part : absolute.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (missing) {
      real /= part;
      continue;
    }
    fs::path next = real / part;
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0) {
      // Only a component that is not there can be judged by its spelling; one that cannot be looked at
      // (too long, below a file, not readable) cannot be judged at all.
      if (errno != ENOENT) return false;
      missing = true;
      real = next;
      continue;
    }
    if (S_ISLNK(info.st_mode)) {
      std::error_code ec;
      next = fs::canonical(next, ec);
      if (ec) return false;
    }
    real = next;
  }
  return true;
}

// True when `path` lies below `root`, component by component (so "/game2" is not inside "/game").
bool StrictlyInside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty last element of a root written with a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  for (; p != path.end(); ++p)
    if (!p->empty() && *p != ".") return true;
  return false;
}

}  // namespace

void SetFileRoot(const std::string& folder) {
  std::lock_guard<std::mutex> hold(Root().lock);
  Root().folder = folder;
}

std::string DeclaredFileRoot() {
  std::lock_guard<std::mutex> hold(Root().lock);
  return Root().folder;
}

bool ResolveConfinedPath(const std::string& name, std::string& resolved) {
  resolved.clear();
  if (HasControlByte(name)) return false;
  const std::string normal = NormalizeSlashes(name);
  if (HasParentComponent(normal)) return false;

  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  if (ec) return false;
  const std::string declared = NormalizeSlashes(DeclaredFileRoot());
  const fs::path root = fs::canonical(declared.empty() ? working : fs::path(declared), ec);
  if (ec) return false;

  const std::string onDisk = ResolvePath(normal);
  const fs::path absolute = !onDisk.empty() && onDisk[0] == '/' ? fs::path(onDisk) : working / onDisk;
  fs::path real;
  if (!RealLocation(absolute, real) || !StrictlyInside(real, root)) return false;

  resolved = real.string();
  if (!normal.empty() && normal.back() == '/') resolved += '/';
  return true;
}

bool IsConfinedPath(const std::string& name) {
  std::string resolved;
  return ResolveConfinedPath(name, resolved);
}
