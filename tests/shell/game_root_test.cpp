#include "shell/game_root.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch tree: root/{work,top/mid/bin}, with Data placed per case.
class GameRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Outside the source tree, whose own Data folder would end every search.
    root_ = fs::temp_directory_path() / ("morvane-game-root-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "top" / "mid" / "bin");
    program_ = root_ / "top" / "mid" / "bin" / "morvane";
    std::ofstream(program_) << "";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path program_;
};

TEST_F(GameRootTest, TheWorkingFolderComesFirstThenTheProgramsFolderAndItsParents) {
  struct Case {
    const char* name;
    std::vector<const char*> dataIn;  // folders (relative to the scratch root) given a Data folder
    const char* expectedRoot;         // relative to the scratch root
    std::vector<const char*> searched;
  };
  const Case cases[] = {
      {"working folder", {"work", "top/mid/bin"}, "work", {"work"}},
      {"beside the program", {"top/mid/bin", "top"}, "top/mid/bin", {"work", "top/mid/bin"}},
      {"above the program", {"top"}, "top", {"work", "top/mid/bin", "top/mid", "top"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* folder : c.dataIn) fs::create_directories(root_ / folder / "Data");
    const GameRootSearch search = FindGameRoot(root_ / "work", program_);
    EXPECT_EQ(search.root, root_ / c.expectedRoot);
    std::vector<fs::path> searched;
    for (const char* folder : c.searched) searched.push_back(root_ / folder);
    EXPECT_EQ(search.searched, searched);
    for (const char* folder : c.dataIn) fs::remove_all(root_ / folder / "Data");
  }
}

TEST_F(GameRootTest, WithoutADataFolderEveryFolderUpToTheTopIsSearchedOnce) {
  // A file named Data is not a data folder.
  std::ofstream(root_ / "top" / "Data") << "";
  // Started from the program's own folder: that folder is looked in once.
  const GameRootSearch search = FindGameRoot(root_ / "top" / "mid" / "bin", program_);
  if (!search.root.empty()) GTEST_SKIP() << search.root << " above the scratch tree holds a Data folder";
  ASSERT_GE(search.searched.size(), 4u);
  EXPECT_EQ(search.searched[0], root_ / "top" / "mid" / "bin");
  EXPECT_EQ(search.searched[1], root_ / "top" / "mid");
  EXPECT_EQ(search.searched[2], root_ / "top");
  EXPECT_EQ(search.searched[3], root_);
  EXPECT_EQ(search.searched.back(), fs::path("/"));
  for (std::size_t i = 1; i < search.searched.size(); ++i)
    EXPECT_EQ(search.searched[i], search.searched[i - 1].parent_path());
}

TEST_F(GameRootTest, WithoutAProgramPathOnlyTheWorkingFolderIsSearched) {
  const GameRootSearch search = FindGameRoot(root_ / "work", fs::path());
  EXPECT_TRUE(search.root.empty());
  EXPECT_EQ(search.searched, std::vector<fs::path>{root_ / "work"});
}

}  // namespace
