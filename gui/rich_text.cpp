/*
 * Draws text that has already been laid out and turns colour values into colours. The layout code
 * fills the lines and their runs; the view's Draw then walks them from the top, keeping a running
 * y beside the GL translation so that it can skip or stop by the scroll range, and prints each run
 * scaled to its character size. The window holds the view as a member and as a child, so the two
 * must be parted before destruction.
 */
#include "gui/rich_text.h"

#include <GL/gl.h>

#include <array>
#include <cctype>
#include <utility>

#include "platform/ascii.h"
#include "platform/font.h"

namespace {

// Glyph set 0 advances 13.5 units and is 32 high; runs scale it to their character size.
constexpr float kGlyphAdvance = 13.5f;
constexpr float kGlyphHeight = 32;

constexpr std::array<std::pair<float, float>, 4> kShadowOffsets{{{2.5f, 2.5f}, {2.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 2.5f}}};
constexpr std::array<std::pair<float, float>, 4> kBoldOffsets{{{0.5f, 0.2f}, {0.5f, -0.2f}, {-0.5f, -0.2f}, {-0.5f, 0.2f}}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Prints back to front: shadow, bold copies, then the text itself. The offsets are in glyph units
// under the caller's scale, so they grow with the run: at a character height of 20, 2.5 becomes
// 2.5 * 20 / 32, about 1.6 pixels. The bold copies are black whatever the run's colour.
void PrintRun(const CRichTextRun& run) {
  const char* text = run.text.c_str();
  if ((run.style & CRichTextRun::kShadow) != 0) {
    glColor4f(0, 0, 0, 0.2f);
    for (auto [dx, dy] : kShadowOffsets) FontPrint(dx, dy, 0, text);
  }
  if ((run.style & CRichTextRun::kBold) != 0) {
    glColor4f(0, 0, 0, 1);
    for (auto [dx, dy] : kBoldOffsets) FontPrint(dx, dy, 0, text);
  }
  run.colour.Apply();
  FontPrint(0, 0, 0, text);
}

}  // namespace

void CRichTextLine::UpdateHeight(float fallback) {
  height = 0;
  for (const CRichTextRun& run : runs)
    if (run.charHeight > height) height = run.charHeight;
  if (height == 0) height = fallback;
}

CRichText::CRichText() : view_(this) {
  bordered = false;
  filled = false;
  titled = false;
  clipClient = true;
  AddChild(&view_);
}

CRichText::~CRichText() {
  // The base class outlives the members during destruction, so the view must leave the child list
  // first.
  RemoveChild(&view_);
  lines_.clear();
  markup.clear();
}

CColorRGBA CRichText::ParseColor(std::string value) {
  value = AsciiLower(std::move(value));
  static const struct {
    const char* name;
    CColorRGBA colour;
  } kNames[] = {{"red", {1, 0, 0}},     {"green", {0, 1, 0}},   {"blue", {0, 0, 1}},  {"yellow", {1, 1, 0}},
                {"cyan", {0, 1, 1}},    {"magenta", {1, 0, 1}}, {"white", {1, 1, 1}}, {"black", {0, 0, 0}}};
  for (const auto& named : kNames)
    if (value == named.name) return named.colour;
  // Cuts or pads at the right, so "f80" reads as "f80000" and not as a three-digit short form.
  value.resize(6, '0');
  float rgb[3];
  for (int i = 0; i < 3; ++i)
    rgb[i] = static_cast<float>(HexDigit(value[2 * i]) * 16 + HexDigit(value[2 * i + 1])) / 255.0f;
  return CColorRGBA(rgb[0], rgb[1], rgb[2], 1);
}

void CRichTextView::Draw() {
  const CRichText& o = *owner_;
  const double top = o.scrollY, bottom = o.scrollY + o.VisibleHeight();
  glPushMatrix();
  glTranslatef(o.margin, o.margin, 0);
  float y = o.margin;
  for (const CRichTextLine& line : o.Lines()) {
    if (y > bottom) break;
    // Moves to the line's lower edge; each run then goes up by its own height, so runs of
    // different sizes share that edge.
    glTranslatef(0, line.height, 0);
    const float y2 = y + line.height;
    if (y2 > top) {
      // Each line starts at the left margin: the runs' advance is undone after the line.
      glPushMatrix();
      for (const CRichTextRun& run : line.runs) {
        glPushMatrix();
        glTranslatef(0, -run.charHeight, 0);
        glScalef(run.charWidth / kGlyphAdvance, run.charHeight / kGlyphHeight, 1);
        PrintRun(run);
        glPopMatrix();
        glTranslatef(run.width, 0, 0);
      }
      glPopMatrix();
    }
    glTranslatef(0, o.lineSpacing, 0);
    y = y2 + o.lineSpacing;
  }
  glPopMatrix();
}
