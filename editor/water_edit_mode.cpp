/*
 * Edits water depth and ground height under the pointer with four tools, and shows the brush of
 * two of them. MouseInput first lets modifier keys pick or drag the brush values, then finds the
 * vertex under the pointer and applies the tool there. The sliders, DragValues and the brushes
 * share the same fields, heightA, heightB, curve, outer and inner, each a fraction from 0 to 1.
 * Tools that work while a button is held take one undo step per stroke through RecordStroke, whose
 * flag both MouseInput and Update clear once the buttons are up.
 */
#include "editor/water_edit_mode.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/level_editor.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/sys/input.h"
#include "world/action_world.h"

namespace {

constexpr double kPi = 3.141592;
// Half the side of the square that pouring fills.
constexpr int kPourReach = 2;

// The vertex whose cell holds the ground point: the point over the cell size truncated toward zero. False
// where no int holds it (far off the map, or not a number), where the tools have nothing to do.
bool VertexUnder(const CTerrainMaps& terrain, float x, float y, int& column, int& row) {
  const double c = std::trunc(static_cast<double>(x) / terrain.GetCellWidth());
  const double r = std::trunc(static_cast<double>(y) / terrain.GetCellHeight());
  // Half the range of int leaves room for the brush offsets added to column and row later, so
  // those sums cannot overflow. The test is written as a negated "inside" so that a NaN, which
  // fails every comparison, is refused too.
  constexpr double kLow = std::numeric_limits<int>::min() / 2, kHigh = std::numeric_limits<int>::max() / 2;
  if (!(c > kLow && c < kHigh && r > kLow && r < kHigh)) return false;
  column = static_cast<int>(c);
  row = static_cast<int>(r);
  return true;
}

bool Inside(const CTerrainMaps& terrain, int column, int row) {
  return column >= 0 && column < terrain.GetCols() && row >= 0 && row < terrain.GetRows();
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The slider keeps a pointer to the mode's own field rather than a number of its own, so the field
// must live as long as the slider does.
void SetUpSlider(CScrollBar& slider, double* value, float x, float y, float height) {
  slider.value = value;
  slider.minimum = 0;
  slider.maximum = 1;
  slider.horizontal = true;
  slider.thumbLength = 9;
  slider.trackColor = CColorRGBA{0.75f, 0.75f, 0.75f, 1};
  slider.thumbColor = CColorRGBA{0.6f, 0.6f, 0.6f, 1};
  slider.grabColor = CColorRGBA{0.65f, 0.65f, 0.65f, 1};
  slider.dragColor = CColorRGBA{0.5f, 0.5f, 0.5f, 1};
  slider.SetPosition(x, y);
  slider.SetSize(75, height);
}

// The small toggles beside the sliders that show which of them a drag changes.
void SetUpIndicator(CToolbarToggle& toggle, const char* icon, float x, float y) {
  SetEditorIcon(toggle, icon);
  toggle.SetPosition(x, y);
  toggle.SetSize(18, 18);
  toggle.image.SetPosition(1, 1);
  toggle.image.SetSize(16, 16);
}

}  // namespace

CWaterEditMode::CWaterEditMode(CLevelEditor* owner) : CEditMode(owner) {}

// In cells: outer at 0 gives 2, at 0.5 gives 19 + 2 = 21, at 1 gives 41.
int CWaterEditMode::OuterRadius() const { return static_cast<int>(39 * outer) + 2; }

// Scaled by outer as well, so it stays at least one cell below OuterRadius while both values lie
// in 0 to 1; ShapeAt divides by that difference. With outer and inner at 0.5, 9.75 is cut to 9 and
// the radius is 10.
int CWaterEditMode::InnerRadius() const { return static_cast<int>(39 * outer * inner) + 1; }

std::array<CGuiElement*, 14> CWaterEditMode::Controls() {
  return {&pourButton,    &flushButton,  &smoothButton, &heightButton, &heightASlider, &heightBSlider, &heightToggle,
          &curveSlider,   &curveToggle,  &outerSlider,  &outerToggle,  &innerSlider,   &innerToggle,  &smallSplatToggle};
}

void CWaterEditMode::Build() {
  PlacePanelButton(pourButton, "waterfill.tga", 340);
  PlacePanelButton(flushButton, "waterflush.tga", 380);
  PlacePanelButton(smoothButton, "watersmooth.tga", 440);
  PlacePanelButton(heightButton, "waterland.tga", 480);
  SetUpIndicator(heightToggle, "waterlheight.tga", 524, 0);
  SetUpSlider(heightASlider, &heightA, 542, 0, 8);
  SetUpSlider(heightBSlider, &heightB, 542, 11, 8);
  SetUpIndicator(outerToggle, "waterlouter.tga", 524, 22);
  SetUpSlider(outerSlider, &outer, 542, 22, 18);
  SetUpIndicator(curveToggle, "waterlcurve.tga", 621, 0);
  SetUpSlider(curveSlider, &curve, 639, 0, 18);
  SetUpIndicator(innerToggle, "waterlinner.tga", 621, 22);
  SetUpSlider(innerSlider, &inner, 639, 22, 18);
  SetEditorIcon(smallSplatToggle, "landsmall.tga");
  smallSplatToggle.SetPosition(718, 0);
  built = true;
}

void CWaterEditMode::Enter() {
  if (!built) Build();
  AttachPanel(Controls());
}

void CWaterEditMode::Leave() {
  if (built) DetachPanel(Controls());
}

// Called by the held tools on each frame they work, but only the first call of a stroke records,
// so one undo takes back the whole stroke.
void CWaterEditMode::RecordStroke() {
  if (strokeRecorded_) return;
  editor->Snapshot();
  strokeRecorded_ = true;
}

void CWaterEditMode::MouseInput(const CMouse& mouse, float, float) {
  const bool left = mouse.IsDown(CMouse::kLeft), right = mouse.IsDown(CMouse::kRight);
  // A stroke runs from the first of the two buttons going down until both are up; its first change of the
  // level records the undo step, also when a modifier or the toolbar had the frame it began in.
  if (!(left || right) || !(mouse.WasDown(CMouse::kLeft) || mouse.WasDown(CMouse::kRight)))
    strokeRecorded_ = false;

  const float px = editor->GroundX(static_cast<float>(mouse.x));
  const float py = editor->GroundY(static_cast<float>(mouse.y));
  CTerrainMaps& terrain = editor->GetWorld().GetTerrain();

  if (tool == kSmooth || tool == kHeight) {
    const CKeyboard& keys = Keyboard();
    if (keys.IsDown(KEY_ALT)) {
      const double h = Clamp01(terrain.GetGroundHeight(px, py) / kFullHeight);
      if (left) heightA = h;
      if (right) heightB = h;
      return;
    }
    if (keys.IsDown(KEY_SHIFT) || keys.IsDown(KEY_CONTROL)) {
      DragValues(mouse, keys.IsDown(KEY_SHIFT));
      return;
    }
  }
  // A negative anchor means no drag is under way. Clearing it here makes the next drag start from
  // where the pointer is then, not from an old place.
  dragAnchorX = dragAnchorY = -1;

  int column = 0, row = 0;
  if (!VertexUnder(terrain, px, py, column, row)) return;
  switch (tool) {
    case kPour:
      if (!(left || right)) return;
      RecordStroke();
      for (int a = -kPourReach; a <= kPourReach; ++a)
        for (int b = -kPourReach; b <= kPourReach; ++b)
          terrain.SetWaterDepth(column + a, row + b, left ? kPourDepth : 0.0f);
      return;
    case kFlush:
      // Acts when the button is let go, so each click is a whole edit with its own undo step and
      // RecordStroke is not needed. The right button takes its level from heightA alone.
      if (mouse.IsReleased(CMouse::kLeft)) {
        editor->Snapshot();
        terrain.SetPoolDepth(column, row, 0);
      } else if (mouse.IsReleased(CMouse::kRight)) {
        editor->Snapshot();
        terrain.SetWaterLevel(static_cast<float>(heightA * kFullHeight));
      }
      return;
    case kSmooth:
      if (!left) return;
      RecordStroke();
      SmoothAt(terrain, column, row);
      return;
    case kHeight:
      if (!(left || right)) return;
      RecordStroke();
      ShapeAt(terrain, column, row, left, right);
      return;
    default: return;
  }
}

void CWaterEditMode::DragValues(const CMouse& mouse, bool shift) {
  const bool left = mouse.IsDown(CMouse::kLeft), right = mouse.IsDown(CMouse::kRight);
  if (!(left || right)) {
    dragAnchorX = dragAnchorY = -1;
    return;
  }
  if (dragAnchorX < 0) {
    // The previous position is the anchor, so the movement of the first frame already counts.
    dragAnchorX = static_cast<float>(mouse.lastX);
    dragAnchorY = static_cast<float>(mouse.lastY);
  }
  const double dx = (mouse.x - static_cast<double>(dragAnchorX)) / kDragPixels;
  // Screen y grows downward, so the difference is turned round: moving up raises a value.
  const double dy = (static_cast<double>(dragAnchorY) - mouse.y) / kDragPixels;
  // The pointer stays where the drag began; only the values move.
  input::SetCursorPos(static_cast<int>(dragAnchorX), static_cast<int>(dragAnchorY));
  if (shift) {
    if (left) {
      heightA = Clamp01(heightA + dy);
      heightB = Clamp01(heightB + dx);
    }
    if (right) curve = Clamp01(curve + dy);
  } else {
    if (left) outer = Clamp01(outer + dy);
    if (right) inner = Clamp01(inner + dy);
  }
}

// Moves each vertex of the disc 30 percent of the way to the mean of its neighbours, of which a
// corner has two and an inner vertex four. A height of 10 among neighbours averaging 20 becomes 7
// + 6 = 13. Stored units need no conversion here, as only a weighted mean is taken.
void CWaterEditMode::SmoothAt(CTerrainMaps& terrain, int column, int row) const {
  const int radius = OuterRadius();
  const int cols = terrain.GetCols(), rows = terrain.GetRows();
  // Column offset by column offset, each vertex set at once: later vertices see the new heights of earlier
  // ones.
  for (int i = -radius; i <= radius; ++i) {
    for (int j = -radius; j <= radius; ++j) {
      if (i * i + j * j > radius * radius) continue;
      const int c = column + i, w = row + j;
      if (!Inside(terrain, c, w)) continue;
      float sum = 0;
      int count = 0;
      if (c > 0) sum += terrain.GetGroundAt(c - 1, w), ++count;
      if (w > 0) sum += terrain.GetGroundAt(c, w - 1), ++count;
      if (c < cols - 1) sum += terrain.GetGroundAt(c + 1, w), ++count;
      if (w < rows - 1) sum += terrain.GetGroundAt(c, w + 1), ++count;
      // A map of one vertex has nothing to smooth toward.
      if (count == 0) continue;
      terrain.SetGround(c, w, 0.7f * terrain.GetGroundAt(c, w) + 0.3f * (sum / static_cast<float>(count)));
    }
  }
}

// Left lowers the ground toward the smaller of the two heights, right raises it toward the larger,
// whichever slider holds which. The inner disc aims at the target itself, and the ring around it
// runs from the target to the other height at the rim. With both buttons the target is the larger
// height.
void CWaterEditMode::ShapeAt(CTerrainMaps& terrain, int column, int row, bool left, bool right) const {
  const int radius = OuterRadius(), innerRadius = InnerRadius();
  const double high = kFullHeight * std::max(heightA, heightB), low = kFullHeight * std::min(heightA, heightB);
  const double target = right ? high : low;
  const double other = right ? low : high;
  const bool both = left && right;
  for (int i = -radius; i <= radius; ++i) {
    for (int j = -radius; j <= radius; ++j) {
      const double d = std::sqrt(static_cast<double>(i * i + j * j));
      if (d > radius) continue;
      const int c = column + i, w = row + j;
      if (!Inside(terrain, c, w)) continue;
      double t = target;
      if (d >= innerRadius) {
        // Both buttons flatten the inner disc only.
        if (both) continue;
        // s falls from 1 at the inner edge to 0 at the rim. With radius 21, inner radius 10 and d
        // = 18.25, s is 0.25: the linear slope has gone 25 percent of the way to the target, the
        // cosine one about 15 percent, and curve blends the two.
        const double s = (radius - d) / (radius - innerRadius);
        const double linear = s * target + (1 - s) * other;
        const double cosine = target + (other - target) * (1 + std::cos(kPi * s)) / 2;
        t = curve * cosine + (1 - curve) * linear;
      }
      const double g = terrain.GetGroundAt(c, w) / kStoredPerUnit;
      // A single button moves ground one way only: left leaves vertices already below t, right
      // those already above it. Both together set the height regardless.
      const bool set = both || (left && g >= t) || (right && g <= t);
      if (set) terrain.SetGround(c, w, static_cast<float>(t * kStoredPerUnit));
    }
  }
}

void CWaterEditMode::Draw() {
  if (tool != kSmooth && tool != kHeight) {
    DrawMouseCursor();
    return;
  }
  const float px = MouseGroundX(), py = MouseGroundY();
  // The radii as the sliders stand, not rounded to whole cells as the brush is.
  const float outerRadius = static_cast<float>(39 * outer + 2);
  const float innerRadius = static_cast<float>(39 * outer * inner + 1);
  BeginCursorColumns(px, py, outerRadius);
  DrawCylinder(px, py, 0, kCursorColumnTop, innerRadius, CColorRGBA{1, 0.2f, 0.2f, 0.2f});
  DrawCylinder(px, py, 0, kCursorColumnTop, outerRadius, CColorRGBA{0.2f, 0.2f, 1, 0.2f});
  // The discs lie at fixed heights that may be under the ground, so they are drawn without the
  // depth test to stay visible.
  glDisable(GL_DEPTH_TEST);
  const float high = static_cast<float>(kFullHeight * std::max(heightA, heightB));
  const float low = static_cast<float>(kFullHeight * std::min(heightA, heightB));
  DrawDisc(px, py, high, innerRadius, CColorRGBA{0.5f, 1, 0.2f, 0.2f});
  DrawDisc(px, py, low, outerRadius, CColorRGBA{0.2f, 1, 0.5f, 0.2f});
  // Nothing is pushed in this function itself, so the pop relies on BeginCursorColumns; a return
  // placed between the two would leave the attribute stack unbalanced.
  glPopAttrib();
}

void CWaterEditMode::Update(float) {
  const CKeyboard& keys = Keyboard();
  const bool shaping = tool == kHeight;
  // Set anew on each update from the keys held, so a click on an indicator does not last.
  heightToggle.on = curveToggle.on = shaping && keys.IsDown(KEY_SHIFT);
  outerToggle.on = innerToggle.on = shaping && keys.IsDown(KEY_CONTROL);
  // A stroke that ended while the toolbar had the mouse ends here too.
  const CMouse& mouse = Mouse();
  if (!mouse.IsDown(CMouse::kLeft) && !mouse.IsDown(CMouse::kRight)) strokeRecorded_ = false;
  editor->GetWorld().GetTerrain().SetSplatPreview(smallSplatToggle.on);
}
