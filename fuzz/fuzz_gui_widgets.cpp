// Random mouse and key frames over a window holding every widget kind: moves, presses and releases
// (also aimed at each widget), keys held and released, text typed into the focused field, rich-text
// markup and cell texts taken from the input, sizes, scroll positions and sorts changed between frames.
// Frames are drawn on an offscreen GL context when the input asks (with the game's data when run from the
// source tree, else with untextured text). After every frame the clip stack must
// be empty again, the bound text buffer within its bounds and the fields, lists and bars in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/draw_util.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "tests/gui/gui_gallery.h"
#include "tests/gui/gui_gl_setup.h"

namespace {

bool g_gl = false;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool Empty() const { return p_ == end_; }
  std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  std::int16_t Short() { return static_cast<std::int16_t>(Byte() | Byte() << 8); }
  std::string Text(std::size_t most) {
    std::size_t n = Byte() % (most + 1);
    if (n > static_cast<std::size_t>(end_ - p_)) n = static_cast<std::size_t>(end_ - p_);
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

constexpr int kKeys[] = {KEY_BACK,  KEY_DELETE, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END, KEY_PAGEUP, KEY_PAGEDOWN,
                         KEY_RETURN, KEY_ESCAPE, KEY_SHIFT, KEY_SPACE, 'N',      'Y',     'A',        'Z',
                         '0',        '5',        '9',       KEY_MINUS, KEY_PERIOD, KEY_TAB, KEY_BACKSLASH, KEY_QUOTE};

struct Guarded {
  char buffer[21];
  char guard[11];
};

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckEdit(const CTextEdit& e) {
  Check(e.GetLength() >= 0 && e.GetLength() <= CTextEdit::kMaxText);
  Check(static_cast<int>(std::strlen(e.GetText())) == e.GetLength());
  Check(e.GetCursor() >= 0 && e.GetCursor() <= e.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("MORVANE_HEADLESS", "1", 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // The software rasteriser draws on the calling thread: no hand-over to worker threads per frame.
  ::setenv("LP_NUM_THREADS", "0", 0);
  // A small window keeps the fill work low; the GUI still lays out for the game's 800 x 600, which the
  // projection squeezes into it.
  g_gl = OpenGuiGlWindow(160, 120);
  CCamera3D::SetScreenSize(800, 600);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  // The buffer outlives the gallery: a focused field copies out into it when it is taken down.
  Guarded bound;
  CGuiGallery g;
  std::memset(&bound, '#', sizeof bound);
  bound.buffer[0] = '\0';
  g.field.boundBuffer = bound.buffer;
  CGuiContainer screen;
  screen.AddChild(&g.window);
  CGuiElement* targets[] = {&g.window, &g.button, &g.checkOn, &g.imageButton, &g.field, &g.number, &g.slider,
                            &g.list, &g.rich, &g.swatch, &g.editor, &g.dialog, &g.dialog.HorizontalBar(),
                            &g.window.VerticalBar(), &g.list.VerticalBar(), &g.rich.VerticalBar()};
  CMouse mouse;
  Keyboard().Clear();

  // Drawing costs far more than the rest of a frame: a few drawn frames per input reach the drawing code
  // in every state the frames before them built.
  constexpr int kMaxDraws = 6;
  int frames = 0, draws = 0;
  while (!in.Empty() && frames < 400) {
    const std::uint8_t op = in.Byte();
    switch (op % 12) {
      case 0: mouse.OnMove(in.Byte() * 4 - 100, in.Byte() * 3 - 100); break;
      case 1: mouse.OnMove(mouse.x + static_cast<std::int8_t>(in.Byte()), mouse.y + static_cast<std::int8_t>(in.Byte())); break;
      case 2: {  // somewhere in or just around one of the widgets
        CGuiElement* e = targets[in.Byte() % std::size(targets)];
        const float fx = (static_cast<float>(in.Byte()) - 16) / 224, fy = (static_cast<float>(in.Byte()) - 16) / 224;
        mouse.OnMove(TruncPixel(e->ToScreenX(fx * e->width)), TruncPixel(e->ToScreenY(fy * e->height)));
        break;
      }
      case 3: {
        const auto b = static_cast<CMouse::Button>(in.Byte() % 3);
        mouse.OnButton(b, !mouse.IsDown(b));
        break;
      }
      case 4: {
        const int k = kKeys[in.Byte() % std::size(kKeys)];
        Keyboard().now[k] ^= 1;
        break;
      }
      case 5: Keyboard().now[in.Byte()] ^= 1; break;
      case 6:
        g.rich.markup = in.Text(80);
        g.rich.Layout();
        break;
      case 7: {
        const std::uint8_t what = in.Byte();
        if (what & 1) g.rich.SetSize(static_cast<float>(in.Byte() * 2), static_cast<float>(in.Byte() * 2));
        if (what & 2) g.rich.bordered = !g.rich.bordered;
        if (what & 4) g.window.contentWidth = static_cast<float>(in.Short()) / 16;
        if (what & 8) g.window.contentHeight = static_cast<float>(in.Short()) / 16;
        if (what & 16) g.window.clipClient = !g.window.clipClient;
        if (what & 32) g.rich.Layout();
        if (what & 64) g.editor.keepExpanded = !g.editor.keepExpanded;
        if (what & 128) g.rich.baseCharWidth = static_cast<float>(in.Byte() % 24);
        break;
      }
      case 8: {
        const std::uint8_t what = in.Byte();
        const int index = static_cast<std::int8_t>(in.Byte()) % 40;
        switch (what % 6) {
          case 0: g.list.SortRowsByColumn(index, what & 8); break;
          case 1: g.list.SortColumnsByRow(index, what & 8); break;
          case 2: g.list.SetCell(static_cast<unsigned>(index), static_cast<unsigned>(in.Byte()), in.Text(24)); break;
          case 3:
            if (g.list.GetRowCount() < 120) g.list.AddRow(in.Text(6), index, static_cast<float>(in.Byte() % 40));
            break;
          case 4: g.list.scrollY = in.Short(); break;
          case 5: g.list.scrollX = in.Short(); break;
        }
        g.list.selectColumns = what & 16;
        g.list.sortByRowHeader = what & 32;
        break;
      }
      case 9: {
        const std::uint8_t what = in.Byte();
        if (what & 1) g.field.SetText(in.Text(40).c_str());
        if (what & 2) g.number.SetText(in.Text(40).c_str());
        if (what & 4) g.field.SetWidthInChars(in.Byte() % 21);
        if (what & 8) g.number.showDecimals = !g.number.showDecimals;
        if (what & 16) g.number.valueKind = in.Byte() % 12;
        if (what & 32) g.window.scrollY = in.Short();
        if (what & 64) g.rich.scrollY = in.Short();
        if (what & 128) g.swatch.colour.h = static_cast<float>(in.Byte()) / 200;
        break;
      }
      case 10: {  // a word typed one key per frame, with Shift now and then
        const std::string word = in.Text(12);
        for (char c : word) {
          const int key = (c & 0x3F) < 26 ? 'A' + (c & 0x3F) : '0' + (c & 0x3F) % 10;
          Keyboard().now[KEY_SHIFT] = (c & 0x40) != 0;
          Keyboard().now[key] = 1;
          screen.DispatchMouse(mouse, 0, 0);
          screen.Update(0.02f);
          mouse.RollOver(0.02f);
          std::memcpy(Keyboard().last, Keyboard().now, sizeof Keyboard().now);
          Keyboard().now[key] = 0;
        }
        break;
      }
      default: break;
    }
    // One frame as the main module runs it, drawn when asked.
    static constexpr float kSteps[] = {0.0f, 0.016f, 0.05f, 0.3f};
    const float dt = kSteps[(op >> 4) & 3];
    screen.DispatchMouse(mouse, 0, 0);
    if (g_gl && (op & 0xC0) == 0xC0 && draws < kMaxDraws) {
      ++draws;
      BeginGuiFrame();
      screen.Draw();
    }
    screen.Update(dt);
    mouse.RollOver(dt);
    std::memcpy(Keyboard().last, Keyboard().now, sizeof Keyboard().now);
    ++frames;

    Check(!GuiRoot().HasClipRect());
    Check(std::memchr(bound.buffer, '\0', sizeof bound.buffer) != nullptr);
    for (char c : bound.guard) Check(c == '#');
    CheckEdit(g.field);
    CheckEdit(g.number);
    Check(g.list.selectedRow >= -1 && g.list.selectedRow < g.list.GetRowCount());
    Check(g.dialog.result == 0 || g.dialog.result == kDialogYes || g.dialog.result == kDialogNo ||
          g.dialog.result == kDialogCancel);
  }
  Keyboard().Clear();
  screen.RemoveChild(&g.window);
  return 0;
}
