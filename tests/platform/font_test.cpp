// The bitmap font and the display-list registry, drawn for real and read back.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/font.h"
#include "platform/image_tga.h"
#include "platform/message_box.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"

namespace {

constexpr int kW = 256;
constexpr int kH = 96;

// One frame of RGBA bytes, rows from the top (as the 2-D projection counts y).
struct Frame {
  std::vector<unsigned char> rgba;
  int At(int x, int y, int channel) const { return rgba[static_cast<size_t>(((kH - 1 - y) * kW + x) * 4 + channel)]; }
  bool Lit(int x, int y) const { return At(x, y, 0) > 1 || At(x, y, 1) > 1 || At(x, y, 2) > 1; }
};

bool SameFrames(const Frame& a, const Frame& b) {
  for (size_t i = 0; i < a.rgba.size(); ++i)
    if (std::abs(a.rgba[i] - b.rgba[i]) > 1) return false;
  return true;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(MORVANE_SOURCE_DIR);
    msgbox::ClearRecorded();
    ASSERT_TRUE(OpenWindow());
  }
  void TearDown() override {
    CloseWindow();
    std::filesystem::current_path(oldDir_);
  }

  // What the game's window creation and destruction do around the font and the registered lists.
  static bool OpenWindow() {
    glwin::CreateRequest request;
    request.width = kW;
    request.height = kH;
    if (!glwin::Create(request)) return false;
    LoadFontTexture();
    BuildFontLists();
    CTextureManager::RecreateAll();
    CDisplayListRegistry::RebuildAll();
    return true;
  }
  static void CloseWindow() {
    glwin::Destroy();
    DeleteFontLists();
    CDisplayListRegistry::DeleteAll();
  }

  static void Begin2D() {
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, kH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
  }
  static Frame Read() {
    glFinish();
    Frame f;
    f.rgba.resize(static_cast<size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
  }
  static Frame Print(float x, float y, int set, const char* text) {
    Begin2D();
    FontPrint(x, y, set, text);
    return Read();
  }

  // Every lit pixel lies in one of the cells; returns the count of lit pixels per cell.
  static std::vector<int> LitPerCell(const Frame& f, int x0, int y0, int cells, float advance, int cw, int ch) {
    std::vector<int> counts(static_cast<size_t>(cells), 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (!f.Lit(x, y)) continue;
        bool inside = false;
        for (int c = 0; c < cells; ++c) {
          const int cx = x0 + static_cast<int>(advance * static_cast<float>(c));
          if (x >= cx && x < cx + cw && y >= y0 && y < y0 + ch) {
            ++counts[static_cast<size_t>(c)];
            inside = true;
          }
        }
        EXPECT_TRUE(inside) << "lit outside the glyph cells at " << x << "," << y;
        if (!inside) return counts;
      }
    return counts;
  }

 private:
  std::filesystem::path oldDir_;
};

// The font atlas of the demo data, with the alpha of a pixel of a glyph's cell counted from the cell's
// top-left corner.
struct FontAtlas {
  DecodedImage image;

  static bool Load(FontAtlas& atlas) {
    auto source = FileSource::Open(std::string(MORVANE_SOURCE_DIR) + "/Data/textures/font.tga");
    ImageError error;
    if (!source || !ReadTga(*source, atlas.image, error)) return false;
    return atlas.image.width == 256 && atlas.image.height == 256 && atlas.image.bytesPerPixel == 4;
  }
  int Alpha(int glyph, int x, int y) const {
    // Rows are stored from the bottom of the picture.
    const int ay = 255 - ((glyph / 16) * 16 + y);
    return image.pixels[static_cast<size_t>((ay * 256 + (glyph % 16) * 16 + x) * 4 + 3)];
  }
  int InkInRows(int glyph, int firstRow, int lastRow) const {
    int ink = 0;
    for (int y = firstRow; y <= lastRow; ++y)
      for (int x = 0; x < 16; ++x) ink += Alpha(glyph, x, y) > 0;
    return ink;
  }
};

TEST_F(FontTest, LetterADrawsItsAtlasCell) {
  // Byte 65 in set 1 is glyph 161: column 1 of row 10 of the atlas.
  FontAtlas atlas;
  ASSERT_TRUE(FontAtlas::Load(atlas));
  Frame f = Print(32, 16, 1, "A");
  int off = 0, inked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int alpha = atlas.Alpha(161, x, y);
      inked += alpha > 0;
      if (std::abs(f.At(32 + x, 16 + y, 0) - alpha) > 1) ++off;
    }
  EXPECT_GT(inked, 10);
  EXPECT_EQ(off, 0);
}

TEST(FontAtlasGlyphs, EveryPrintableGlyphHasItsInkInsideTheInkedRowsOfItsCell) {
  FontAtlas atlas;
  ASSERT_TRUE(FontAtlas::Load(atlas));
  // Bytes 128 to 159 follow code page 1252, which leaves these without a character.
  auto printable = [](int c) {
    return c > 32 && c != 127 && c != 129 && c != 141 && c != 143 && c != 144 && c != 157;
  };
  for (int set = 0; set < 2; ++set)
    for (int c = 32; c < 160; ++c) {
      SCOPED_TRACE(::testing::Message() << "set " << set << ", character " << c);
      const int glyph = set * 128 + c - 32;
      // The top and bottom rows stay empty so that scaled text pulls nothing in from the cells around it,
      // and the ink stays inside the advance so that neighbours never overlap.
      EXPECT_EQ(atlas.InkInRows(glyph, 0, 0), 0);
      EXPECT_EQ(atlas.InkInRows(glyph, 15, 15), 0);
      int beyondAdvance = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 9; x < 16; ++x) beyondAdvance += atlas.Alpha(glyph, x, y) > 0;
      EXPECT_EQ(beyondAdvance, 0);
      if (printable(c)) {
        EXPECT_GT(atlas.InkInRows(glyph, 1, 14), 0);
      } else if (c == ' ') {
        EXPECT_EQ(atlas.InkInRows(glyph, 0, 15), 0);
      }
    }
  // The underscore lies below the baseline, 12 rows down the cell, and spans most of the advance.
  for (int set = 0; set < 2; ++set) {
    SCOPED_TRACE(::testing::Message() << "underscore of set " << set);
    EXPECT_GE(atlas.InkInRows(set * 128 + '_' - 32, 12, 14), 7);
    EXPECT_EQ(atlas.InkInRows(set * 128 + '_' - 32, 0, 11), 0);
  }
}

TEST_F(FontTest, UnderscoreJoinsTheLettersAroundIt) {
  struct Case {
    int set;
    float x, y;
    int gapLeft, gapRight, lineTop, lineBottom;  // the underscore's cell between the letters, inside its ink rows
  };
  const Case cases[] = {{1, 10, 10, 19, 28, 22, 26}, {0, 10, 10, 25, 36, 34, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "set " << c.set);
    const Frame joined = Print(c.x, c.y, c.set, "a_b");
    const Frame apart = Print(c.x, c.y, c.set, "a b");
    int litJoined = 0, litApart = 0;
    for (int y = c.lineTop; y < c.lineBottom; ++y)
      for (int x = c.gapLeft; x < c.gapRight; ++x) {
        litJoined += joined.Lit(x, y);
        litApart += apart.Lit(x, y);
      }
    EXPECT_GE(litJoined, c.gapRight - c.gapLeft) << "no line between a and b";
    EXPECT_EQ(litApart, 0) << "the letters themselves reach between them";
  }
}

TEST_F(FontTest, TextLightsPixelsOnlyInsideItsCells) {
  const char* text = "Hi%s%n!";  // drawn literally: never a format
  Frame f = Print(10, 20, 1, text);
  std::vector<int> counts = LitPerCell(f, 10, 20, 7, 9.0f, 16, 16);
  for (int c = 0; c < 7; ++c) EXPECT_GT(counts[static_cast<size_t>(c)], 0) << "cell " << c;

  Frame big = Print(4, 30, 0, "Mw");  // set 0: 24 x 32 glyphs, 13.5 apart
  counts = LitPerCell(big, 4, 30, 2, 13.5f, 24, 32);
  EXPECT_GT(counts[0], counts[1] / 4);
  int rows = 0;
  for (int y = 30; y < 62; ++y) {
    bool any = false;
    for (int x = 4; x < 28; ++x) any = any || big.Lit(x, y);
    rows += any;
  }
  EXPECT_GT(rows, 16);  // 'M' stands taller than a 16-unit glyph could
}

TEST_F(FontTest, FormattedAndLiteralTextDrawAlike) {
  Frame literal = Print(0, 0, 1, "100% 7");
  Begin2D();
  FontPrintf(0, 0, 1, "%s %d", "100%", 7);
  EXPECT_TRUE(SameFrames(literal, Read()));
  Begin2D();
  FontPrintfInt(0, 0, 1, "100%% %d", 7);
  EXPECT_TRUE(SameFrames(literal, Read()));
  Begin2D();
  FontPrintf(0, 0, 1, nullptr);
  FontPrint(0, 0, 1, nullptr);
  EXPECT_TRUE(SameFrames(Print(0, 0, 1, ""), Read()));
  // Formatted text is cut at 511 characters, and long text does not overrun anything.
  std::string many(700, 'x');
  Begin2D();
  FontPrintf(0, 0, 1, "%s", many.c_str());
  FontPrint(0, 40, 1, many.c_str());
  Read();
}

TEST_F(FontTest, AdvanceAndMatrix) {
  GLfloat before[16], after[16];
  Begin2D();
  glTranslatef(3, 4, 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  FontPrint(0, 0, 1, "AAAAA");
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
  Frame five = Read();
  Frame lastOnly = Print(3, 4, 1, "    A");
  Frame shifted = Print(3 + 36, 4, 1, "A");
  EXPECT_TRUE(SameFrames(lastOnly, shifted));
  // The fifth A of the five sits where a single A 36 units on would.
  for (int y = 4; y < 20; ++y)
    for (int x = 3 + 45; x < 3 + 36 + 16; ++x) EXPECT_NEAR(five.At(x, y, 0), shifted.At(x, y, 0), 1);
}

// Text as code that calls the glyph lists itself draws it: one list per byte.
void PrintWithLists(float x, float y, int set, const std::string& text) {
  glEnable(GL_TEXTURE_2D);
  BindTexture(FontTexture());
  glPushMatrix();
  glTranslatef(x, y, 0);
  glListBase(FontListBase() + static_cast<unsigned>(set * 128) - 32);
  if (set == 0) glScalef(1.5f, 2.0f, 1.0f);
  glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

TEST_F(FontTest, OneDrawPerStringGivesThePixelsOfTheGlyphLists) {
  std::string all;
  for (int c = 32; c <= 159; ++c) all += static_cast<char>(c);
  struct Case {
    const char* name;
    int set;
    float x, y;
    std::function<void()> state;  // the caller's matrix, colour, blending and depth
  };
  const Case cases[] = {
      {"plain set", 1, 0, 0, [] {}},
      {"caption set", 0, 3, 2, [] {}},
      {"between pixels", 1, 10.5f, 3.25f, [] {}},
      {"tinted, half transparent", 1, 1, 1, [] { glColor4f(1.0f, 0.5f, 0.25f, 0.5f); }},
      {"turned and scaled", 0, 20, 4,
       [] {
         glTranslatef(30, 10, 0);
         glRotatef(12, 0, 0, 1);
         glScalef(0.8f, 0.6f, 1);
       }},
      {"depth tested behind a quad", 1, 2, 2,
       [] {
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_LESS);
         glClear(GL_DEPTH_BUFFER_BIT);
         glColor4f(0, 0, 0, 0);
         glRecti(40, 0, 90, 96);  // invisible, but nearer than the text
         glColor4f(1, 1, 1, 1);
         glTranslatef(0, 0, -0.5f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t first = 0; first < all.size(); first += 28) {
      const std::string part = all.substr(first, 28);
      Begin2D();
      c.state();
      PrintWithLists(c.x, c.y, c.set, part);
      glDisable(GL_DEPTH_TEST);
      Frame lists = Read();
      Begin2D();
      c.state();
      FontPrint(c.x, c.y, c.set, part.c_str());
      glDisable(GL_DEPTH_TEST);
      Frame batch = Read();
      EXPECT_TRUE(SameFrames(lists, batch)) << "from byte " << first + 32;
      int lit = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) lit += batch.Lit(x, y);
      // Behind the quad each glyph's quad hides most of the next glyph, so little ink shows there.
      EXPECT_GT(lit, 10) << "from byte " << first + 32;
    }
  }
}

TEST_F(FontTest, TheCallersVertexArraysNeitherColourTheTextNorAreLost) {
  const Frame plain = Print(4, 4, 1, "Arrays");
  // A colour array left on by other drawing: the text keeps the current colour.
  static const GLfloat kRed[4 * 64] = {1, 0, 0, 1};
  Begin2D();
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, kRed);
  FontPrint(4, 4, 1, "Arrays");
  EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  GLvoid* pointer = nullptr;
  glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
  EXPECT_EQ(pointer, kRed);
  glDisableClientState(GL_COLOR_ARRAY);
  EXPECT_TRUE(SameFrames(plain, Read()));
}

TEST_F(FontTest, GlyphSetsOutsideTheRangeAndStrayBytes) {
  EXPECT_TRUE(SameFrames(Print(5, 5, 7, "Set"), Print(5, 5, 1, "Set")));
  EXPECT_TRUE(SameFrames(Print(5, 5, -3, "Set"), Print(5, 5, 0, "Set")));
  // Bytes outside 32..159 print as a space.
  EXPECT_TRUE(SameFrames(Print(5, 5, 1, "A\x01\xff\xa0Z"), Print(5, 5, 1, "A   Z")));
}

TEST_F(FontTest, FontIsNeverLoadedAtAQuarter) {
  ReleaseTexture(kFontTexturePath);
  CTextureManager::PushDetail(3);
  EXPECT_TRUE(LoadFontTexture());
  CTextureManager::PopDetail();
  ASSERT_NE(FontTexture(), nullptr);
  EXPECT_EQ(FontTexture()->GetDetail(), 2);
  EXPECT_EQ(FontTexture()->GetWidth(), 128);
  ReleaseTexture(kFontTexturePath);
  EXPECT_TRUE(LoadFontTexture());
  EXPECT_EQ(FontTexture()->GetWidth(), 256);
}

TEST_F(FontTest, MissingFontShowsItsBoxAndDrawsPlainQuads) {
  ReleaseTexture(kFontTexturePath);
  const auto empty = std::filesystem::path(::testing::TempDir()) / "morvane_no_font";
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  EXPECT_TRUE(LoadFontTexture());
  EXPECT_EQ(FontTexture(), nullptr);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "Texture Loading Error");
  EXPECT_EQ(msgbox::Recorded()[0].text, "Could not open texture file Data\\textures\\font.tga");
  Frame f = Print(0, 0, 1, "A");
  EXPECT_TRUE(f.Lit(8, 8));
  EXPECT_FALSE(f.Lit(20, 8));
  std::filesystem::current_path(MORVANE_SOURCE_DIR);
  EXPECT_TRUE(LoadFontTexture());
  EXPECT_NE(FontTexture(), nullptr);
}

// A registered object with one list that fills a square in a fixed colour.
class SquareList : public CDisplayList {
 public:
  explicit SquareList(float red) : red_(red) { CDisplayListRegistry::Instance().Add(this); }
  void Build(int& listBase, int& count) override {
    ++builds;
    listBase = static_cast<int>(glGenLists(1));
    count = 1;
    glNewList(static_cast<GLuint>(listBase), GL_COMPILE);
    glColor4f(red_, 0.5f, 0.25f, 1);
    glBegin(GL_QUADS);
    glVertex2i(100, 50);
    glVertex2i(120, 50);
    glVertex2i(120, 70);
    glVertex2i(100, 70);
    glEnd();
    glEndList();
  }
  int builds = 0;

 private:
  float red_;
};

TEST_F(FontTest, TextAndListsDrawAsBeforeAfterTheWindowIsMadeAgain) {
  SquareList square(0.75f);
  CDisplayListRegistry::RebuildAll();
  ASSERT_NE(square.GetCount(), 0);
  auto draw = [&] {
    Begin2D();
    FontPrint(2, 2, 1, "Morvane 1.0");
    FontPrint(2, 40, 0, "F11");
    glCallList(static_cast<GLuint>(square.GetListBase()));
    return Read();
  };
  Frame before = draw();
  EXPECT_TRUE(before.Lit(110, 60));

  CloseWindow();
  EXPECT_EQ(square.GetCount(), 0);
  EXPECT_EQ(FontListBase(), 0u);
  FontPrint(0, 0, 1, "no window");  // nothing to draw into, nothing happens
  ASSERT_TRUE(OpenWindow());
  EXPECT_EQ(square.builds, 2);
  EXPECT_NE(FontListBase(), 0u);
  Frame after = draw();
  EXPECT_TRUE(SameFrames(before, after));
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST(DisplayListRegistry, MembersLeaveCleanlyWithOrWithoutAWindow) {
  glwin::Destroy();
  CDisplayListRegistry& registry = CDisplayListRegistry::Instance();
  const int base = registry.GetSize();
  auto a = std::make_unique<SquareList>(0.1f);
  auto b = std::make_unique<SquareList>(0.2f);
  auto c = std::make_unique<SquareList>(0.3f);
  EXPECT_EQ(registry.GetSize(), base + 3);
  CDisplayListRegistry::RebuildAll();  // no context: nothing is built
  EXPECT_EQ(a->builds, 0);
  a.reset();  // destroyed while no window exists
  EXPECT_EQ(registry.GetSize(), base + 2);
  EXPECT_EQ(registry.GetMember(c->GetIndex()), c.get());
  EXPECT_EQ(registry.GetMember(b->GetIndex()), b.get());
  CDisplayListRegistry::DeleteAll();
  c.reset();
  b.reset();
  EXPECT_EQ(registry.GetSize(), base);
}

}  // namespace
