// A save changes its folder at one instant. The game is killed (SIGKILL, in a child process) before each
// step of a save in turn: every folder made, file linked, written and flushed, every rename and removal.
// After each death the folder loads as the previous game or as the new one, every file of one save; what
// the death left beside it is hidden from the game list, never read, and gone after the next save. The same
// holds where folders cannot be exchanged in one rename, and for the emptying of a folder by a new game.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/file_handler.h"
#include "tests/support/size_limited_child.h"
#include "tests/world/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using worldtest::Snapshot;
using worldtest::WorldTest;
using Files = std::map<std::string, std::string>;

constexpr const char* kSlot = "Data/saves/slot/";

// The step at which the child dies (-1: none), the steps seen so far, and where a recording child writes
// the list of its steps.
int g_dieAt = -1;
int g_steps = 0;
const char* g_record = nullptr;

void DieOrRecord(const char* kind, const std::string& path) {
  if (g_steps++ == g_dieAt) ::kill(::getpid(), SIGKILL);
  if (g_record != nullptr) std::ofstream(g_record, std::ios::app) << kind << ' ' << path << '\n';
}

// Runs `body` in a child with the step hook set; how the child ended.
ChildExit InChild(int dieAt, const char* record, bool exchange, const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    g_dieAt = dieAt;
    g_steps = 0;
    g_record = record;
    sysfiles::SetFolderExchangeForTests(exchange);
    sysfiles::SetFolderStepHookForTests(DieOrRecord);
    ::_exit(body() ? 0 : 1);
  }
  int status = -1;
  if (pid < 0 || !child_process_detail::Reap(pid, &status)) return ChildExit{};
  return ChildExit::FromWaitStatus(status);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SaveSwitchTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    fs::create_directories(root_ / "Data" / "characters");
    SetGlobalString("path_character", "Data/characters/");
    Write("Data/characters/player.npc", "#general\n*name = \"player\";\n");
    MakeLevel("meadow");
    ASSERT_TRUE(world_->SaveLevel(""));
    CCharacter* player = world_->MakeCharacter(0);
    player->stats.warnOnCreate = false;
    ASSERT_TRUE(player->LoadNpc("player"));
    player->SetPosition(2, 3);
    world_->playing = true;
    // The previous save: the morning, two spawn points, and a level visited before it.
    Write("Data/saves/slot/cave.lvl", "the cave as it was left");
    world_->GetClock().time = 100.0f;
    ASSERT_TRUE(world_->SaveGame(kSlot, ""));
    old_ = Snapshot(Path(kSlot));
    // The new game differs in both files: the afternoon, and a third spawn point.
    world_->GetClock().time = 200.0f;
    world_->AddSpawn(4.0f, 4.0f);
    records_ = Path("steps.txt");
  }

  // What a game loaded from the slot shows of its two files: the time from lump.sav, the spawn count from
  // the level file. Empty when it does not load.
  std::string LoadedGame() {
    CActionWorld other(nullptr);
    if (!other.LoadGame(kSlot)) return "";
    return std::to_string(static_cast<int>(other.GetClock().time)) + " " + std::to_string(other.GetSpawns().size());
  }

  // The entries of the saves folder that the game list shows (no hidden ones) and those it does not.
  std::vector<std::string> Listed(bool hidden) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Path("Data/saves")))
      if ((e.path().filename().string()[0] == '.') == hidden) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void RestoreOldSave() {
    fs::remove_all(Path("Data/saves"));
    for (const auto& [name, bytes] : old_) Write(std::string(kSlot) + name, bytes);
  }

  // Kills `body` before each of its steps in turn; after each death `check` judges the folder. Returns the
  // steps the body takes when it is not killed.
  std::vector<std::string> KillAtEveryStep(bool exchange, const std::function<bool()>& body,
                                           const std::function<void(int, const std::string&)>& check) {
    fs::remove(records_);
    RestoreOldSave();
    EXPECT_TRUE(ChildEndedWith(InChild(-1, records_.c_str(), exchange, body), 0));
    const std::vector<std::string> steps = Lines(records_);
    after_ = Snapshot(Path(kSlot));
    for (int k = 0; k < static_cast<int>(steps.size()); ++k) {
      RestoreOldSave();
      const ChildExit end = InChild(k, nullptr, exchange, body);
      EXPECT_EQ(end.signal, SIGKILL) << "step " << k << ": " << steps[k] << "; the child " << end.Description();
      check(k, steps[k]);
    }
    return steps;
  }

  Files old_, after_;
  fs::path records_;
};

std::vector<std::string> Kinds(const std::vector<std::string>& steps) {
  std::vector<std::string> kinds;
  for (const std::string& step : steps) {
    const std::string kind = step.substr(0, step.find(' '));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

TEST_F(SaveSwitchTest, KilledAtAnyStepTheSaveLoadsAsTheOldGameOrTheNewOneWhole) {
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "folders exchanged in one rename" : "folders renamed one after the other");
    int oldGames = 0, newGames = 0;
    const auto steps = KillAtEveryStep(
        exchange, [&] { return world_->SaveGame(kSlot, ""); },
        [&](int k, const std::string& step) {
          SCOPED_TRACE("killed before step " + std::to_string(k) + ": " + step);
          // Half the time the game list finishes an interrupted switch, otherwise the load itself does.
          if (k % 2 == 0) CFileHandler::FinishFolderSwitches("Data/saves/");
          const std::string game = LoadedGame();
          EXPECT_EQ(Listed(false), std::vector<std::string>{"slot"});
          const Files now = Snapshot(Path(kSlot));
          if (game == "100 2") {
            ++oldGames;
            EXPECT_EQ(now, old_);
          } else {
            ++newGames;
            EXPECT_EQ(game, "200 3");
            EXPECT_EQ(now, after_);
          }
          // What the death left goes with the next save.
          ASSERT_TRUE(world_->SaveGame(kSlot, ""));
          EXPECT_TRUE(Listed(true).empty());
          EXPECT_EQ(LoadedGame(), "200 3");
        });
    EXPECT_EQ(Kinds(steps), (std::vector<std::string>{"flush", "folder", "link", "remove", "rename", "write"}));
    EXPECT_GT(oldGames, 0);
    EXPECT_GT(newGames, 0);
    EXPECT_EQ(after_.at("cave.lvl"), "the cave as it was left");
    EXPECT_NE(after_, old_);
  }
  sysfiles::SetFolderExchangeForTests(true);
}

TEST_F(SaveSwitchTest, KilledWhileANewGameEmptiesTheFolderItIsTheOldGameOrEmpty) {
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "folders exchanged in one rename" : "folders renamed one after the other");
    KillAtEveryStep(
        exchange, [] { return CFileHandler::CreateDirectory(kSlot, true); },
        [&](int k, const std::string& step) {
          SCOPED_TRACE("killed before step " + std::to_string(k) + ": " + step);
          const std::string game = LoadedGame();
          const Files now = Snapshot(Path(kSlot));
          EXPECT_TRUE((game == "100 2" && now == old_) || (game.empty() && now.empty())) << game;
        });
    EXPECT_TRUE(after_.empty());
    EXPECT_TRUE(fs::is_directory(Path(kSlot)));
  }
}

TEST_F(SaveSwitchTest, WhatDeadSavesLeftGoesWithTheNextSaveAndOnlyThat) {
  RestoreOldSave();
  const std::string dead = std::to_string(::getpid()) + "-7-0123456789abcdef";  // this process saves no more
  const std::string running = "1-7-0123456789abcdef";                             // a process that lives
  Write("Data/saves/.slot." + dead + ".new~/lump.sav", "half a save");
  Write("Data/saves/.slot." + dead + ".old~/lump.sav", "an old save");
  Write("Data/saves/slot/meadow.lvl." + dead + ".tmp~", "half a level");
  Write("Data/saves/.slot." + running + ".new~/lump.sav", "a save still being made");
  Write("Data/saves/.other." + dead + ".new~/lump.sav", "another game's");
  Write("Data/saves/slot/notes." + running + ".tmp~", "still being written");
  ASSERT_TRUE(world_->SaveGame(kSlot, ""));
  EXPECT_EQ(Listed(true), (std::vector<std::string>{".other." + dead + ".new~", ".slot." + running + ".new~"}));
  EXPECT_FALSE(fs::exists(Path("Data/saves/slot/meadow.lvl." + dead + ".tmp~")));
  EXPECT_TRUE(fs::exists(Path("Data/saves/slot/notes." + running + ".tmp~")));
  EXPECT_EQ(LoadedGame(), "200 3");
}

TEST_F(SaveSwitchTest, ASaveThatFailsBeforeItsSwitchLeavesTheFolderAndNothingBeside) {
  RestoreOldSave();
  const Files before = Snapshot(Path("Data/saves"));
  // The new files cannot be written whole (a full disk, as a file-size limit gives it).
  EXPECT_TRUE(ChildEndedWith(RunWithFileSizeLimit(64, [&] { return world_->SaveGame(kSlot, ""); }), 1));
  EXPECT_EQ(Snapshot(Path("Data/saves")), before);
  // A name that is no bare file name fails before anything is made.
  EXPECT_FALSE(CFileHandler::SaveFolderFiles(kSlot, {{"lump.sav", "x"}, {"sub/meadow.lvl", "y"}}));
  EXPECT_EQ(Snapshot(Path("Data/saves")), before);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Create: Data/saves/slot/lump.sav"});
}

}  // namespace
