// The console dialogue and the driver's texts: the program run as a user would pipe into it, compiling one
// model, all of them, or failing to write, and the summaries of a compile of every script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jas/globals.h"
#include "tests/model_compiler/compiler/compiler_fixture.h"
#include "tests/model_compiler/compiler/compiler_process.h"

namespace {

using ctest::CompilerTest;

const std::string kPrompt =
    "Type \"cmplall\" to compile all models in the\n  Data/models/intermediate/ directory.\n"
    "Enter the name of a specific model to compile it.\n\n";
const std::string kExit = "\nPress any key to exit.\n";
const std::string kContinue = "\nContinue compiling (y/n)?\n\n";

class DriverTest : public CompilerTest {
 protected:
  // A good model, cube, and a script naming a frame that is not there.
  void Models() {
    WriteFrame("cube", mbytes::Cube());
    WriteScript("cube", "add_anim( \"idle\", \"cube\", 1 );\nnormal_type( \"flat shade\" );\n");
  }
  void BrokenModel(const std::string& name) { WriteScript(name, "add_anim( \"idle\", \"nowhere\", 1 );\n"); }
  static std::string Broken(const std::string& name) {
    return "\nCompiling " + name + ".\n\nModel Loading Error: Failed Loading data/models/intermediate/nowhere.frm For data/models/intermediate/" +
           name + ".jas.\nError compiling " + name + ".jas.\n  Compilation terminated.\n";
  }
  static std::string Good(const std::string& name) { return "\nCompiling " + name + ".\nCompilation complete.\n"; }
};

TEST_F(DriverTest, PipedDialogueCompilesOneModelWithoutADisplay) {
  Models();
  const ctest::CompilerRun run = ctest::RunCompiler(root_.Path(), "cube\nn\n\n");
  EXPECT_TRUE(run.EndedWith(0));
  EXPECT_EQ(run.out, kPrompt + Good("cube") + kContinue + kExit);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(ModelFile("cube").empty());
  // The lower-case folders of the settings found the ones on disk; nothing was made beside them.
  EXPECT_FALSE(std::filesystem::exists(root_ / "data"));
}

TEST_F(DriverTest, ContinuingAsksAgainAfterThreeBlankLines) {
  Models();
  const ctest::CompilerRun run = ctest::RunCompiler(root_.Path(), "Cube.JAS\nyCMPLALL\nN");
  EXPECT_TRUE(run.EndedWith(1));
  // The command word in capitals is a model name like any other.
  EXPECT_EQ(run.out, kPrompt + Good("cube") + kContinue + "\n\n\n" + kPrompt +
                         "\nCompiling cmplall.\n\nJAS Parsing Error: Could Not Open data/models/intermediate/cmplall.jas.\n"
                         "\nModel Loading Error: Failed Parsing data/models/intermediate/cmplall.jas.\n"
                         "Error compiling cmplall.jas.\n  Compilation terminated.\n" +
                         kContinue + kExit);
}

TEST_F(DriverTest, CompileAllGoesStraightToTheExitPrompt) {
  Models();
  BrokenModel("b_broken");
  const ctest::CompilerRun run = ctest::RunCompiler(root_.Path(), "cmplall\n");
  EXPECT_TRUE(run.EndedWith(1));
  EXPECT_EQ(run.out, kPrompt + Broken("b_broken") + Good("cube") + "One model was not compiled successfully.\n" + kExit);
}

TEST_F(DriverTest, InputThatEndsEarlyStillEnds) {
  Models();
  // No name at all names no model that could be made.
  for (const auto& [input, status] : {std::pair{"", 1}, std::pair{"cube", 0}}) {
    const ctest::CompilerRun run = ctest::RunCompiler(root_.Path(), input);
    EXPECT_TRUE(run.EndedWith(status)) << input;
  }
}

TEST_F(DriverTest, TheStatusSaysWhetherEveryModelAskedForWasMade) {
  // A script that builds the models reads the status; any model not made in the session makes it 1.
  struct Case {
    std::vector<std::string> scripts;  // the model scripts in the frame folder; cube's frame is always there
    const char* input;
    int status;
  };
  const Case cases[] = {
      {{"cube"}, "cube\nn\n\n", 0},
      {{"cube", "b_broken"}, "b_broken\nn\n\n", 1},
      {{"cube", "b_broken"}, "b_broken\nycube\nn\n\n", 1},
      {{"cube", "b_broken"}, "cube\nyb_broken\nn\n\n", 1},
      {{"cube", "b_broken"}, "cube\nycube\nn\n\n", 0},
      {{"cube"}, "cmplall\n\n", 0},
      {{"cube", "b_broken"}, "cmplall\n\n", 1},
      {{"b_broken", "c_broken"}, "cmplall\n\n", 1},
      {{}, "cmplall\n\n", 1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(root_ / "Data/models");
    WriteFrame("cube", mbytes::Cube());
    for (const std::string& name : c.scripts) {
      if (name == "cube")
        Models();
      else
        BrokenModel(name);
    }
    std::string scripts;
    for (const std::string& name : c.scripts) scripts += name + " ";
    EXPECT_TRUE(ctest::RunCompiler(root_.Path(), c.input).EndedWith(c.status)) << scripts << "/ " << c.input;
  }
}

TEST_F(DriverTest, SummariesOfCompilingEverything) {
  EXPECT_EQ(Console([] { EXPECT_FALSE(CompileAllModels()); }), "No compilation scripts could be found.");
  Models();
  EXPECT_EQ(Console([] { EXPECT_TRUE(CompileAllModels()); }), Good("cube") + "\nAll models compiled successfully.\n");
  for (const char* name : {"a_one", "d_four", "e_five"}) WriteScript(name, "add_anim( \"x\", \"cube\", 1 );");
  BrokenModel("b_two");
  BrokenModel("c_three");
  EXPECT_EQ(Console([] { EXPECT_FALSE(CompileAllModels()); }),
            Good("a_one") + Broken("b_two") + Broken("c_three") + Good("cube") + Good("d_four") + Good("e_five") +
                "2 models were not compiled successfully.\n");
}

TEST_F(DriverTest, ScriptsInSubFoldersAreCompiledFromTheFrameFolder) {
  Models();
  ctest::WriteBytes(Intermediate("old/cube.jas"), "add_anim( \"x\", \"cube\", 1 );");
  ctest::WriteBytes(Intermediate("old/lost.jas"), "add_anim( \"x\", \"cube\", 1 );");
  EXPECT_EQ(Console([] { EXPECT_FALSE(CompileAllModels()); }),
            Good("cube") + Good("cube") +
                "\nCompiling lost.\n\nJAS Parsing Error: Could Not Open data/models/intermediate/lost.jas.\n"
                "\nModel Loading Error: Failed Parsing data/models/intermediate/lost.jas.\n"
                "Error compiling lost.jas.\n  Compilation terminated.\n"
                "One model was not compiled successfully.\n");
}

TEST_F(DriverTest, NamesAreLoweredAndLoseTheirScriptExtension) {
  Models();
  WriteScript("cube.jas", "add_anim( \"x\", \"cube\", 1 );");
  // Everything from the last ".jas" on goes.
  const std::pair<const char*, const char*> cases[] = {
      {"CUBE", "cube"}, {"Cube.Jas", "cube"}, {"cube.JAS~", "cube"}, {"cube.jas.Jas", "cube.jas"}};
  for (const auto& [typed, name] : cases) {
    std::filesystem::remove(Model(std::string(name) + ".dam"));
    // A structured binding cannot be captured by clang 14's lambdas; a plain copy can.
    const char* text = typed;
    EXPECT_EQ(Console([&] { EXPECT_TRUE(CompileModel(text)); }), Good(name)) << typed;
    EXPECT_TRUE(std::filesystem::exists(Model(std::string(name) + ".dam"))) << typed;
  }
  EXPECT_EQ(Console([] { EXPECT_FALSE(CompileModel("")); }),
            "\nCompiling .\n\nJAS Parsing Error: Could Not Open data/models/intermediate/.jas.\n"
            "\nModel Loading Error: Failed Parsing data/models/intermediate/.jas.\n"
            "Error compiling .jas.\n  Compilation terminated.\n");
}

TEST_F(DriverTest, AFileThatCannotBeMadeIsReportedAndNothingIsWritten) {
  Models();
  std::filesystem::rename(root_ / "Data/models", root_ / "Data/frames");
  *JasGlobalStore.GetString("frame_path") = "data/frames/intermediate/";
  const std::string out = Console([] { EXPECT_FALSE(CompileModel("cube")); });
  *JasGlobalStore.GetString("frame_path") = "data/models/intermediate/";
  EXPECT_EQ(out, "\nCompiling cube.\nError: could not create file: \n  data/models/cube.dam\n");
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "CFileHandler::CreateFile( ) Error");
  EXPECT_EQ(msgbox::Recorded()[0].text, "Could Not Create: data/models/cube.dam");
  EXPECT_FALSE(std::filesystem::exists(root_ / "Data/models"));
}

TEST_F(DriverTest, AWriteThatFailsKeepsTheOldFile) {
  // A model larger than the file size limit, and an old file in its place.
  mbytes::Frame big = mbytes::Cube();
  for (int i = 0; i < 200; ++i) {
    big.positions.push_back({static_cast<float>(i), 0, 0});
    big.normals.push_back({0, 0, 1});
    big.uvs.insert(big.uvs.end(), {0, 0});
  }
  WriteFrame("big", big);
  WriteScript("big", "add_anim( \"x\", \"big\", 1 ); normal_type( \"default\" );");
  ctest::WriteBytes(Model("big.dam"), "the old model");
  const ctest::CompilerRun run = ctest::RunCompiler(root_.Path(), "big\nn\n\n", 2048);
  EXPECT_TRUE(run.EndedWith(1));
  EXPECT_EQ(run.out, kPrompt + "\nCompiling big.\nError writing model data to file.\n" + kContinue + kExit);
  EXPECT_EQ(run.err, "CFileHandler::CreateFile( ) Error: Could Not Create: data/models/big.dam\n");
  EXPECT_EQ(ModelFile("big"), "the old model");
  // No temporary is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root_ / "Data/models")) ++entries;
  EXPECT_EQ(entries, 2);  // big.dam and the frame folder
  // Without the limit the same compile replaces the file.
  EXPECT_TRUE(ctest::RunCompiler(root_.Path(), "big\nn\n\n").EndedWith(0));
  EXPECT_GT(ModelFile("big").size(), 2048u);
}

}  // namespace
