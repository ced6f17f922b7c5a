#pragma once
// The player's status while a game is played: a narrow window on the bottom edge at the left whose height
// stands for the player's paint capacity, a bar filling it from the bottom by the paint left, a background
// that blinks red while health is below 90 percent, and the money written above it. The playing mode owns
// one, fills it from the player every frame, and HUD_set_visible slides it in from or out to the left edge.
#include <cstdint>

#include "gui/color.h"
#include "gui/draw_util.h"
#include "gui/window.h"

class CCharacter;

class CHudStatusPanel : public CGuiWindow {
 public:
  static constexpr CColorRGBA kNormalColour{0.2f, 0.2f, 0.8f, 0.2f};
  static constexpr CColorRGBA kBlinkColour{1.0f, 0.0f, 0.0f, 0.5f};
  static constexpr CColorRGBA kPaintColour{0.1f, 0.0f, 0.1f, 0.7f};
  // Pixels of height per unit of paint capacity.
  static constexpr float kPixelsPerPaint = 0.34f;
  // Pixels a second of the slide, and how far out a hidden panel goes.
  static constexpr float kSlideSpeed = 150.0f;
  static constexpr float kHiddenX = -120.0f;
  static constexpr float kBlinkPeriod = 0.2f;

  // 30 x 34, bordered, untitled, client clipped, the normal background.
  CHudStatusPanel();
  ~CHudStatusPanel() override = default;

  // Health, paint and money of the character; the height follows its paint capacity. A "health" of 0
  // counts as no health left.
  void SetFromCharacter(const CCharacter& character);
  // The background by health (blinking every 0.2 s below 90 percent), the place on the bottom edge and
  // the slide towards x = 0 or x = -120.
  void Update(float dt) override;
  // The window, the paint bar, then the money in black with a white copy over it.
  void Draw() override;
  // The screen box (left, top, right, bottom, pixels from the top-left corner) of the money as Draw writes
  // it, its shadow included: it stands high above the window, outside the window's own rectangle.
  void MoneyBox(float box[4]) const;

  float healthFraction = 1.0f;
  float paintFraction = 0.0f;
  std::int32_t money = 0;
  bool blinkOn = false;
  float blinkTimer = 0.0f;
  bool shown = true;

 private:
  // The money sits where the top of a full bar for a capacity of 1000 would be, whatever the capacity.
  float MoneyTop() const { return height - 1000.0f * kPixelsPerPaint; }
};
