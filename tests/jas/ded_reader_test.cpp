/*
 * Checks the reader that cuts a text into terms, each made of a marker, a name and a body, and
 * hands them in order to ParseTerm, which stops the reading by returning false. Small classes
 * derived from CDedReader record or reject the terms, so the tests can see what was delivered.
 * Other tests cover the opening of files and the telling of mistakes, where a box and a terminal
 * line name the file and the place. What was said and shown is kept outside the readers, so tests
 * that look at it clear it first.
 */
#include "jas/ded_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/message_box.h"

namespace {

using Terms = std::vector<std::pair<std::string, std::string>>;

class CollectingReader : public CDedReader {
 public:
  bool ParseTerm(const std::string& termName, const std::string& body) override {
    // The term is recorded before the verdict, so a rejected term still appears in the list, as
    // its last entry.
    terms.emplace_back(termName, body);
    return termName != rejected;
  }
  void SetFileName(const std::string& name) { fileName_ = name; }

  Terms terms;
  // Scanned names hold only letters, digits and underscores, so none can equal this, and nothing
  // is rejected unless a test sets another name.
  std::string rejected = "\x01";
};

// Readers of some file kinds record the path before opening, so their boxes name the file.
class NamingReader : public CollectingReader {
 public:
  bool Open(const std::string& path) override {
    fileName_ = path;
    return CDedReader::Open(path);
  }
};

struct Case {
  const char* what;
  std::string text;
  Terms expected;
};

// A body ends at a line break that is directly followed by the marker, and that line break is
// dropped: three line breaks between #a and #b leave two in a's body. Before the first term, a
// marker counts even in the middle of a line. A name is delivered only if some character follows
// it, so #last at the very end is lost, while a lone # there gives an empty name and an empty
// body.
TEST(DedReader, TermScanning) {
  const Case cases[] = {
      {"heading, two terms, final line break",
       "A heading line\n#general\nkey = 1;\n#on_damage\nx;\n",
       {{"general", "\nkey = 1;"}, {"on_damage", "\nx;\n"}}},
      {"a marker inside a line is body text", "#general text with # inside\nmore",
       {{"general", " text with # inside\nmore"}}},
      {"a name ends at the first other character", "#on-damage\nbody", {{"on", "-damage\nbody"}}},
      {"a name at the very end is not delivered", "#first\nx\n#last", {{"first", "\nx"}}},
      {"a lone marker at the end is an empty term", "#first\nx\n#", {{"first", "\nx"}, {"", ""}}},
      {"two markers at a line start", "#a\nx\n##b\ny", {{"a", "\nx"}, {"", "#b\ny"}}},
      {"text before the first marker is skipped, even a marker inside it",
       "intro # still intro\n#t body", {{"", " still intro"}, {"t", " body"}}},
      {"no marker at all", "plain text\nno terms", {}},
      {"empty text", "", {}},
      {"a body may end with a line break but not with the separator", "#a\n\n\n#b\n", {{"a", "\n\n"}, {"b", "\n"}}},
      {"name characters", "#Az_09 rest", {{"Az_09", " rest"}}},
      {"carriage returns stay in the body", "#a\r\nx\r\n#b", {{"a", "\r\nx\r"}}},
      {"bytes above 127 end a name", "#na\xE9me x", {{"na", "\xE9me x"}}},
  };
  for (const Case& c : cases) {
    CollectingReader reader;
    std::istringstream stream(c.text);
    EXPECT_TRUE(reader.ReadStream(stream)) << c.what;
    EXPECT_EQ(reader.terms, c.expected) << c.what;
  }
}

TEST(DedReader, ReadTermLeavesTheStreamAtTheNextTerm) {
  CollectingReader reader;
  std::istringstream stream("#a x\n#b y");
  std::string name, body;
  ASSERT_TRUE(reader.ReadTerm(stream, name, body));
  EXPECT_EQ(name, "a");
  EXPECT_EQ(body, " x");
  // The line break that separates the terms is still unread here; the next ReadTerm starts from it
  // and finds the marker behind it.
  EXPECT_EQ(stream.peek(), '\n');
  ASSERT_TRUE(reader.ReadTerm(stream, name, body));
  EXPECT_EQ(name, "b");
  EXPECT_EQ(body, " y");
  EXPECT_FALSE(reader.ReadTerm(stream, name, body));
}

TEST(DedReader, ReadingStartsAtTheStreamPosition) {
  CollectingReader reader;
  std::istringstream stream("#skipped\n#kept\nz");
  // "#skipped" and its line break take 9 characters, so position 9 is the marker of #kept.
  stream.seekg(9);
  EXPECT_TRUE(reader.ReadStream(stream));
  EXPECT_EQ(reader.terms, (Terms{{"kept", "\nz"}}));
}

class DedReaderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number in the name keeps test processes that run at the same time out of each
    // other's files.
    dir = std::filesystem::temp_directory_path() / ("morvane_ded_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    msgbox::ClearRecorded();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(DedReaderFiles, RejectedTermStopsTheReading) {
  // The temporary stream closes at the end of this statement, so the whole text is written before
  // Open reads it.
  std::ofstream(dir / "three.ded") << "#one\n1\n#two\n2\n#three\n3\n";
  CollectingReader reader;
  reader.rejected = "two";
  EXPECT_FALSE(reader.Open((dir / "three.ded").string()));
  EXPECT_EQ(reader.terms, (Terms{{"one", "\n1"}, {"two", "\n2"}}));
}

TEST_F(DedReaderFiles, OpensWithBackslashesAndAnyCase) {
  std::filesystem::create_directories(dir / "Data");
  std::ofstream(dir / "Data" / "Guard.NPC") << "#general\nhp = 5;\n";
  CollectingReader reader;
  // The file was created as Data/Guard.NPC, so the reader has to turn the backslashes into
  // separators and match both names regardless of letter case.
  EXPECT_TRUE(reader.Open(dir.string() + "\\data\\guard.npc"));
  EXPECT_EQ(reader.terms, (Terms{{"general", "\nhp = 5;\n"}}));
}

// A file that holds no term gives nothing, and no box says so: the terminal is told once for the file, and
// reading it again is counted. A file with a term says nothing.
TEST_F(DedReaderFiles, AFileWithNoTermIsToldOnTheTerminal) {
  const struct {
    const char* what;
    const char* text;
  } cases[] = {{"empty", ""}, {"blank", " \n\t\n"}, {"keys without a term", "*name = \"gem\";\n*rad = 0.35;\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    msgbox::ResetOnceKeys();
    const std::string path = (dir / "gem.itm").string();
    std::ofstream(path, std::ios::trunc) << c.text;
    for (int time = 0; time < 2; ++time) {
      // A new reader for each reading shows that the memory of what was said is not kept in the
      // reader: the second one stays silent as well.
      CollectingReader reader;
      testing::internal::CaptureStderr();
      EXPECT_TRUE(reader.Open(path));
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                time == 0 ? path + ": the file holds no term (a line that begins with \"#\" and a name): nothing is "
                                   "read from it.\n"
                          : "");
      EXPECT_TRUE(reader.terms.empty());
    }
    EXPECT_EQ(msgbox::RepeatReport().size(), 1u);
  }
  std::ofstream(dir / "gem.itm", std::ios::trunc) << "#general\n*rad = 0.35;\n";
  CollectingReader reader;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(reader.Open((dir / "gem.itm").string()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(msgbox::Recorded().empty());
  msgbox::ResetOnceKeys();
}

TEST_F(DedReaderFiles, MissingFileShowsTheBox) {
  std::string missing = (dir / "missing.ded").string();
  CollectingReader plain;
  EXPECT_FALSE(plain.Open(missing));
  NamingReader naming;
  EXPECT_FALSE(naming.Open(missing));
  auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 2u);
  // The base class's Open does not fill in fileName_, so the first caption ends after "In ".
  // NamingReader sets it before calling the base, and its caption carries the path.
  EXPECT_EQ(boxes[0].caption, "DED Parsing Error In ");
  EXPECT_EQ(boxes[0].text, "Could Not Open File.");
  EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
  EXPECT_EQ(boxes[1].caption, "DED Parsing Error In " + missing);
}

TEST(DedReader, ErrorNamesTheFile) {
  msgbox::ClearRecorded();
  CollectingReader reader;
  reader.SetFileName("Data/items/sword.itm");
  reader.Error("Unknown Term.");
  auto boxes = msgbox::Recorded();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "DED Parsing Error In Data/items/sword.itm");
  EXPECT_EQ(boxes[0].text, "Unknown Term.");
  EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
}

// A reader that does not know one term, as every reader says of a term it cannot take: the terminal is told
// the file and the line where the term stands, then the box comes; the same mistake read again is counted.
class RejectingReader : public CDedReader {
 public:
  RejectingReader() { fileName_ = "Data/regions/gate.drd"; }
  bool ParseTerm(const std::string& termName, const std::string& body) override {
    if (termName != "bad") return true;
    // A script of the term that did not read has named the place already.
    if (scriptFirst) ReportJasRunFailure(TermScriptName(termName), body, 0, BodyPlace(), true);
    Error("Could Not Interpret Term: " + termName + ".");
    return false;
  }
  void SetMarker(const std::string& marker) { marker_ = marker; }
  bool scriptFirst = false;
};

TEST(DedReader, ATermsMistakeTellsTheTerminalTheFileAndLineBeforeItsBox) {
  const std::string name = "Data/regions/gate.drd #bad";
  const std::string box = "DED Parsing Error In Data/regions/gate.drd: Could Not Interpret Term: bad.\n";
  const struct {
    const char* what;
    std::string text;
    CJasTextPlace start;  // where the text stands in its file, when it is a part of one
    std::string marker;   // the reader's marker when not "#"
    std::string said;     // the line before the box
  } cases[] = {
      {"on a line of its own", "#good 1;\n\n#bad \"player\";\n#good 2;\n", {}, "",
       name + ": reading stopped at line 3, column 1: #bad \"player\";\n"},
      {"after a heading, on its line", "heading #bad x\n", {}, "",
       name + ": reading stopped at line 1, column 9: #bad x\n"},
      {"with Windows line ends", "#good\r\n#bad\r\nx\r\n", {}, "",
       name + ": reading stopped at line 2, column 1: #bad\n"},
      {"in a text that stands at line 10 of its file", "\n#good\n#bad y\n", {10, 8}, "",
       name + ": reading stopped at line 12, column 1: #bad y\n"},
      {"after a marker that starts a line", "x\n##good\nz\n##bad y\n", {}, "\n##",
       name + ": reading stopped at line 4, column 1: ##bad y\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    for (int reading = 0; reading < 2; ++reading) {
      RejectingReader reader;
      if (c.start.line > 0) reader.SetStartPlace(c.start);
      if (!c.marker.empty()) reader.SetMarker(c.marker);
      std::istringstream in(c.text);
      testing::internal::CaptureStderr();
      EXPECT_FALSE(reader.ReadStream(in));
      // Read again, the same mistake is one cause: counted, neither said nor shown again.
      EXPECT_EQ(testing::internal::GetCapturedStderr(), reading == 0 ? c.said + box : "");
      // The boxes are cleared before the two readings and not between them, so a count of 1 after
      // the second reading shows that it added none.
      EXPECT_EQ(msgbox::Recorded().size(), 1u);
    }
  }
  // A script of the term that said where it stopped: the box follows it alone.
  msgbox::ResetOnceKeys();
  RejectingReader reader;
  reader.scriptFirst = true;
  std::istringstream in("#bad (\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(reader.ReadStream(in));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "JAS Parsing Error: Error In " + name + "\n" + name +
                                                        ": reading stopped at line 1, column 5:  (\n" + box);
  // Said of no term (a file that does not open), the box alone, each time.
  for (int i = 0; i < 2; ++i) {
    // The reading is over, so there is no term to place and no "reading stopped" line. The box's
    // text is printed the first time, and the repeat prints nothing.
    testing::internal::CaptureStderr();
    reader.Error("Could Not Open File.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              i == 0 ? "DED Parsing Error In Data/regions/gate.drd: Could Not Open File.\n" : "");
  }
  msgbox::ResetOnceKeys();
}

}  // namespace
