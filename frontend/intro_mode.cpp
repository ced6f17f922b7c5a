#include "frontend/intro_mode.h"

#include "platform/camera.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/shell/game_mode_manager.h"

#include <GL/gl.h>

#include <cstring>

namespace {

constexpr const char* kTitle = "Morvane";
// Glyph set 0 draws 24 x 32 glyphs with an advance of 13.5.
constexpr float kAdvance = 13.5f;
constexpr float kGlyphWidth = 24.0f;
constexpr float kGlyphHeight = 32.0f;

}  // namespace

bool CIntroMode::Draw() {
  const float width = static_cast<float>(CCamera3D::GetScreenWidth());
  const float height = static_cast<float>(CCamera3D::GetScreenHeight());
  CCamera3D::SetOrtho2D(1.0f, 1.0f);
  glLoadIdentity();
  const float textWidth = kAdvance * static_cast<float>(std::strlen(kTitle) - 1) + kGlyphWidth;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  FontPrint(static_cast<float>(static_cast<int>((width - textWidth) / 2.0f)),
            static_cast<float>(static_cast<int>((height - kGlyphHeight) / 2.0f)), 0, kTitle);
  return true;
}

bool CIntroMode::Update(float dt) {
  if (Keyboard().IsPressed(KEY_ESCAPE) && Manager()) Manager()->RequestPop();
  return true;
}
