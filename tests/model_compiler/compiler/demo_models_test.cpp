// The demo models: compiling every script of a copy of the game's Data/models/ reproduces the committed
// .dam files byte for byte, and each model has the animations the game asks of its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "model_compiler/model_desc.h"
#include "tests/model_compiler/compiler/compiler_fixture.h"
#include "tests/model_compiler/compiler/compiler_process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = MORVANE_SOURCE_DIR;

std::set<std::string> CommittedModels() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(kSource / "Data/models"))
    if (e.path().extension() == ".dam") names.insert(e.path().filename().string());
  return names;
}

class DemoModels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scripts, frames and textures, without the compiled models.
    fs::create_directories(root_ / "Data/textures");
    fs::copy(kSource / "Data/models", root_ / "Data/models", fs::copy_options::recursive);
    fs::copy(kSource / "Data/textures/models", root_ / "Data/textures/models", fs::copy_options::recursive);
    for (const std::string& name : CommittedModels()) fs::remove(root_ / "Data/models" / name);
  }

  ScratchRoot root_{"demo"};
};

TEST_F(DemoModels, CompileAllReproducesTheCommittedModels) {
  const std::set<std::string> committed = CommittedModels();
  ASSERT_GE(committed.size(), 9u);
  const ctest::CompilerRun run = ctest::RunCompiler(root_.Path(), "cmplall\n\n");
  EXPECT_TRUE(run.EndedWith(0));
  EXPECT_NE(run.out.find("\nAll models compiled successfully.\n\nPress any key to exit.\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  std::set<std::string> made;
  for (const auto& e : fs::directory_iterator(root_ / "Data/models"))
    if (e.path().extension() == ".dam") made.insert(e.path().filename().string());
  EXPECT_EQ(made, committed);
  for (const std::string& name : committed)
    EXPECT_TRUE(ReadFile(root_ / "Data/models" / name) == ReadFile(kSource / "Data/models" / name)) << name;
}

TEST_F(DemoModels, EachModelHasTheAnimationsOfItsKind) {
  DeclareCompilerFolders();
  const std::vector<std::string> character = {"breathe", "runf", "runb", "runl", "runr", "attack"};
  std::vector<std::string> hero = character;
  hero.insert(hero.end(), {"push", "shoot"});
  const std::vector<std::string> obstacle = {"idle", "damage", "hide", "unhide"};
  // Characters that stand where they are put and are only shoved about; the gun post fires too.
  const std::vector<std::string> standing = {"breathe", "runf", "runb", "runl", "runr"};
  std::vector<std::string> firing = standing;
  firing.push_back("shoot");
  const std::pair<const char*, std::vector<std::string>> models[] = {
      {"hero_01", hero},      {"hand_01", {"idle", "make_fist", "fist"}}, {"50_01", character},
      {"bomb_01", {"idle"}},  {"flare_01", {"idle"}},                    {"gem_01", {"idle"}},
      {"rock_01", obstacle},  {"crate_01", obstacle},                     {"barrel_01", obstacle},
      {"bush_01", obstacle},  {"lamp_01", obstacle},
      {"sack_01", standing},  {"sign_01", standing},                     {"turret_01", firing},
  };
  for (const auto& [name, wanted] : models) {
    CModelDesc desc;
    ::testing::internal::CaptureStdout();
    const bool compiled = desc.Compile(std::string("data/models/intermediate/") + name + ".jas");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << name;
    ASSERT_TRUE(compiled) << name;
    std::vector<std::string> names;
    for (const CModelAnimation& a : desc.animations) {
      names.push_back(a.name);
      EXPECT_GT(a.totalDuration, 0) << name << " " << a.name;
    }
    EXPECT_EQ(names, wanted) << name;
    // Every model is textured, and no texture went missing.
    for (const CMaterial& m : desc.materials) EXPECT_NE(m.texture, nullptr) << name;
  }
}

}  // namespace
