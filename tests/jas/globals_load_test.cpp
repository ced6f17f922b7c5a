/*
 * Runs settings scripts through CJasGlobals::LoadScript and checks what ends up in the table, in
 * the message boxes and on stderr. The script's add_var calls collect variables in
 * PendingGlobalVars, and the load then commits them to the table, adding new names and replacing
 * existing ones. Loading needs PendingGlobalVarsReady to be true, so the fixture sets it before
 * each test along with empty box records. Later tests save a table as a script and load it again
 * to show that the two forms agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <tuple>

#include "globals_test_util.h"
#include "jas/bindings.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "tests/support/box_texts.h"
#include "tests/support/scratch_root.h"

using globals_test::Put;

using namespace std::string_literals;

namespace {

class GlobalsLoadScript : public ::testing::Test {
 protected:
  void SetUp() override {
    PendingGlobalVarsReady = true;
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
  }
  // Binary mode keeps every byte as given, line breaks included. The stream is a temporary that
  // closes at the end of its statement, so the file is complete before the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Must stay above dir, which is initialised from it: members are set up in the order of their
  // declaration.
  ScratchRoot scratch{"load"};
  std::filesystem::path dir = scratch.Path();
  CJasGlobals table;
};

TEST_F(GlobalsLoadScript, DeclaresByTypeName) {
  std::string path = Write("a.jas",
                           "add_var( \"x\", 5 );\n"
                           "add_var( \"i\", \"Int\", 5.7 );\n"
                           "add_var( \"b\", \"bool\", 0.25 );\n"
                           "add_var( \"c\", \"char\", 300 );\n"
                           "add_var( \"uc\", \"unsigned char\", -1 );\n"
                           "add_var( \"s\", \"some text\" );\n"
                           "add_var( \"cam_fov\", \"float\", 45 );\n");
  // The conversions at work: 5.7 loses its fraction and gives 5, any nonzero number such as 0.25
  // makes a bool 1, 300 wraps to 300 - 256 = 44 in a char, and -1 becomes 255 in an unsigned char.
  // Without a type name, a number becomes a double and a text a string. Type names ignore case, as
  // "Int" shows.
  ASSERT_TRUE(table.LoadScript(path));
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  const std::tuple<const char*, std::uint32_t, double> expected[] = {
      {"x", kJasGlobalDouble, 5.0}, {"i", kJasGlobalInt, 5},          {"b", kJasGlobalBool, 1},
      {"c", kJasGlobalChar, 44},    {"uc", kJasGlobalUnsignedChar, 255}, {"cam_fov", kJasGlobalFloat, 45},
  };
  for (const auto& [name, code, value] : expected) {
    EXPECT_EQ(table.GetType(name), code) << name;
    EXPECT_EQ(table.GetNumber(name), value) << name;
  }
  EXPECT_EQ(*table.GetString("s"), "some text");
  // The commit has to empty the pending list, or the next load would bring these variables in
  // again.
  EXPECT_TRUE(PendingGlobalVars.empty());
}

TEST_F(GlobalsLoadScript, ProblemsOfAddVarAreReportedAndDeclareNothing) {
  std::string path = Write("bad.jas",
                           "add_var( \"s\", \"string\", 1 );\n"
                           "add_var( \"f\", \"float\", \"1\" );\n"
                           "add_var( 3, 4 );\n"
                           "add_var( \"a\", \"int\", 1, 2 );\n"
                           "add_var( \"ok\", 1 );\n");
  // A refused add_var does not stop the script or fail the load: the four bad calls are reported
  // one by one and the fifth still declares "ok". The text "1" is not converted to a number for a
  // float.
  ASSERT_TRUE(table.LoadScript(path));
  EXPECT_EQ(RecordedBoxTexts(), (std::vector<std::string>{"JAS add_var: Var Does Not Match Type.",
                                                  "JAS add_var: Var Does Not Match Type.",
                                                  "JAS add_var: Arg 1 Not A Variable Name.",
                                                  "JAS add_var: Incorrect Number Of Args."}));
  EXPECT_EQ(table.Size(), 1u);
  EXPECT_EQ(table.GetNumber("ok"), 1.0);
}

// The box says what add_var refused; the terminal names the settings file, the variable and the line.
TEST_F(GlobalsLoadScript, ARefusedAddVarNamesTheFileTheVariableAndTheLine) {
  const struct {
    const char* what;
    std::string line;
    std::string message;
    std::string subject;  // empty: none named
  } cases[] = {
      {"a misspelt type", "add_var( \"cam_fov\", \"flot\", 40 );", "JAS add_var: Var Does Not Match Type.",
       " (variable \"cam_fov\")"},
      {"a string for a number", "  add_var( \"gfx_detail\", \"int\", \"high\" );", "JAS add_var: Var Does Not Match Type.",
       " (variable \"gfx_detail\")"},
      {"a count", "add_var( \"ch_speed\", \"float\", 1, 2 );", "JAS add_var: Incorrect Number Of Args.",
       " (variable \"ch_speed\")"},
      {"a type that is no string", "add_var( \"ch_speed\", 10, 2 );", "JAS add_var: Arg 2 Must Be A Standard Type String.",
       " (variable \"ch_speed\")"},
      {"no name", "add_var( 3, 4 );", "JAS add_var: Arg 1 Not A Variable Name.", ""},
      {"a name that is no text", "add_var( \"cam\xFF\", \"flot\", 40 );", "JAS add_var: Var Does Not Match Type.",
       " (variable \"cam\\xFF\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without recorded boxes or used once keys, so its expected list holds no
    // matter which cases ran before.
    msgbox::ResetOnceKeys();
    msgbox::ClearRecorded();
    const std::string path = Write("settings.jas", "add_var( \"ok\", 1 );\n\n" + c.line + "\n");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(table.LoadScript(path));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{c.message});
    // Columns count from 1, so the case with two leading spaces expects column 3 and the others
    // column 1.
    const std::size_t column = c.line.find("add_var") + 1;
    std::string shown = c.line;
    // The terminal shows the byte 0xFF as the four characters \xFF, in the quoted source line as
    // well as in the variable name.
    if (const std::size_t at = shown.find('\xFF'); at != std::string::npos) shown.replace(at, 1, "\\xFF");
    // Two lines are expected: the detailed one with path, subject, position and source text, then
    // the caption and text of the box.
    EXPECT_EQ(err, path + ": " + c.message + c.subject + " at line 3, column " + std::to_string(column) + ": " + shown +
                       "\nJAS Parsing Error: " + c.message + "\n");
  }
  msgbox::ResetOnceKeys();
}

TEST_F(GlobalsLoadScript, LoadOnlyAddsAndReplaces) {
  Put<std::int32_t>(table, "x", kJasGlobalInt, 7, 0);
  Put<std::string>(table, "untouched", kJasGlobalString, std::string("stay"), 0);
  std::string path = Write("twice.jas", "add_var( \"x\", 1 );\nadd_var( \"y\", 2 );\nadd_var( \"x\", 2 );\n");
  // The script declares x as 1 and later as 2. Within one load the first declaration wins, so x
  // ends as 1, yet it still replaces the int 7 that was in the table before, type included.
  ASSERT_TRUE(table.LoadScript(path));
  EXPECT_EQ(table.GetType("x"), kJasGlobalDouble);
  EXPECT_EQ(table.GetNumber("x"), 1.0);
  EXPECT_EQ(table.GetNumber("y"), 2.0);
  EXPECT_EQ(*table.GetString("untouched"), "stay");
  // The replaced variable is saved now; the untouched one keeps its save flag 0.
  std::ostringstream block;
  table.SaveBinary(block);
  // The count in the first four bytes is 2, for x and y.
  EXPECT_EQ(block.str().substr(0, 4), std::string("\x02\0\0\0", 4));
}

// Many declarations, in no order and some twice, among variables the script leaves alone: the table
// stays sorted, the first declaration of each name wins, and what others hold pointers to stays put.
TEST_F(GlobalsLoadScript, ManyDeclarationsKeepTheTableInOrderAndOtherVariablesInPlace) {
  Put<float>(table, "m_kept", kJasGlobalFloat, 2.5f, 1);
  Put<std::int32_t>(table, "b_replaced", kJasGlobalInt, 7, 1);
  float* kept = table.Get<float>("m_kept");
  ASSERT_NE(kept, nullptr);
  std::string text;
  // 7 and 41 share no factor, so i * 7 % 41 meets each number from 0 to 40 exactly once, out of
  // order: i = 40 declares v34, i = 39 declares v27, and so on.
  for (int i = 40; i >= 0; --i) text += "add_var( \"v" + std::to_string(i * 7 % 41) + "\", " + std::to_string(i) + " );\n";
  text += "add_var( \"b_replaced\", \"string\", \"new\" );\nadd_var( \"v3\", 99 );\nadd_var( \"a\", 1 );\n";
  ASSERT_TRUE(table.LoadScript(Write("many.jas", text)));
  // The 41 names v0 to v40, plus m_kept, b_replaced and a. The second v3 adds nothing.
  EXPECT_EQ(table.Size(), 41u + 3u);
  EXPECT_EQ(table.Get<float>("m_kept"), kept);
  EXPECT_EQ(*kept, 2.5f);
  EXPECT_EQ(*table.GetString("b_replaced"), "new");
  EXPECT_EQ(table.GetNumber("v3"), 18.0);  // 18 * 7 % 41 == 3: its first declaration, not the 99
  std::ostringstream dump;
  table.Print(dump);
  std::vector<std::string> names;
  std::istringstream entries(dump.str());
  // Print separates entries with commas and puts a colon after each name, so the name is what lies
  // between the leading spaces and the first colon. A piece without a colon holds no name and is
  // skipped.
  for (std::string entry; std::getline(entries, entry, ',');) {
    const std::size_t colon = entry.find(':');
    if (colon != std::string::npos) names.push_back(entry.substr(entry.find_first_not_of(' '), colon - entry.find_first_not_of(' ')));
  }
  ASSERT_EQ(names.size(), 44u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // In a sorted list equal names would stand side by side, so finding no equal neighbours rules
  // out duplicates.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST_F(GlobalsLoadScript, SyntaxErrorStillCommitsWhatRan) {
  std::string path = Write("broken.jas", "add_var( \"a\", 1 );\nadd_var( \"b\", 2 );\nadd_var( \"c\" 3 );\n");
  // The third line lacks a comma. The calls before it have already run, and the load commits them
  // and returns true, so the return value alone does not tell that the script was sound. The box
  // naming the file does.
  ASSERT_TRUE(table.LoadScript(path));
  EXPECT_EQ(table.GetNumber("a"), 1.0);
  EXPECT_EQ(table.GetNumber("b"), 2.0);
  EXPECT_EQ(table.GetType("c"), 0);
  EXPECT_EQ(RecordedBoxTexts(), (std::vector<std::string>{"Error In " + path}));
}

TEST_F(GlobalsLoadScript, MissingFileOrNotReadyLeavesTheTable) {
  Put<double>(table, "kept", kJasGlobalDouble, 1.0);
  std::string missing = (dir / "missing.jas").string();
  EXPECT_FALSE(table.LoadScript(missing));
  EXPECT_EQ(RecordedBoxTexts(), (std::vector<std::string>{"Could Not Open " + missing + "."}));
  std::string path = Write("ok.jas", "add_var( \"n\", 1 );\n");
  PendingGlobalVarsReady = false;
  msgbox::ClearRecorded();
  // Without the ready flag the load fails silently, unlike the missing file above, which gets a
  // box.
  EXPECT_FALSE(table.LoadScript(path));
  EXPECT_TRUE(msgbox::Recorded().empty());
  // The flag outlives this test, so it is put back. The checks before it are EXPECTs, which do not
  // leave the function when they fail.
  PendingGlobalVarsReady = true;
  EXPECT_EQ(table.Size(), 1u);
}

TEST_F(GlobalsLoadScript, AddVarExistsOnlyInsideTheLoad) {
  CJasFramework other;
  CJasBindings none;
  std::istringstream text("add_var( \"z\", 1 );");
  // This framework runs with empty bindings, so the name add_var leads to no handler and nothing
  // becomes pending.
  other.Run(text, none, "");
  EXPECT_TRUE(PendingGlobalVars.empty());
}

// Saving and loading again gives the same table, within the script form's six digits.
TEST_F(GlobalsLoadScript, ScriptFormRoundTrip) {
  Put<std::uint32_t>(table, "all_ones", kJasGlobalUnsignedInt, 4294967295u);
  Put<double>(table, "pi", kJasGlobalDouble, 3.14159265358979);
  // Holds a real line break as well as a backslash followed by the letter n. Loading must keep the
  // two apart.
  Put<std::string>(table, "odd", kJasGlobalString, std::string("q\"uote\\back\nline \\n"));
  Put<std::string>(table, "we\"ird\\name", kJasGlobalString, std::string("v"));
  Put<std::int8_t>(table, "neg", kJasGlobalChar, -128);
  Put<std::uint16_t>(table, "us", kJasGlobalUnsignedShort, 65535);
  Put<bool>(table, "flag", kJasGlobalBool, true);
  Put<float>(table, "tenth", kJasGlobalFloat, 0.1f);
  Put<double>(table, "unsaved", kJasGlobalDouble, 1.0, 0);
  std::string path = (dir / "vell_globals_test.jas").string();
  ASSERT_TRUE(table.SaveScript(path));

  CJasGlobals back;
  ASSERT_TRUE(back.LoadScript(path));
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  EXPECT_EQ(back.Size(), 8u);
  EXPECT_EQ(*back.Get<std::uint32_t>("all_ones"), 4294967295u);
  // The script form keeps six significant digits, so the rest of pi is lost.
  EXPECT_EQ(*back.Get<double>("pi"), 3.14159);
  EXPECT_EQ(*back.GetString("odd"), "q\"uote\\back\nline \\n");
  EXPECT_EQ(*back.GetString("we\"ird\\name"), "v");
  EXPECT_EQ(*back.Get<std::int8_t>("neg"), -128);
  EXPECT_EQ(*back.Get<std::uint16_t>("us"), 65535);
  EXPECT_EQ(*back.Get<bool>("flag"), true);
  // The text 0.1 is read as a double and narrowed to the same float that was written, so six
  // digits are enough for this value.
  EXPECT_EQ(*back.Get<float>("tenth"), 0.1f);
  ASSERT_TRUE(back.SaveScript((dir / "again.jas").string()));
  // Saving the loaded table gives the same text, so rounding happens once and does not creep with
  // each further save.
  EXPECT_EQ(ReadFile(dir / "again.jas"), ReadFile(path));
}

// Whatever a table holds has a script form that loads back whole: finite numbers to the six significant
// digits of that form, infinities and not-a-number exactly (sign included), strings and names byte for
// byte, and every variable written after an unusual one is still there.
TEST_F(GlobalsLoadScript, ExtremeValuesAndEveryVariableAfterThemSurviveTheScriptForm) {
  using limits = std::numeric_limits<double>;
  // The table below uses -nan too: negating a NaN flips its sign bit, which the script form has to
  // carry.
  const double inf = limits::infinity(), nan = limits::quiet_NaN();
  const struct {
    const char* name;
    std::uint32_t code;
    double value;
  } numbers[] = {
      {"a_nan", kJasGlobalDouble, nan},
      {"a_nan_negative", kJasGlobalDouble, -nan},
      {"b_inf", kJasGlobalDouble, inf},
      {"b_inf_negative", kJasGlobalDouble, -inf},
      {"c_largest", kJasGlobalDouble, limits::max()},
      {"c_lowest", kJasGlobalDouble, limits::lowest()},
      {"c_smallest_normal", kJasGlobalDouble, limits::min()},
      {"c_smallest", kJasGlobalDouble, limits::denorm_min()},
      {"d_zero_negative", kJasGlobalDouble, -0.0},
      {"d_pi", kJasGlobalDouble, 3.14159265358979},
      {"e_float_nan", kJasGlobalFloat, nan},
      {"e_float_inf_negative", kJasGlobalFloat, -inf},
      {"e_float_largest", kJasGlobalFloat, std::numeric_limits<float>::max()},
      {"e_float_smallest", kJasGlobalFloat, std::numeric_limits<float>::denorm_min()},
      {"e_float_zero_negative", kJasGlobalFloat, -0.0},
      {"f_long_double_inf", kJasGlobalLongDouble, inf},
      {"f_long_double_nan_negative", kJasGlobalLongDouble, -nan},
  };
  for (const auto& n : numbers) {
    if (n.code == kJasGlobalFloat)
      Put<float>(table, n.name, n.code, static_cast<float>(n.value));
    else
      Put<double>(table, n.name, n.code, n.value);
  }
  std::string everyByte;
  // Runs through the 256 byte values 390 times and then 160 bytes further, so NUL, quote,
  // backslash and line breaks turn up again and again in a long text.
  for (int i = 0; i < 100000; ++i) everyByte.push_back(static_cast<char>(i % 256));
  // The s suffix makes a std::string from the full literal. A plain character pointer would end at
  // the NUL and lose the rest of the name.
  const std::string oddName = "g_name \"with\" \\ a NUL\0 and a\nbreak"s;
  Put<std::string>(table, "g_every_byte", kJasGlobalString, everyByte);
  Put<std::string>(table, oddName, kJasGlobalString, std::string(5000, '"'));
  // The z names sort behind the odd strings and are therefore written after them. If the reader
  // lost its place in one of those strings, these would be missing or wrong.
  Put<std::int32_t>(table, "z_after", kJasGlobalInt, -7);
  Put<std::uint32_t>(table, "z_all_ones", kJasGlobalUnsignedInt, 4294967295u);
  Put<std::string>(table, "z_last", kJasGlobalString, std::string("still here"));
  const std::string path = (dir / "extremes.jas").string();
  ASSERT_TRUE(table.SaveScript(path));

  CJasGlobals back;
  ASSERT_TRUE(back.LoadScript(path));
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  EXPECT_EQ(back.Size(), table.Size());
  for (const auto& n : numbers) {
    // Stops the test if the type differs, since the number comparisons below mean something only
    // for the same kind of variable.
    ASSERT_EQ(back.GetType(n.name), n.code) << n.name;
    const double saved = table.GetNumber(n.name), loaded = back.GetNumber(n.name);
    // Checked apart from the value, because -0.0 equals 0.0 and a NaN equals nothing, so no
    // comparison would notice a lost sign.
    EXPECT_EQ(std::signbit(loaded), std::signbit(saved)) << n.name;
    // A finite value may be off by half a unit in its sixth digit, which is at most 5e-6 of the
    // value: pi comes back as 3.14159, about 2.7e-6 away where 1.6e-5 is allowed. For zero, and
    // for the smallest double, where the product rounds to 0, the match must be exact.
    if (std::isnan(saved))
      EXPECT_TRUE(std::isnan(loaded)) << n.name << " came back as " << loaded;
    else if (std::isinf(saved))
      EXPECT_EQ(loaded, saved) << n.name;
    else
      EXPECT_LE(std::abs(loaded - saved), 5e-6 * std::abs(saved)) << n.name << " came back as " << loaded;
  }
  EXPECT_EQ(*back.GetString("g_every_byte"), everyByte);
  EXPECT_EQ(*back.GetString(oddName), std::string(5000, '"'));
  EXPECT_EQ(*back.Get<std::int32_t>("z_after"), -7);
  EXPECT_EQ(*back.Get<std::uint32_t>("z_all_ones"), 4294967295u);
  EXPECT_EQ(*back.GetString("z_last"), "still here");
  ASSERT_TRUE(back.SaveScript((dir / "again.jas").string()));
  EXPECT_EQ(ReadFile(dir / "again.jas"), ReadFile(path));
}

TEST_F(GlobalsLoadScript, TheProgramWideStoreLoadsTheShippedSettings) {
  std::string settings = std::string(MORVANE_SOURCE_DIR) + "/Data/global_vars/vell_globals.jas";
  if (!std::filesystem::exists(settings)) GTEST_SKIP() << "no settings script in this tree";
  ASSERT_TRUE(JasGlobalStore.LoadScript(settings));
  EXPECT_GT(JasGlobalStore.Size(), 0u);
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  // The folder settings go by the names their readers ask for, and name folders the game ships.
  for (const char* name : {"path_texture", "path_sound", "path_music", "path_var", "path_factions", "path_land_type",
                           "path_particle", "path_event"}) {
    // The folder values are relative to the source directory. The pointer belongs to the store, so
    // it is used before Clear is called.
    const std::string* folder = JasGlobalStore.GetString(name);
    ASSERT_NE(folder, nullptr) << name;
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(MORVANE_SOURCE_DIR) / *folder)) << name;
  }
  // A missing or mistyped name in the lookups above would have raised a box, so an empty list
  // confirms them a second time.
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
  // The store is shared by the whole program, so it is emptied to keep these settings out of other
  // tests.
  JasGlobalStore.Clear();
}

}  // namespace
