// Region files: terms and categories, the marker switches of dialogue events, failures with their boxes,
// and the editor's choice of a file.
#include <cstdlib>

#include "objects/region_reader.h"
#include "tests/objects/region_fixture.h"

namespace regiontest {
namespace {

// Checks how the text of a region file becomes triggers and action lists, and which box a failure
// shows. Each test writes files below the region folder, loads them by name without the extension,
// and compares the region's public lists with strings of the form "kind:text", where a script is
// kind 1 and a dialogue event kind 2. Loading adds to a region, so a test that wants a clean start
// makes a new one. The last tests reach the same loader through the editor's file choice, which an
// environment variable answers.
class RegionFileTest : public RegionTest {
 protected:
  // Reads the text as region file "<name>.drd" into the region.
  bool Read(CRegion& region, const std::string& text, const std::string& name = "file") {
    Write("Data/regions/" + name + ".drd", text);
    return region.LoadSourceFile(name);
  }
  static std::vector<std::string> Texts(const std::vector<CRegionAction>& actions) {
    std::vector<std::string> texts;
    for (const CRegionAction& a : actions) texts.push_back(std::to_string(a.kind) + ":" + a.text);
    return texts;
  }
};

TEST_F(RegionFileTest, TermNamesIgnoreLetterCaseAndEachCategoryTakesItsActions) {
  CRegion region;
  ASSERT_TRUE(Read(region,
                   "Text before the first term is skipped.\n"
                   "#Char_Enter \"player\";\n#ACTION a();\n"
                   "#char_exit \"player\";\n#Action b();\n"
                   "#CHAR_OVER \"\";\n#action c();\n"
                   "#char_examine anything\n#action d();\n"
                   "#Continuous\n#action e();\n"));
  // The enter and the exit term both name "player", so they fill one trigger.
  ASSERT_EQ(region.charTriggers.size(), 1u);
  EXPECT_EQ(region.charTriggers[0].name, "player");
  EXPECT_EQ(Texts(region.charTriggers[0].enterActions), std::vector<std::string>{"1: a();"});
  EXPECT_EQ(Texts(region.charTriggers[0].exitActions), std::vector<std::string>{"1: b();"});
  ASSERT_EQ(region.overTriggers.size(), 1u);
  EXPECT_EQ(region.overTriggers[0].name, "");
  // With interval 1 and timer 0 a fresh over trigger fires in the first frame that finds a
  // character, then once a second.
  EXPECT_EQ(region.overTriggers[0].interval, 1.0f);
  EXPECT_EQ(region.overTriggers[0].timer, 0.0f);
  EXPECT_EQ(Texts(region.overTriggers[0].actions), std::vector<std::string>{"1: c();"});
  EXPECT_EQ(Texts(region.examineActions), std::vector<std::string>{"1: d();"});
  // The line break before a marker belongs to the marker, so "a();" lost its own; the last term
  // runs to the end of the file and keeps it.
  EXPECT_EQ(Texts(region.continuousActions), std::vector<std::string>{"1: e();\n"});
  EXPECT_EQ(region.sourceName, "file");
}

TEST_F(RegionFileTest, TriggersByNameAndFileOrder) {
  CRegion region;
  // A trigger's name is a script that is evaluated: add("A", "nn") gives "Ann", so this exit term
  // joins the first enter term's trigger.
  ASSERT_TRUE(Read(region,
                   "#char_enter \"Ann\";\n#action a1();\n"
                   "#char_over \"Ann\";\n#action o1();\n"
                   "#char_exit add(\"A\", \"nn\");\n#action x1();\n"
                   "#char_enter \"Bob\";\n#action b1();\n"
                   "#char_enter \"Ann\";\n#action a2();\n"
                   "#char_over \"Ann\";\n#action o2();\n"));
  // Enter and exit terms of one name share a trigger; every over term makes its own.
  ASSERT_EQ(region.charTriggers.size(), 2u);
  // The second "Ann" term comes after "Bob" and still finds the first trigger, so a2 is appended
  // behind a1.
  EXPECT_EQ(Texts(region.charTriggers[0].enterActions), (std::vector<std::string>{"1: a1();", "1: a2();"}));
  EXPECT_EQ(Texts(region.charTriggers[0].exitActions), std::vector<std::string>{"1: x1();"});
  EXPECT_EQ(region.charTriggers[1].name, "Bob");
  ASSERT_EQ(region.overTriggers.size(), 2u);
  EXPECT_EQ(region.overTriggers[1].name, "Ann");
  EXPECT_EQ(Texts(region.overTriggers[1].actions), std::vector<std::string>{"1: o2();\n"});

  // A second file adds to the first.
  ASSERT_TRUE(Read(region, "#char_enter \"Ann\";\n#action a3();\n#char_over \"\";\n", "more"));
  // Ann's enter action joins the trigger left by the first file (2 + 1 = 3 actions), while the
  // over term adds a third trigger. Only the source name is replaced.
  EXPECT_EQ(region.charTriggers.size(), 2u);
  EXPECT_EQ(region.charTriggers[0].enterActions.size(), 3u);
  EXPECT_EQ(region.overTriggers.size(), 3u);
  EXPECT_EQ(region.sourceName, "more");
}

TEST_F(RegionFileTest, AFileWithoutTermsAddsNothing) {
  for (const char* text : {"", "no terms at all\n", "just text\nover lines\n"}) {
    CRegion region;
    EXPECT_TRUE(Read(region, text));
    EXPECT_TRUE(region.charTriggers.empty() && region.overTriggers.empty() && region.examineActions.empty());
  }
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(RegionFileTest, FailuresShowTheirBoxAndKeepWhatCameBefore) {
  // An action or event needs a category term before it to say which list it goes to.
  const std::string given = "\nGiven Before A Catagory Was Specified.";
  struct Case {
    const char* text;
    std::string message;
  };
  // The boxes quote a term's text as it was read, with the final line break where the term ends
  // the file. An unknown term is quoted in lower case, so #FOO is reported as foo.
  const Case cases[] = {
      {"#action foo();\n#char_examine\n", "Action Term:\n foo();" + given},
      {"#event\n##begin\n#prompt \"a\";\n##end\n", "Event Term:\n" + given},
      {"#begin some text\n", "Event Term:\n some text\n" + given},
      {"#char_examine\n#foo bar\n", "Could Not Interpret Term: foo."},
      {"#char_examine\n#FOO\n", "Could Not Interpret Term: foo."},
      {"#char_examine\n#action a();\n#char_over add(1;\n",
       "Could Not Interpret Character Name For char_over Trigger:\n add(1;\n"},
      {"#char_enter (\n", "Could Not Interpret Character Name For char_enter Trigger:\n (\n"},
      {"#char_exit ]\n", "Could Not Interpret Character Name For char_exit Trigger:\n ]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    msgbox::ClearRecorded();
    CRegion region;
    EXPECT_FALSE(Read(region, c.text));
    const std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
    // A broken name script can show its own box before the region's, so only the last box is
    // compared.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "DED Parsing Error In Data/regions/file.drd");
    EXPECT_EQ(boxes.back().text, c.message);
  }
  // What the terms before the failing one added stays.
  CRegion region;
  // Reading stops at the unknown term: a() is already in the list and b() is never reached.
  EXPECT_FALSE(Read(region, "#char_examine\n#action a();\n#nonsense\n#action b();\n"));
  EXPECT_EQ(region.examineActions.size(), 1u);
  // A missing file.
  msgbox::ClearRecorded();
  EXPECT_FALSE(region.LoadSourceFile("nowhere"));
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Could Not Open File."});
  // The name is set even though the file did not open.
  EXPECT_EQ(region.sourceName, "nowhere");
}

TEST_F(RegionFileTest, DialogueEventsKeepTheirOwnTermsWhole) {
  // The event's text begins with the line break after ##begin, and its own lines carry a single #.
  // The break before the closing marker is not part of it.
  const std::string event = "\n#prompt \"hi\";\n#text \"Hello.\";\n\n#response\n#text \"Bye.\";";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> examine;
    std::vector<std::string> enter;
  };
  // After #event only lines with a double mark count as terms, which is why #prompt and #text stay
  // inside the event. ##end brings the single mark back. Without it the double mark stays in
  // force, so in the third case ##char_enter and ##action are read as ordinary terms.
  const Case cases[] = {
      {"between begin and end",
       "#char_examine\n#event\n##begin" + event + "\n##end\n#action after();\n",
       {"2:" + event, "1: after();\n"},
       {}},
      {"no end: the rest of the file",
       "#char_examine\n#event\n##begin" + event + "\n#char_enter \"\";\n#action x();\n",
       {"2:" + event + "\n#char_enter \"\";\n#action x();\n"},
       {}},
      {"no end: up to the next double-marked line",
       "#char_examine\n#event\n##begin" + event + "\n##char_enter \"\";\n##action x();\n",
       {"2:" + event},
       {"1: x();\n"}},
      {"two events in turn",
       "#char_examine\n#event\n##begin\n#a\n##end\n#event\n##begin\n#b\n##end\n",
       {"2:\n#a", "2:\n#b"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRegion region;
    ASSERT_TRUE(Read(region, c.text));
    EXPECT_EQ(Texts(region.examineActions), c.examine);
    if (!c.enter.empty()) {
      ASSERT_EQ(region.charTriggers.size(), 1u);
      EXPECT_EQ(Texts(region.charTriggers[0].enterActions), c.enter);
    }
  }
}

class ChooseSourceFileTest : public RegionFileTest {
 protected:
  // The variable belongs to the whole process and would otherwise still answer the chooser in
  // later tests.
  void TearDown() override {
    ::unsetenv("MORVANE_OPEN_FILE");
    RegionFileTest::TearDown();
  }
  // The last argument lets a second answer replace the first. An empty path stands for a cancelled
  // choice.
  void Answer(const std::string& path) { ::setenv("MORVANE_OPEN_FILE", path.c_str(), 1); }
};

TEST_F(ChooseSourceFileTest, TheChosenFileIsNamedRelativeToTheRegionFolder) {
  Write("Data/regions/sub/a.drd", "#char_examine\n#action a();\n");
  CRegion region;
  Answer((root_ / "Data/regions/sub/a.drd").string());
  ASSERT_TRUE(region.ChooseSourceFile());
  // The region folder at the front and ".drd" at the end are cut from the chosen path, leaving a
  // name that can be loaded again.
  EXPECT_EQ(region.sourceName, "sub/a");
  EXPECT_EQ(region.examineActions.size(), 1u);

  // Cancelled: nothing changes.
  Answer("");
  EXPECT_FALSE(region.ChooseSourceFile());
  EXPECT_EQ(region.sourceName, "sub/a");
  // A second reading would have made this 2, since loading adds to the lists.
  EXPECT_EQ(region.examineActions.size(), 1u);
}

TEST_F(ChooseSourceFileTest, AFolderSettingWrittenWithBackslashesNeverMatches) {
  Write("Data/regions/sub/a.drd", "#char_examine\n");
  // The chosen path uses forward slashes, so this folder is not found in it and nothing is cut
  // from the front.
  SetGlobalString("path_region", "Data\\regions\\");
  CRegion region;
  const std::string chosen = (root_ / "Data/regions/sub/a.drd").string();
  Answer(chosen);
  msgbox::ClearRecorded();
  EXPECT_FALSE(region.ChooseSourceFile());
  // The whole path without its extension became the name, and no file has that name.
  EXPECT_EQ(region.sourceName, chosen.substr(0, chosen.size() - 4));
  EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{"Could Not Open File."});
  EXPECT_TRUE(region.examineActions.empty());
}

}  // namespace
}  // namespace regiontest
