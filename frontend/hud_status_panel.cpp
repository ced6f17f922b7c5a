/*
 * Turns a character's stats into a sliding status window. SetFromCharacter sets the fractions, the
 * money and the height; Update uses them for the colour and the position, so it should run after
 * the stats are filled in. Draw and MoneyBox share MoneyTop, which keeps the reported box on the
 * drawn text.
 */
#include "frontend/hud_status_panel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/character.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "runtime/number_limits.h"

CHudStatusPanel::CHudStatusPanel() {
  width = 30;
  height = 34;
  bordered = true;
  titled = false;
  draggable = false;
  clipClient = true;
  fillColor = kNormalColour;
}

void CHudStatusPanel::SetFromCharacter(const CCharacter& character) {
  CCharacter& c = const_cast<CCharacter&>(character);
  const double health = c.stats.Get("health").GetValue();
  const double paintMax = c.stats.Get("paint max").GetValue();
  // Health 200 with damage 50 gives 0.75, which is below 0.9 and makes the panel blink.
  const double f = health != 0.0 ? (health - c.damage) / health : 0.0;
  healthFraction = std::isfinite(f) ? static_cast<float>(f) : 0.0f;
  const double p = paintMax != 0.0 ? c.model.grasperModel.paintAmount / paintMax : 0.0;
  paintFraction = std::isfinite(p) ? static_cast<float>(p) : 0.0f;
  money = SaturateToInt<std::int32_t>(c.stats.Get("money").GetValue());
  // A paint capacity of 1000 makes the panel 340 pixels high.
  const float h = static_cast<float>(paintMax * kPixelsPerPaint);
  height = std::isfinite(h) ? h : 0.0f;
}

void CHudStatusPanel::Update(float dt) {
  CGuiWindow::Update(dt);
  if (healthFraction >= 0.9f) {
    fillColor = kNormalColour;
  } else {
    blinkTimer -= dt;
    if (blinkTimer < 0.0f) {
      blinkOn = !blinkOn;
      blinkTimer = kBlinkPeriod;
    }
    fillColor = blinkOn ? kBlinkColour : kNormalColour;
  }
  y = static_cast<float>(CCamera3D::GetScreenHeight()) - height;
  if (shown)
    x = std::min(x + kSlideSpeed * dt, 0.0f);
  else
    x = std::max(x - kSlideSpeed * dt, kHiddenX);
}

void CHudStatusPanel::Draw() {
  CGuiWindow::Draw();
  const float b = GetBorder();
  const float w = GetClientWidth();
  const float h = GetClientHeight();
  const float t = GetHeaderHeight();
  glDisable(GL_TEXTURE_2D);
  // The top edge moves down as paint runs out: at a fraction of 0.25 the bar covers the lowest
  // quarter below the header.
  DrawFilledRect(b, (1.0f - paintFraction) * (h - t) + t, w, h, kPaintColour);
  const float textY = MoneyTop();
  glColor4f(0, 0, 0, 1);
  FontPrintf(1, textY + 1, 0, "$:%d", money);
  glColor4f(1, 1, 1, 1);
  FontPrintf(0, textY, 0, "$:%d", money);
}

void CHudStatusPanel::MoneyBox(float box[4]) const {
  // The longest text, "$:-2147483648", takes 14 bytes with its terminator and fits.
  char text[16];
  const int length = std::snprintf(text, sizeof text, "$:%d", money);
  float w = 0, h = 0;
  FontTextSize(0, static_cast<unsigned>(std::max(length, 0)), w, h);
  const float textY = MoneyTop();
  // The shadow lies one pixel right of and below the text.
  box[0] = ToScreenX(0);
  box[1] = ToScreenY(textY);
  box[2] = ToScreenX(w + 1);
  box[3] = ToScreenY(textY + h + 1);
}
