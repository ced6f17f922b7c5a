#pragma once
// The game's time of day. Every world owns one clock; the world lights the level by it, stores it in the
// save game and stops it while a dialogue event runs, and scripts read it, set it and set its speed
// (time_get, time_set, time_set_rate). The clock is also a small bordered window whose label shows the
// time as text such as "1:05 a.m.".
//
// The time is kept in minutes since midnight of the first day and never wrapped: it may pass 1440 or go
// below 0, and whatever shows or uses it as a time of day brings it into one day first.
#include <string>

#include "gui/text_label.h"
#include "gui/window.h"

class CActionClock : public CGuiWindow {
 public:
  static constexpr float kWidth = 105;
  static constexpr float kHeight = 30;

  // Becomes the current clock; the label shows the starting time, centred.
  CActionClock();
  // Takes the label out; the current clock becomes none when it was this one.
  ~CActionClock() override;

  // The window's own update, then, unless stopped, time += dt x rate / 60 and the text follows.
  void Update(float dt) override;
  // Formats the time into the label.
  void UpdateText();
  // Sets the time and shows it at once, also while the clock stands still (a game loaded with a
  // conversation waiting).
  void SetTime(float minutes);

  // The text of a time: one day's hour on a 12-hour dial, the minutes in two digits, " a.m." or " p.m.".
  static std::string FormatTime(float minutes);

  // The clock built last, or none.
  static CActionClock* Current;

  CTextLabel label;
  // Minutes since midnight of the first day; 1:00 a.m. at first.
  float time = 60.0f;
  // Game minutes per real minute: one game hour a real minute.
  float rate = 60.0f;
  // While set the time stands still.
  bool stopped = false;

 private:
  void CentreLabel(bool vertically);
};
