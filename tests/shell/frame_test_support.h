#pragma once
// A started game for frame-loop tests: the real window under Xvfb, the demo data, an injected keyboard and
// a clock the test moves by hand.
#include "gui/game_mode.h"
#include "shell/frame_loop.h"

#include <gtest/gtest.h>

#include <vector>

namespace frametest {

// The clock the frame loop reads while a GameFixture runs, in milliseconds.
extern double g_nowMs;

// Makes the working folder a copy of the game's root with the demo data (made once per test process, its
// saved games removed at each call), as the game would run from it.
void EnterGameRootCopy();

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs passes of the loop until n more frames have run (window messages take passes of their own).
  void RunFrames(int n);
  // Goes to the main menu as a player does: Enter ends the intro and the splash.
  void OpenMainMenu();
  // Goes through the menus to the New Game screen as a player does: the main menu, then "New Game".
  void OpenNewGameScreen();
  // Goes through the menus into a new game as a player does: Enter ends the intro and the splash, then
  // "New Game" and "Play" with the name typed. The start level is then running under the playing mode.
  void EnterNewGame(const char* name = "Tobble");
  // Draws one frame as the loop does (clear, main draw) and reads the whole viewport back as RGBA.
  std::vector<unsigned char> DrawAndRead();

  bool started_ = false;
};

// Drops the moves of the X server's own pointer, for as long as it lives, from the queue and from what comes.
// The X server's pointer reaches the window too, once the window is shown under it, and on a busy machine
// that can be frames late, among the queued messages: only the queued moves, which name no window, then
// reach the game.
class OnlyQueuedMoves {
 public:
  OnlyQueuedMoves();
  ~OnlyQueuedMoves();
  OnlyQueuedMoves(const OnlyQueuedMoves&) = delete;
  OnlyQueuedMoves& operator=(const OnlyQueuedMoves&) = delete;
};

// A mode that records the time steps it and its screen see.
class StepRecordingMode : public CGameMode {
 public:
  StepRecordingMode();
  ~StepRecordingMode() override;
  bool Begin() override;
  bool Update(float dt) override;

  std::vector<float> modeSteps;
  std::vector<float> screenSteps;
  int begins = 0;
  bool popOnUpdate = false;

 private:
  class Probe;
  Probe* probe_;
};

// Pixels that differ by more than 1 in some channel.
int CountDifferences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
// Pixels whose red, green and blue are all above 128.
int CountBright(const std::vector<unsigned char>& rgba);

}  // namespace frametest
