/*
 * Advances a time in minutes and shows it as text in a small window. A change of time rebuilds the
 * text first and recentres the label second, because the label's width follows its text. The
 * newest clock is Current until it is destroyed or another is built.
 */
#include "world/action_clock.h"

#include <cmath>

CActionClock* CActionClock::Current = nullptr;

CActionClock::CActionClock() {
  SetSize(kWidth, kHeight);
  titled = false;
  label.size = 16;
  label.color = CColorRGBA{0.0f, 0.0f, 0.0f, 1.0f};
  label.shadow = false;
  Current = this;
  UpdateText();
  CentreLabel(true);
  AddChild(&label);
}

CActionClock::~CActionClock() {
  RemoveChild(&label);
  if (Current == this) Current = nullptr;
}

void CActionClock::Update(float dt) {
  CGuiWindow::Update(dt);
  if (stopped) return;
  // With dt in seconds and a rate of 60, half a second adds 0.5 game minutes.
  time += dt * rate / 60.0f;
  UpdateText();
  // The label's width follows its text; its height never changes.
  CentreLabel(false);
}

void CActionClock::UpdateText() { label.SetText(FormatTime(time).c_str()); }

void CActionClock::SetTime(float minutes) {
  time = minutes;
  UpdateText();
  CentreLabel(false);
}

std::string CActionClock::FormatTime(float minutes) {
  // Into one day by whole days; a time that is not a number at all reads as midnight.
  double m = std::isfinite(minutes) ? std::fmod(static_cast<double>(minutes), 1440.0) : 0.0;
  // fmod keeps the sign: -30 stays -30, becomes 1410 here and reads 11:30 p.m.
  if (m < 0) m += 1440.0;
  // Adding 1440 to a tiny negative remainder can round to 1440 itself, which would read as noon.
  if (m >= 1440.0) m = 0.0;
  const int whole = static_cast<int>(m);
  const int hour = whole / 60;
  const int minute = whole % 60;
  const int shown = hour > 12 ? hour - 12 : hour == 0 ? 12 : hour;
  return std::to_string(shown) + (minute < 10 ? ":0" : ":") + std::to_string(minute) +
         (hour >= 12 ? " p.m." : " a.m.");
}

void CActionClock::CentreLabel(bool vertically) {
  label.x = (GetClientWidth() - GetBorder() - label.width) / 2;
  if (vertically) label.y = (GetClientHeight() - GetHeaderHeight() - label.height) / 2;
}
