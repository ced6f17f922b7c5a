/*
 * Runs the file calls on real files in a scratch folder: listing, name checks, creating, saving
 * and the open dialog's answers. A failure can show both in the call's result and in the list of
 * recorded message boxes. That list outlives a test, so it is cleared at the start, and again
 * between cases that each expect exactly one box.
 */
#include "platform/file_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/message_box.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"

namespace fs = std::filesystem;

namespace {

class FileHandler : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }

  // Creates missing parent folders, which the calls under test do not do, and replaces the
  // contents of a file that already exists.
  void Touch(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string Dir(const fs::path& p) const { return p.string() + "/"; }

  // Keeps the listing's order and marks folders with a trailing "/", so one comparison checks
  // names, kinds and order.
  static std::vector<std::string> NamesOf(const std::vector<CFileInfo>& list) {
    std::vector<std::string> names;
    for (const CFileInfo& f : list) names.push_back(f.name + (f.isDirectory ? "/" : ""));
    return names;
  }

  // Its folder becomes the working folder and so the root that file calls are confined to; the
  // absolute paths used here lie inside it. It must stay declared before root, which is
  // initialised from it.
  ScratchRoot scratch;
  fs::path root = scratch.Path();
};

using Names = std::vector<std::string>;

TEST_F(FileHandler, ListingTableByFlagsAndExtensions) {
  // a.TGA shows that extensions match in either letter case, d.tga.bak that only the last
  // extension counts, and README is a file with none.
  for (const char* f : {"b.bmp", "a.TGA", "c.png", "d.tga.bak", "README"}) Touch(root / f);
  Touch(root / "sub" / "deep" / "e.tga");
  Touch(root / "sub" / "f.txt");
  struct Case {
    // Separated by spaces and written without dots; an empty string takes every file. The filter
    // does not apply to folders: "tga" still lists sub and deep.
    const char* extensions;
    // Without kFindNested the top folder's "./" and "../" are listed too, but not those of the
    // folders below. Other folders are listed only with kFindFolders, though kFindDescend enters
    // them either way.
    int flags;
    // Names sort without regard to case, so README follows d.tga.bak. A subfolder's contents come
    // at the place where the folder sorts: deep is entered before f.txt is reached, which puts
    // e.tga first.
    Names expected;
  } cases[] = {
      {"", 0, {"./", "../", "a.TGA", "b.bmp", "c.png", "d.tga.bak", "README"}},
      {"", CFileHandler::kFindNested, {"a.TGA", "b.bmp", "c.png", "d.tga.bak", "README"}},
      {"tga bmp", CFileHandler::kFindNested, {"a.TGA", "b.bmp"}},
      {"tga", CFileHandler::kFindDescend | CFileHandler::kFindFolders,
       {"./", "../", "a.TGA", "sub/", "deep/", "e.tga"}},
      {"", CFileHandler::kFindNested | CFileHandler::kFindDescend,
       {"a.TGA", "b.bmp", "c.png", "d.tga.bak", "README", "e.tga", "f.txt"}},
  };
  for (const Case& c : cases) {
    std::vector<CFileInfo> out;
    EXPECT_TRUE(CFileHandler::FindFiles(out, Dir(root), c.extensions, c.flags));
    EXPECT_EQ(NamesOf(out), c.expected) << "extensions '" << c.extensions << "' flags " << c.flags;
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FileHandler, ListingAppendsAndAcceptsEitherSeparatorOrNone) {
  Touch(root / "one.txt");
  // An entry already in the list must survive. Each call then appends its own result, so one.txt
  // appears twice.
  std::vector<CFileInfo> out{CFileInfo{"kept", {}, false}};
  EXPECT_TRUE(CFileHandler::FindFiles(out, root.string(), "", CFileHandler::kFindNested));
  EXPECT_TRUE(CFileHandler::FindFiles(out, root.string() + "\\", "", CFileHandler::kFindNested));
  EXPECT_EQ(NamesOf(out), (Names{"kept", "one.txt", "one.txt"}));
}

TEST_F(FileHandler, MissingFolderShowsTheBoxWithTheAddedSeparator) {
  // The path is shown with the system's separator, whichever it was given with.
  const std::string missing = (root / "nowhere").string();
  for (const std::string& given : {missing, root.string() + "\\nowhere", root.string() + "\\nowhere\\"}) {
    std::vector<CFileInfo> out;
    EXPECT_FALSE(CFileHandler::FindFiles(out, given, "", 0));
    EXPECT_TRUE(out.empty());
    auto boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "CFileHandler::FindFiles Error");
    // A separator is added only where the given path lacks one, so all three spellings end in a
    // single "/".
    EXPECT_EQ(boxes[0].text, "Invalid Directory: " + missing + "/");
    msgbox::ClearRecorded();
  }
}

TEST_F(FileHandler, ListingRecordsLastWriteInUtc) {
  Touch(root / "dated.txt");
  using namespace std::chrono;
  // Saturday 29 February 2020, 12:34:56.789 UTC.
  sys_time<milliseconds> when = sys_days{year{2020} / February / 29} + hours{12} + minutes{34} + seconds{56} +
                                milliseconds{789};
  // File times count on a clock whose epoch may differ from the system clock's, hence the
  // conversion.
  fs::last_write_time(root / "dated.txt", file_clock::from_sys(when));
  std::vector<CFileInfo> out;
  ASSERT_TRUE(CFileHandler::FindFiles(out, Dir(root), "txt", CFileHandler::kFindNested));
  ASSERT_EQ(out.size(), 1u);
  const CFileTime& t = out[0].lastWrite;
  EXPECT_EQ(t.year, 2020);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  // Saturday is 6, so the week counts from Sunday as 0.
  EXPECT_EQ(t.dayOfWeek, 6);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 34);
  EXPECT_EQ(t.second, 56);
  EXPECT_EQ(t.milliseconds, 789);
}

TEST_F(FileHandler, DescendingNeverFollowsALinkBackUp) {
  Touch(root / "sub" / "a.txt");
  // The link points at the folder that holds sub, so following it would lead through
  // sub/loop/sub/loop and on. It is listed like a folder but not entered.
  fs::create_directory_symlink(root, root / "sub" / "loop");
  std::vector<CFileInfo> out;
  EXPECT_TRUE(CFileHandler::FindFiles(out, Dir(root), "",
                                      CFileHandler::kFindNested | CFileHandler::kFindFolders |
                                          CFileHandler::kFindDescend));
  EXPECT_EQ(NamesOf(out), (Names{"sub/", "a.txt", "loop/"}));
}

TEST_F(FileHandler, BackslashesAndLetterCaseResolve) {
  Touch(root / "Data" / "Levels" / "one.lvl");
  std::vector<CFileInfo> out;
  EXPECT_TRUE(CFileHandler::FindFiles(out, root.string() + "\\data\\levels", "lvl", CFileHandler::kFindNested));
  EXPECT_EQ(NamesOf(out), (Names{"one.lvl"}));
}

TEST(FileNames, GetFileName) {
  EXPECT_EQ(CFileHandler::GetFileName("a/b\\c.txt"), "c.txt");
  EXPECT_EQ(CFileHandler::GetFileName("a\\b/c.txt"), "c.txt");
  EXPECT_EQ(CFileHandler::GetFileName("c.txt"), "c.txt");
  // Nothing follows the last separator, so the name is empty; a folder's own name is not returned.
  EXPECT_EQ(CFileHandler::GetFileName("dir/"), "");
}

TEST(FileNames, IsValidFileName) {
  // Some rules hold whatever the flags allow: a doubled separator, a leading dot, a space at
  // either end and an empty name are refused. In the literals "a\\b" holds one backslash and
  // "a\\\\b" two.
  struct Case {
    const char* name;
    bool allowDot, allowSeparators, valid;
  } cases[] = {
      {"save1", false, false, true},   {"save.1", false, false, false}, {"save.1", true, false, true},
      {"a\\\\b", true, true, false},   {"a//b", true, true, false},     {"a\\b", false, false, false},
      {"a\\b", false, true, true},     {"a/b", false, true, true},      {"", true, true, false},
      {".hidden", true, true, false},  {" lead", true, true, false},    {"in side", false, false, true},
      {"a\"b", true, true, false},     {"c:x", true, true, false},      {"a<b", true, true, false},
      {"a>b", true, true, false},      {"a|b", true, true, false},      {"M ", true, true, false},
      {"trail ", false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileHandler::IsValidFileName(c.name, c.allowDot, c.allowSeparators), c.valid)
        << c.name << " dot " << c.allowDot << " separators " << c.allowSeparators;
}

TEST_F(FileHandler, CreateDirectory) {
  fs::path folder = root / "slot1";
  EXPECT_TRUE(CFileHandler::CreateDirectory(folder.string(), false));
  EXPECT_TRUE(fs::is_directory(folder));
  Touch(folder / "lump.sav");
  Touch(folder / "inner" / "x.lvl");
  // This folder and the file after it begin with the cleared folder's name, so a clear that
  // matched paths by their beginning would take them too.
  Touch(root / "slot10" / "keep.sav");
  Touch(root / "slot1_backup.sav");

  // An existing folder is a failure when clearing is not asked for, and its files stay.
  EXPECT_FALSE(CFileHandler::CreateDirectory(folder.string(), false));
  EXPECT_TRUE(fs::exists(folder / "lump.sav"));

  // Clearing takes the folder's contents only, with or without a trailing separator.
  EXPECT_TRUE(CFileHandler::CreateDirectory(folder.string(), true));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::exists(root / "slot10" / "keep.sav"));
  EXPECT_TRUE(fs::exists(root / "slot1_backup.sav"));
  Touch(folder / "again.sav");
  EXPECT_TRUE(CFileHandler::CreateDirectory(folder.string() + "\\", true));
  EXPECT_TRUE(fs::is_empty(folder));

  // A missing parent or a file in the way: false and no box.
  EXPECT_FALSE(CFileHandler::CreateDirectory((root / "no" / "such").string(), true));
  // Clearing applies to folders only; a plain file of that name is neither removed nor replaced.
  EXPECT_FALSE(CFileHandler::CreateDirectory((root / "slot1_backup.sav").string(), true));
  EXPECT_TRUE(fs::exists(root / "slot1_backup.sav"));
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FileHandler, CreateDirectoryClearingKeepsLinkTargets) {
  Touch(root / "outside" / "precious.txt");
  fs::create_directories(root / "save");
  fs::create_directory_symlink(root / "outside", root / "save" / "link");
  EXPECT_TRUE(CFileHandler::CreateDirectory((root / "save").string(), true));
  // The link itself is deleted as an entry of the folder, but what it points to is left alone.
  EXPECT_TRUE(fs::is_empty(root / "save"));
  EXPECT_TRUE(fs::exists(root / "outside" / "precious.txt"));
}

TEST_F(FileHandler, CreateFileCreatesAndTruncates) {
  fs::path file = root / "Saves" / "new.sav";
  // CreateFile makes no parent folders; without this line the call fails and shows its box.
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(CFileHandler::CreateFile(file.string()));
  EXPECT_TRUE(fs::exists(file));
  Touch(file, "old contents");
  // The folder written in another case still finds the existing one.
  EXPECT_TRUE(CFileHandler::CreateFile(root.string() + "\\saves\\new.sav"));
  // Size 0 shows that "saves" was resolved to the existing "Saves" and that the old contents were
  // cut.
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(FileHandler, CreateFileFailureShowsTheBox) {
  // The path is shown with the system's separator, whichever it was given with.
  const std::string bad = (root / "missing" / "x.sav").string();
  for (const std::string& given : {bad, root.string() + "\\missing\\x.sav", root.string() + "\\missing/x.sav"}) {
    EXPECT_FALSE(CFileHandler::CreateFile(given));
    auto boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "CFileHandler::CreateFile( ) Error");
    EXPECT_EQ(boxes[0].text, "Could Not Create: " + bad);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
    msgbox::ClearRecorded();
  }
}

TEST_F(FileHandler, SaveFileReplacesWholeAndLeavesNoTemporary) {
  fs::path file = root / "settings.jas";
  Touch(file, "old old old old");
  // The length, 9, is given because a string built from the bare literal would stop at the NUL
  // after "new".
  EXPECT_TRUE(CFileHandler::SaveFile(file.string(), std::string("new\0bytes", 9)));
  EXPECT_EQ(ReadFile(file), std::string("new\0bytes", 9));
  std::vector<CFileInfo> out;
  CFileHandler::FindFiles(out, Dir(root), "", CFileHandler::kFindNested);
  // A temporary left beside the file would appear in this listing.
  EXPECT_EQ(NamesOf(out), (Names{"settings.jas"}));

  std::string bad = (root / "missing" / "x.jas").string();
  EXPECT_FALSE(CFileHandler::SaveFile(bad, "x"));
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text, "Could Not Create: " + bad);
}

// Lets the dialog be tested without a person: when headless it takes its answer from
// MORVANE_OPEN_FILE.
class OpenFileDialogHeadless : public FileHandler {
 protected:
  void SetUp() override {
    FileHandler::SetUp();
    ::setenv("MORVANE_HEADLESS", "1", 1);
  }
  // The environment belongs to the whole process, so a file name left set would answer dialogs in
  // later tests.
  void TearDown() override {
    ::unsetenv("MORVANE_OPEN_FILE");
    FileHandler::TearDown();
  }
};

TEST_F(OpenFileDialogHeadless, AnswersFromTheEnvironment) {
  // Pairs of label and pattern, each ended by a NUL. The literal's own closing NUL makes the
  // double one that ends the list.
  static const char kFilter[] = "Levels\0*.lvl\0All Files\0*.*\0";
  Touch(root / "level1.lvl");
  // Relative paths, and the root that files are confined to, follow the working folder, so the
  // dialog must leave it unchanged.
  std::string before = fs::current_path().string();

  ::unsetenv("MORVANE_OPEN_FILE");
  // With no answer set the dialog counts as cancelled, which is an empty string.
  EXPECT_EQ(CFileHandler::OpenFileDialog("lvl", kFilter, root.string(), "Open Level"), "");

  ::setenv("MORVANE_OPEN_FILE", (root / "level1.lvl").c_str(), 1);
  EXPECT_EQ(CFileHandler::OpenFileDialog("lvl", kFilter, root.string(), "Open Level"), (root / "level1.lvl").string());

  // A name without its extension gets the default one; a file that does not exist counts as cancelled.
  ::setenv("MORVANE_OPEN_FILE", (root / "level1").c_str(), 1);
  EXPECT_EQ(CFileHandler::OpenFileDialog("lvl", kFilter, "", "Open Level"), (root / "level1.lvl").string());
  ::setenv("MORVANE_OPEN_FILE", (root / "nothing.lvl").c_str(), 1);
  EXPECT_EQ(CFileHandler::OpenFileDialog("lvl", kFilter, "", "Open Level"), "");
  // Null extension and filter are accepted. The variable still names the file that does not exist,
  // so the answer is empty again.
  EXPECT_EQ(CFileHandler::OpenFileDialog(nullptr, nullptr, "", ""), "");
  EXPECT_EQ(fs::current_path().string(), before);
}

}  // namespace

namespace {

TEST(FileHandlerBadArguments, EmptyPathsFailCleanly) {
  // This test uses no fixture, so it clears the boxes itself.
  msgbox::ClearRecorded();
  EXPECT_FALSE(CFileHandler::CreateFile(""));
  EXPECT_FALSE(CFileHandler::SaveFile("", "x"));
  EXPECT_FALSE(CFileHandler::CreateDirectory("", true));
  EXPECT_EQ(CFileHandler::GetFileName(""), "");
  auto boxes = msgbox::Recorded();
  // CreateFile and SaveFile show one box each; CreateDirectory fails without one.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Could Not Create: ");
  EXPECT_EQ(boxes[1].text, "Could Not Create: ");
}

}  // namespace
