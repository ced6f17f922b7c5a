#pragma once
// What the playing mode draws over the world, read off its GUI elements themselves: the clock window, the
// status panel's window and the money the panel writes high above itself; and whether a screen box (a
// body's, as tests/support/screen_box.h gives it) overlaps any of them.
#include <array>
#include <string>
#include <vector>

#include "frontend/playing_game_mode.h"
#include "world/action_clock.h"
#include "world/action_world.h"

struct PlayPanel {
  std::string name;
  std::array<double, 4> box;  // left, top, right, bottom, in pixels from the screen's top-left corner
};

inline std::array<double, 4> ElementBoxOf(const CGuiElement& element) {
  return {element.ToScreenX(0), element.ToScreenY(0), element.ToScreenX(element.width),
          element.ToScreenY(element.height)};
}

inline std::vector<PlayPanel> PlayPanelsOf(CPlayingGameMode& playing) {
  float money[4];
  playing.Hud().MoneyBox(money);
  return {{"clock", ElementBoxOf(playing.World().GetClock())},
          {"status panel", ElementBoxOf(playing.Hud())},
          {"money", {money[0], money[1], money[2], money[3]}}};
}

// The names and boxes of the panels the box overlaps (boxes that only touch do not), or "" when none.
inline std::string PanelsOverlapping(const std::array<double, 4>& box, const std::vector<PlayPanel>& panels) {
  std::string overlapped;
  for (const PlayPanel& p : panels)
    if (box[0] < p.box[2] && p.box[0] < box[2] && box[1] < p.box[3] && p.box[1] < box[3])
      overlapped += p.name + " (" + std::to_string(p.box[0]) + "," + std::to_string(p.box[1]) + " - " +
                    std::to_string(p.box[2]) + "," + std::to_string(p.box[3]) + ") ";
  return overlapped;
}

inline std::string BoxText(const std::array<double, 4>& box) {
  return std::to_string(box[0]) + "," + std::to_string(box[1]) + " - " + std::to_string(box[2]) + "," +
         std::to_string(box[3]);
}
