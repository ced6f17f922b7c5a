// Names that try to leave the game's folder, handed to every file call that creates, clears or writes: each
// call fails its own way and nothing anywhere in the scratch tree changes, not one byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/confinement.h"
#include "platform/file_handler.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "tests/support/box_texts.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"

namespace fs = std::filesystem;

namespace {

using Snapshot = std::map<std::string, std::string>;

// Every entry below `top`, links not followed: a folder, a link and its target, or a file's bytes and mode.
Snapshot Take(const fs::path& top) {
  Snapshot shot;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    const std::string key = p.lexically_relative(top).string();
    struct stat info {};
    ::lstat(p.c_str(), &info);
    if (it->is_symlink()) shot[key] = "link " + fs::read_symlink(p).string();
    else if (it->is_directory()) shot[key] = "folder";
    else shot[key] = "file " + std::to_string(info.st_mode & 07777) + " " + ReadFile(p);
  }
  return shot;
}

// base/game/root is the working folder and so the root; beside it lie the victims.
class Confinement : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(game / "victim" / "v.txt", "victim's own");
    Write(game / "victim" / "inner" / "w.txt", "deeper");
    Write(game / "victim.sav", "a save outside");
    Write(game / "rootx" / "r.txt", "a sibling whose name begins like the root");
    Write(base / "outside" / "od" / "o.txt", "far outside");
    Write(root / "sub" / "a.txt", "inside");
    Write(root / "keep.txt", "the root's own file");
    fs::create_directory_symlink(game / "victim", root / "link");
    fs::create_symlink(base / "outside" / "made.sav", root / "dangle");
    fs::create_directory_symlink(root / "sub", root / "inlink");
    fs::current_path(root);
    msgbox::ClearRecorded();
  }

  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  ScratchRoot scratch;
  fs::path base = scratch.Path();
  fs::path game = base / "game";
  fs::path root = game / "root";
};

TEST_F(Confinement, HostileNamesTouchNothing) {
  const std::string hostile[] = {
      "../victim",
      "..\\victim",
      "../VICTIM",
      "../../outside/od",
      (game / "victim").string(),
      "sub/../../victim",
      "sub\\..\\..\\victim",
      "link",
      "link/",
      "link/inner",
      "dangle",
      ".",
      "./",
      "",
      root.string(),
      root.string() + "/",
      std::string("../victim\0.sav", 14),
      std::string("sub\0../../victim", 16),
      "../../outside/new.sav",
      (base / "outside" / "new.sav").string(),
      "../victim.sav",
      (game / "rootx").string(),
      (game / "rootx" / "r.txt").string(),
      "sub/\x01name",
      "sub/name\x7F",
      "sub/" + std::string(300, 'n'),  // a name the system cannot even look up
      "keep.txt/below",
  };
  const Snapshot before = Take(base);
  for (const std::string& name : hostile) {
    SCOPED_TRACE("name \"" + name + "\" (" + std::to_string(name.size()) + " bytes)");
    EXPECT_FALSE(IsConfinedPath(name));
    EXPECT_FALSE(CFileHandler::IsValidFileName(name, true, true));
    EXPECT_FALSE(CFileHandler::CreateDirectory(name, true));
    EXPECT_FALSE(CFileHandler::CreateDirectory(name, false));
    EXPECT_FALSE(CFileHandler::CreateFile(name));
    EXPECT_FALSE(CFileHandler::SaveFile(name, "overwritten"));
    // The two calls with a box show it, naming the path as given with "/" for "\\" and its bytes that are
    // no text as escapes; the folder call has none.
    const std::string shown = "Could Not Create: " + ReadableText(NormalizeSlashes(name));
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>(2, shown));
    EXPECT_EQ(Take(base), before);
  }
}

TEST_F(Confinement, NamesInsideTheRootStillWork) {
  EXPECT_TRUE(CFileHandler::SaveFile("sub/new.sav", "one"));
  EXPECT_TRUE(CFileHandler::SaveFile("SUB\\made.sav", "two"));  // case and separator resolved
  EXPECT_TRUE(CFileHandler::SaveFile((root / "sub" / "abs.sav").string(), "three"));
  EXPECT_TRUE(CFileHandler::SaveFile("inlink/through.sav", "four"));  // a link that stays inside
  EXPECT_TRUE(CFileHandler::CreateDirectory("slots", false));
  EXPECT_TRUE(CFileHandler::CreateFile("slots\\empty.sav"));
  EXPECT_TRUE(CFileHandler::IsValidFileName("sub/new.sav", true, true));
  EXPECT_EQ(ReadFile(root / "sub" / "new.sav"), "one");
  EXPECT_EQ(ReadFile(root / "sub" / "made.sav"), "two");
  EXPECT_EQ(ReadFile(root / "sub" / "abs.sav"), "three");
  EXPECT_EQ(ReadFile(root / "sub" / "through.sav"), "four");
  EXPECT_TRUE(fs::is_regular_file(root / "slots" / "empty.sav"));

  EXPECT_TRUE(CFileHandler::CreateDirectory("sub/", true));
  EXPECT_TRUE(fs::is_empty(root / "sub"));
  EXPECT_EQ(ReadFile(root / "keep.txt"), "the root's own file");
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(Confinement, ADeclaredRootHoldsWhateverTheWorkingFolder) {
  // The game declares its folder as it names it in settings: with a trailing backslash.
  SetFileRoot(root.string() + "\\");
  fs::current_path(game);
  const Snapshot before = Take(base);
  EXPECT_FALSE(CFileHandler::SaveFile("victim/v.txt", "overwritten"));
  EXPECT_FALSE(CFileHandler::CreateDirectory("victim", true));
  EXPECT_FALSE(CFileHandler::CreateDirectory(root.string() + "\\", true));
  EXPECT_EQ(Take(base), before);
  EXPECT_TRUE(CFileHandler::SaveFile(root.string() + "\\sub\\declared.sav", "ok"));
  EXPECT_EQ(ReadFile(root / "sub" / "declared.sav"), "ok");

  std::string resolved;
  EXPECT_TRUE(ResolveConfinedPath(root.string() + "\\SUB\\", resolved));
  EXPECT_EQ(resolved, (root / "sub").string() + "/");
  EXPECT_FALSE(ResolveConfinedPath("victim", resolved));
  EXPECT_EQ(resolved, "");
  EXPECT_FALSE(IsConfinedPath("/"));
}

}  // namespace
