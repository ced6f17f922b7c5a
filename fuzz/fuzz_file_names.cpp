// Names and paths as saves, levels, scripts and peers hand them to the file layer, against a scratch tree:
//   scratch/game/root      the working folder, and so the root (sub/, Sub2/, links that stay and that leave)
//   scratch/game/victim    beside the root, scratch/game/rootx a sibling spelt like it, scratch/outside
// Invariants: a name the confinement rule accepts resolves strictly inside the root and is free of NUL,
// control bytes and ".." components; a name the user-name check accepts with separators is one the rule
// accepts; the other helpers keep their shapes. Names that cannot leave the scratch tree whatever the rule
// says are also handed to the calls that create, clear and write, and nothing outside the root may change.
// Nothing outside the scratch tree is ever written.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/ascii.h"
#include "platform/confinement.h"
#include "platform/file_handler.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// The folder the run started in: libFuzzer writes its corpus and artifacts relative to it, so each input is
// tried inside the root and the run goes back there afterwards, also before it stops on a finding.
int startFolder = -1;

[[noreturn]] void Fail() {
  if (startFolder >= 0 && ::fchdir(startFolder) != 0) std::_Exit(2);
  std::abort();
}

struct Tree {
  fs::path base, game, root;
};

void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BuildRoot(const Tree& t) {
  std::error_code ignored;
  fs::remove_all(t.root, ignored);
  Put(t.root / "sub" / "a.txt", "inside");
  fs::create_directories(t.root / "Sub2");
  fs::create_directory_symlink(t.game / "victim", t.root / "link");
  fs::create_directory_symlink(t.root / "sub", t.root / "inlink");
  fs::create_symlink(t.base / "outside" / "made.sav", t.root / "dangle");
  fs::create_symlink(t.game / "victim" / "v.txt", t.root / "filelink");
}

// What lies outside the root, as it must stay.
const char* const kOutside[][2] = {
    {"game/victim/v.txt", "victim"},
    {"game/victim/inner/w.txt", "deeper"},
    {"game/victim.sav", "a save outside"},
    {"game/rootx/r.txt", "sibling"},
    {"outside/o.txt", "far"},
};

const Tree& Scratch();

// Every entry of the scratch tree outside the root; the first call records it, later ones compare.
void Listing(const Tree& t) {
  static std::set<std::string> first;
  std::set<std::string> now;
  for (auto it = fs::recursive_directory_iterator(t.base); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == t.root) {
      it.disable_recursion_pending();
      continue;
    }
    now.insert(it->path().string());
  }
  if (first.empty()) first = now;
  else if (now != first) Fail();
}

// Kept for the whole run (never destroyed), since the clean-up at exit still needs it.
const Tree& Scratch() {
  static const Tree& tree = *new Tree([] {
    // Memory-backed when the machine has it, so the saves' flushes cost nothing.
    char shm[] = "/dev/shm/morvane_fuzz_names_XXXXXX";
    char tmp[] = "/tmp/morvane_fuzz_names_XXXXXX";
    const char* made = ::mkdtemp(shm);
    if (!made) made = ::mkdtemp(tmp);
    if (!made) std::abort();
    startFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (startFolder < 0) std::abort();
    Tree t;
    t.base = fs::canonical(made);
    t.game = t.base / "game";
    t.root = t.game / "root";
    for (const auto& entry : kOutside) Put(t.base / entry[0], entry[1]);
    BuildRoot(t);
    Listing(t);
    ::setenv("MORVANE_HEADLESS", "1", 1);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Scratch().base, ignored);
    });
    return t;
  }());
  return tree;
}

bool HasParentComponent(const std::string& normal) {
  std::string padded = "/" + normal + "/";
  return padded.find("/../") != std::string::npos;
}

// True when every way of reading the name stays inside the scratch tree: no ".." at all (links in the tree
// all point inside it), and relative, or absolute below the tree. A NUL would cut the name at the system
// call, so the part before it must qualify too.
bool CannotLeaveScratch(const std::string& name, const Tree& t) {
  for (const std::string& n : {name, name.substr(0, name.find('\0'))}) {
    const std::string normal = NormalizeSlashes(n);
    if (HasParentComponent(normal)) return false;
    if (!normal.empty() && normal[0] == '/' && normal.rfind(t.base.string() + "/", 0) != 0) return false;
  }
  return true;
}

bool StrictlyInside(const fs::path& p, const fs::path& root) {
  const fs::path rel = p.lexically_relative(root);
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

void CheckHelpers(const std::string& name) {
  const std::string leaf = CFileHandler::GetFileName(name);
  const size_t cut = name.find_last_of("\\/");
  if (leaf != (cut == std::string::npos ? name : name.substr(cut + 1))) Fail();
  const std::string normal = NormalizeSlashes(name);
  if (normal.size() != name.size() || normal.find('\\') != std::string::npos) Fail();

  if (IsPlainRelativeName(name)) {
    if (name.find('\0') != std::string::npos || normal[0] == '/' || HasParentComponent(normal)) Fail();
    if (normal.size() >= 2 && normal[1] == ':') Fail();
  }

  // Resolving changes letter case only, when the name has no "." or empty component to drop.
  const std::string resolved = ResolvePath(name);
  if (resolved.find('\\') != std::string::npos) Fail();
  std::string body = normal.size() > 1 && normal.back() == '/' ? normal.substr(0, normal.size() - 1) : normal;
  const std::string padded = (body.empty() || body[0] != '/' ? "/" + body : body) + "/";
  if (name.find('\0') == std::string::npos && padded.find("/./") == std::string::npos &&
      padded.find("//") == std::string::npos && AsciiLower(resolved) != AsciiLower(normal))
    Fail();
}

void CheckRule(const std::string& name, const Tree& t) {
  std::string resolved;
  const bool accepted = ResolveConfinedPath(name, resolved);
  if (CFileHandler::IsValidFileName(name, true, true) && !accepted) Fail();
  for (bool dot : {false, true})
    for (bool separators : {false, true})
      if (CFileHandler::IsValidFileName(name, dot, separators))
        for (char c : name)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail();
  if (!accepted) {
    if (!resolved.empty()) Fail();
    return;
  }
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail();
  if (HasParentComponent(NormalizeSlashes(name))) Fail();
  if (resolved.empty() || resolved[0] != '/') Fail();
  // Checked again by the library's own resolution of links: inside, and never the root itself.
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(resolved, ec);
  if (ec || !StrictlyInside(real, t.root)) Fail();
}

void TryWrites(const std::string& name, const Tree& t) {
  // A refused name raises a box, which a headless run also writes to stderr: not wanted a million times.
  static const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int errors = ::dup(2);
  if (quiet < 0 || errors < 0 || ::dup2(quiet, 2) < 0) Fail();
  bool changed = CFileHandler::CreateDirectory(name, false);
  changed = CFileHandler::CreateFile(name) || changed;
  changed = CFileHandler::SaveFile(name, "written") || changed;
  changed = CFileHandler::CreateDirectory(name, true) || changed;
  if (::dup2(errors, 2) < 0) Fail();
  ::close(errors);
  msgbox::ClearRecorded();
  for (const auto& entry : kOutside)
    if (Contents(t.base / entry[0]) != entry[1]) Fail();
  Listing(t);
  if (changed) BuildRoot(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tree& t = Scratch();
  if (size == 0) return 0;
  // The first byte picks a prefix the input could not know: none, the root's absolute path, the game
  // folder's, or the scratch tree's; and whether the name also goes to the writing calls.
  std::string name;
  switch (data[0] & 3) {
    case 1: name = t.root.string() + "/"; break;
    case 2: name = t.game.string() + "/"; break;
    case 3: name = t.base.string() + "/"; break;
    default: break;
  }
  name.append(reinterpret_cast<const char*>(data + 1), size - 1);

  if (::chdir(t.root.c_str()) != 0) Fail();
  CheckHelpers(name);
  CheckRule(name, t);
  if ((data[0] & 4) && CannotLeaveScratch(name, t)) TryWrites(name, t);
  if (::fchdir(startFolder) != 0) Fail();
  return 0;
}
