/*
 * Checks how asked-for paths are matched to the spelling on a case-sensitive disk. ResolvePath
 * runs against a small folder tree made for the test, and its answers are compared with the names
 * on disk; the slash conversion and the name filter work on strings alone.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(Paths, BackslashesBecomeSlashes) {
  EXPECT_EQ(NormalizeSlashes("Data\\textures\\font.tga"), "Data/textures/font.tga");
  EXPECT_EQ(NormalizeSlashes("a/b"), "a/b");
}

TEST(Paths, ResolvesEachComponentIgnoringCase) {
  fs::path root = fs::temp_directory_path() / ("morvane_paths_test_" + std::to_string(::getpid()));
  // A run that stopped early may have left its tree behind under the same process id.
  fs::remove_all(root);
  fs::create_directories(root / "Data" / "Textures");
  std::ofstream(root / "Data" / "Textures" / "Font.TGA") << "x";
  std::string asked = (root / "data").string() + "\\textures\\font.tga";
  EXPECT_EQ(ResolvePath(asked), (root / "Data" / "Textures" / "Font.TGA").string());
  EXPECT_EQ(ResolvePath((root / "data").string() + "/textures/"), (root / "Data" / "Textures").string() + "/");
  // A missing file comes back normalised, so the caller's open fails and reports it.
  EXPECT_EQ(ResolvePath((root / "Data\\missing.tga").string()), (root / "Data/missing.tga").string());
  // A file still to be made lands in the existing folders as they are spelt on disk.
  EXPECT_EQ(ResolvePath((root / "data").string() + "\\textures\\New.tga"),
            (root / "Data" / "Textures" / "New.tga").string());
  // Neither new nor deeper exists: the part found on disk is respelt, the rest stays as asked, and
  // the final slash is kept.
  EXPECT_EQ(ResolvePath((root / "data").string() + "/new/deeper/"), (root / "Data").string() + "/new/deeper/");
  fs::remove_all(root);
}

TEST(Paths, PlainRelativeNames) {
  // Two dots are refused only as a whole component, so a..b passes; a backslash separates
  // components like a slash.
  struct Case { const char* name; bool ok; } cases[] = {
      {"level1", true}, {"saves/slot1", true}, {"a..b", true}, {"", false}, {"../x", false},
      {"a/../../x", false}, {"..", false}, {"/etc/passwd", false}, {"\\x", false}, {"C:\\x", false},
      {"a\\..\\b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainRelativeName(c.name), c.ok) << c.name;
}
