/*
 * Draws one frame in layers: the top mode first, the GUI over it, the timing overlay last. The
 * overlay measures the draw itself, but its other figures come from the JAS globals, where a
 * missing value reads as 0. Its on/off flag and the time it was last drawn persist between frames.
 */
#include "shell/main_module.h"

#include "frontend/game_mode_manager.h"
#include "gui/root.h"
#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/timer.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

bool g_overlayOn = false;
float g_lastOverlayMs = 0.0f;
bool g_overlayTimed = false;

double FloatGlobal(const char* name) {
  const float* value = JasGlobalStore.Get<float>(name, 10);
  return value ? static_cast<double>(*value) : 0.0;
}

int IntGlobal(const char* name) {
  const int* value = JasGlobalStore.Get<int>(name, 6);
  return value ? *value : 0;
}

// The timing overlay: white text in glyph set 1, 30 pixels from the left, measured from the bottom.
void DrawOverlay(double frameStartMs) {
  const int h = CCamera3D::GetScreenHeight();
  const double now = HiResTimer().GetMilliseconds();
  if (!g_overlayTimed) {
    g_lastOverlayMs = static_cast<float>(now);
    g_overlayTimed = true;
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  FontPrintfInt(30, h - 40, 1, "Render Time: %f", now - frameStartMs);
  // The rate comes from the gap between two drawings of the overlay: 20 ms gives 50.
  FontPrintfInt(30, h - 20, 1, "Frames Per Second: %f", 1000.0 / (now - static_cast<double>(g_lastOverlayMs)));
  g_lastOverlayMs = static_cast<float>(now);
  FontPrintfInt(30, h - 80, 1, "Maps:      %04f  Col:    %04f  Update: %04f", FloatGlobal("maps_time"),
                FloatGlobal("col_time"), FloatGlobal("update_time"));
  FontPrintfInt(30, h - 60, 1, "Particles: %04f  Lights: %04f  World:  %04f", FloatGlobal("part_time"),
                FloatGlobal("light_time"), FloatGlobal("world_time"));
  FontPrintfInt(30, h - 100, 1, "Mouse: (%d, %d)", IntGlobal("mouse_x"), IntGlobal("mouse_y"));
}

}  // namespace

namespace mainmodule {
bool OverlayOn() { return g_overlayOn; }
void SetOverlayOn(bool on) { g_overlayOn = on; }
}  // namespace mainmodule

bool MainDrawFrame(float dt) {
  // Taken before the mode draws, so the overlay's render time covers both the mode and the GUI
  // pass.
  const double frameStartMs = HiResTimer().GetMilliseconds();
  // After a stall of 0.25 s the GUI is stepped by 0.1 s only.
  dt = std::min(dt, mainmodule::kMaxStepTime);
  if (!GameModeManager().Draw()) return false;

  GuiRoot().RunFrame(Mouse(), dt);

  // Each Ctrl+I flips the overlay, several struck within one frame too. (The editor reads the same chord
  // for its level information.)
  if (Keyboard().PressesWith(KEY_CONTROL, 'I') % 2 != 0) g_overlayOn = !g_overlayOn;
  // Tested after the flip, so the overlay appears or vanishes in the very frame of the key press.
  if (g_overlayOn) DrawOverlay(frameStartMs);
  return true;
}
