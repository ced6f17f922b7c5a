/*
 * Draws the editor's translucent cursor columns and the selection rectangle in immediate-mode
 * OpenGL, and finds the ground point under the mouse where a column stands. BeginCursorColumns
 * pushes the GL state and leaves it pushed and changed, so its caller draws the coloured cylinders
 * next and must finish with glPopAttrib, as DrawCursorColumn does. The panel helpers put a mode's
 * buttons into the editor's container and take them out again. CSelectionBox keeps one fixed
 * anchor corner, from which Update works out the bounds that Draw outlines.
 */
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "editor/level_editor.h"
#include "platform/mouse.h"
#include "world/action_world.h"

namespace {

constexpr int kSegments = 32;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

void DrawCylinder(float x, float y, float z0, float z1, float radius, const CColorRGBA& colour) {
  colour.Apply();
  glBegin(GL_QUAD_STRIP);
  // Runs to 32 inclusive: the last pair of vertices stands at the full turn, on top of the first,
  // and closes the wall. Stopping at 31 would leave a gap of 11.25 degrees.
  for (int i = 0; i <= kSegments; ++i) {
    const float a = static_cast<float>(i) * kTwoPi / kSegments;
    const float px = x + radius * std::cos(a), py = y + radius * std::sin(a);
    glVertex3f(px, py, z0);
    glVertex3f(px, py, z1);
  }
  glEnd();
}

void DrawDisc(float x, float y, float z, float radius, const CColorRGBA& colour) {
  colour.Apply();
  glBegin(GL_TRIANGLE_FAN);
  glVertex3f(x, y, z);
  for (int i = 0; i <= kSegments; ++i) {
    const float a = static_cast<float>(i) * kTwoPi / kSegments;
    glVertex3f(x + radius * std::cos(a), y + radius * std::sin(a), z);
  }
  glEnd();
}

void BeginCursorColumns(float x, float y, float sleeveRadius) {
  // The colour-buffer bit covers the blend function and the depth-buffer bit the write mask, so
  // the closing pop brings both back.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  // Flat colour whatever the scene left lit.
  glDisable(GL_LIGHTING);
  // Depth is tested but not written from here on, so one translucent wall cannot hide another
  // drawn after it.
  glDepthMask(GL_FALSE);
  // A faint dark sleeve everywhere, then the coloured columns where they stand in front of the level.
  DrawCylinder(x, y, 0, kCursorColumnTop, sleeveRadius, CColorRGBA{0, 0, 0, 0.2f});
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_DEPTH_TEST);
}

void DrawCursorColumn(float x, float y, float radius, const CColorRGBA& colour) {
  BeginCursorColumns(x, y, radius);
  DrawCylinder(x, y, 0, kCursorColumnTop, radius, colour);
  // The disc lies almost in the ground, so it is drawn without the depth test and slopes cannot
  // cover parts of it.
  glDisable(GL_DEPTH_TEST);
  CActionWorld* world = CActionWorld::Current.Get();
  const float h = world != nullptr ? world->GetTerrain().GetGroundHeight(x, y) : 0.0f;
  CColorRGBA disc = colour;
  // Twice the column's opacity: the default blue of alpha 0.2 gives a disc of 0.4.
  disc.a = colour.a * 2;
  DrawDisc(x, y, h + 0.01f, radius, disc);
  glPopAttrib();
}

void CEditMode::DrawMouseCursor(float radius, const CColorRGBA& colour) const {
  if (editor == nullptr) return;
  DrawCursorColumn(MouseGroundX(), MouseGroundY(), radius, colour);
}

float CEditMode::MouseGroundX() const { return editor->GroundX(static_cast<float>(Mouse().x)); }

float CEditMode::MouseGroundY() const { return editor->GroundY(static_cast<float>(Mouse().y)); }

void CEditMode::PlacePanelButton(CImageButton& button, const char* icon, float x) {
  SetUpEditorIconButton(button);
  SetEditorIcon(button, icon);
  button.SetPosition(x, 0);
}

void CEditMode::AttachPanel(std::span<CGuiElement* const> controls) const {
  for (CGuiElement* control : controls)
    if (!editor->Contains(control)) editor->AddChild(control);
}

void CEditMode::DetachPanel(std::span<CGuiElement* const> controls) const {
  for (CGuiElement* control : controls)
    if (editor->Contains(control)) editor->RemoveChild(control);
}

void CSelectionBox::Begin(float px, float py) {
  // Further calls during a drag keep the first anchor.
  if (active) return;
  active = 1;
  anchorX = px;
  anchorY = py;
  minX = px;
  minY = py;
  maxX = px + 0.05f;
  maxY = py + 0.05f;
}

void CSelectionBox::Update(float px, float py) {
  if (!active) return;
  // Dragging back past the anchor swaps the sides: anchor 5 and pointer 3 give 3 to 5.
  minX = std::min(anchorX, px);
  maxX = std::max(anchorX, px);
  minY = std::min(anchorY, py);
  maxY = std::max(anchorY, py);
}

void CSelectionBox::Draw(float groundLevel) const {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, 1);
  glLineWidth(2);
  glBegin(GL_LINE_LOOP);
  glVertex3f(minX, maxY, groundLevel);
  glVertex3f(maxX, maxY, groundLevel);
  glVertex3f(maxX, minY, groundLevel);
  glVertex3f(minX, minY, groundLevel);
  glEnd();
  glPopAttrib();
}
