// Whole-file saves: whatever other savers and kills do meanwhile, the file on disk is always one complete
// version, never empty, cut short or a mix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "platform/file_handler.h"
#include "tests/support/box_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_root.h"
#include "tests/support/size_limited_child.h"

namespace fs = std::filesystem;

namespace {

// One saver's version `sequence`: a header naming it, then bytes that only it has, of a length of its own
// (half a megabyte to a megabyte), so that a cut or a mix of two versions never passes for a whole one.
std::string Version(int saver, std::uint64_t sequence) {
  const std::uint64_t seed = (static_cast<std::uint64_t>(saver) << 40) ^ (sequence * 0x9E3779B97F4A7C15ull) ^ 1;
  const size_t size = (512u << 10) + static_cast<size_t>((seed + 7919u * static_cast<unsigned>(saver)) % (512u << 10));
  std::string bytes = std::to_string(saver) + " " + std::to_string(sequence) + " " + std::to_string(size) + "\n";
  bytes.reserve(size);
  std::uint64_t x = seed;
  while (bytes.size() < size) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    bytes.push_back(static_cast<char>(x >> 24));
  }
  return bytes;
}

// Empty when `bytes` is a whole version; otherwise what is wrong with it.
std::string Fault(const std::string& bytes) {
  if (bytes.empty()) return "empty";
  int saver = -1;
  unsigned long long sequence = 0;
  size_t size = 0;
  if (std::sscanf(bytes.c_str(), "%d %llu %zu\n", &saver, &sequence, &size) != 3) return "no header";
  if (bytes.size() != size) return "size " + std::to_string(bytes.size()) + " of " + std::to_string(size);
  if (bytes != Version(saver, sequence)) return "mixed bytes";
  return "";
}

const char kTargetVariable[] = "MORVANE_SAVER_TARGET";
const char kSaverVariable[] = "MORVANE_SAVER_ID";

// Run by itself, a few saves each checked. Run as a child by the test below, it saves its target until it is
// killed, however long the test takes on a busy machine; a child whose test has died is killed with it.
TEST(ConcurrentSaves, SaverLoop) {
  const char* target = std::getenv(kTargetVariable);
  const char* saver = std::getenv(kSaverVariable);
  std::optional<ScratchRoot> scratch;
  if (!target) scratch.emplace();
  const std::string path = target ? target : "alone.sav";
  const int id = saver ? std::atoi(saver) : 0;
  for (std::uint64_t sequence = 0; target || sequence < 5; ++sequence) {
    ASSERT_TRUE(CFileHandler::SaveFile(path, Version(id, sequence)));
    if (!target) {
      ASSERT_EQ(Fault(ReadFile(path)), "");
    }
  }
}

class SaverFleet {
 public:
  explicit SaverFleet(const fs::path& folder) : folder_(folder) {}

  void Start(size_t i) {
    ChildSpec spec;
    spec.argv = {ThisExecutable(), "--gtest_filter=ConcurrentSaves.SaverLoop"};
    spec.addEnv = {std::string(kTargetVariable) + "=contested.sav", std::string(kSaverVariable) + "=" + std::to_string(i)};
    spec.workDir = folder_;
    spec.stdoutFile = "/dev/null";
    ASSERT_TRUE(savers_[i].Start(spec));
  }
  void Kill(size_t i) {
    savers_[i].Signal(SIGKILL);
    savers_[i].Wait();
  }
  bool Ended(size_t i) { return savers_[i].Ended(); }
  // How an ended saver ended.
  ChildExit End(size_t i) { return savers_[i].Wait(); }

 private:
  fs::path folder_;
  ChildProcess savers_[2];
};

TEST(ConcurrentSaves, KillsAmongTwoSaversLeaveOneWholeVersion) {
  ScratchRoot scratch;
  const fs::path target = scratch / "contested.sav";
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  auto check = [&](const char* when, int round) {
    const std::string bytes = ReadFile(target);
    const std::string fault = Fault(bytes);
    EXPECT_EQ(fault, "") << when << ", round " << round;
    return fault.empty();
  };

  SaverFleet fleet(scratch.Path());
  // First a lone saver, then two at once; either way one of them is killed at a random moment each round.
  for (size_t savers : {1u, 2u}) {
    for (size_t i = 0; i < savers; ++i) fleet.Start(i);
    // The first save, however long a loaded machine takes to start a saver; one that fails ends.
    while (!fs::exists(target) && !fleet.Ended(0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(target)) << "the saver " << fleet.End(0).Description();
    const int rounds = savers == 1 ? 30 : 100;
    for (int round = 0; round < rounds; ++round) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
      if (!check("while saving", round)) break;
      const size_t victim = random() % savers;
      fleet.Kill(victim);
      if (!check("after a kill", round)) break;
      for (size_t i = 0; i < savers; ++i)
        ASSERT_FALSE(i != victim && fleet.Ended(i)) << "saver " << i << " " << fleet.End(i).Description();
      fleet.Start(victim);
    }
    for (size_t i = 0; i < savers; ++i) fleet.Kill(i);
    check("at the end", rounds);
  }
}

class WholeSave : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }
  ScratchRoot scratch;
};

TEST_F(WholeSave, StaleTemporariesNeverBlockOrGetReused) {
  // What a killed save may leave behind, and a folder where the temporary of old stood.
  fs::create_directory(scratch / "slot.sav.tmp~");
  std::ofstream(scratch / "slot.sav.tmp~x") << "stale";
  std::ofstream(scratch / "slot.sav.1-0-0000000000000000.tmp~") << "stale";
  ASSERT_TRUE(CFileHandler::SaveFile("slot.sav", "first"));
  ASSERT_TRUE(CFileHandler::SaveFile("slot.sav", "second"));
  EXPECT_EQ(ReadFile(scratch / "slot.sav"), "second");
  EXPECT_EQ(ReadFile(scratch / "slot.sav.tmp~x"), "stale");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch.Path())) ++entries;
  EXPECT_EQ(entries, 4u);  // the three left as they were, and the save: no temporary of its own
}

TEST_F(WholeSave, KeepsTheOldFilesPermissions) {
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                         fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
    std::ofstream(scratch / "kept.sav") << "old";
    fs::permissions(scratch / "kept.sav", mode);
    ASSERT_TRUE(CFileHandler::SaveFile("kept.sav", "new"));
    EXPECT_EQ(fs::status(scratch / "kept.sav").permissions(), mode);
    EXPECT_EQ(ReadFile(scratch / "kept.sav"), "new");
  }
}

TEST_F(WholeSave, EmbeddedNulIsRefusedAndTheFileKept) {
  std::ofstream(scratch / "slot.sav") << "the old save";
  EXPECT_FALSE(CFileHandler::SaveFile(std::string("slot.sav\0.bak", 13), "cut short"));
  EXPECT_EQ(ReadFile(scratch / "slot.sav"), "the old save");
  // The box shows the NUL byte, where the name would otherwise seem to end.
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Create: slot.sav\\x00.bak"});
}

TEST_F(WholeSave, TheLongestNameStillSaves) {
  const std::string name(255, 'n');
  ASSERT_TRUE(CFileHandler::SaveFile(name, "long"));
  EXPECT_EQ(ReadFile(scratch / name), "long");
  EXPECT_TRUE(TakeBoxTexts().empty());
}

// Entries of the scratch folder, so a test can see that no temporary was left behind.
std::size_t EntriesIn(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST_F(WholeSave, FilesSavedTogetherAreRenamedOnlyOnceAllAreWritten) {
  std::ofstream(scratch / "lump.sav") << "old lump";
  std::ofstream(scratch / "level.lvl") << "old level";
  ASSERT_TRUE(CFileHandler::SaveFiles({{"level.lvl", "new level"}, {"lump.sav", "new lump"}}));
  EXPECT_EQ(ReadFile(scratch / "level.lvl"), "new level");
  EXPECT_EQ(ReadFile(scratch / "lump.sav"), "new lump");

  // A path the confinement rule refuses stops the save before anything is written.
  EXPECT_FALSE(CFileHandler::SaveFiles({{"level.lvl", "newer level"}, {"../lump.sav", "newer lump"}}));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Create: ../lump.sav"});
  // A writer that fails part-way (the second file passes the size limit) leaves both old files.
  const std::string big(64 << 10, 'x');
  EXPECT_TRUE(ChildEndedWith(RunWithFileSizeLimit(16 << 10, [&] {
                                return CFileHandler::SaveFiles({{"level.lvl", "small level"}, {"lump.sav", big}});
                              }),
                              1));
  EXPECT_EQ(ReadFile(scratch / "level.lvl"), "new level");
  EXPECT_EQ(ReadFile(scratch / "lump.sav"), "new lump");
  EXPECT_EQ(EntriesIn(scratch.Path()), 2u);
}

}  // namespace
