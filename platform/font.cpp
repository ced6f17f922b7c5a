#include "platform/font.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/gl_window.h"
#include "platform/texture.h"

namespace {

constexpr int kGlyphCount = 256;
constexpr int kGlyphsPerSet = 128;
constexpr unsigned char kFirstChar = 32;
constexpr unsigned char kLastChar = 159;
constexpr float kCell = 1.0f / 16.0f;
constexpr float kAdvance = 9.0f;  // units between glyph origins, before the set's scale
constexpr float kGlyphSize = 16.0f;  // units of a glyph's quad, before the set's scale
// The caption set's scale.
constexpr float kCaptionScaleX = 1.5f;
constexpr float kCaptionScaleY = 2.0f;

struct FontState {
  CTexture* texture = nullptr;
  unsigned listBase = 0;
  unsigned generation = 0;
};

constinit FontState g_font;

// Only while a context exists: the lists of a context that is gone are never touched.
bool ListsLive() { return g_font.listBase != 0 && g_font.generation == glwin::ContextGeneration(); }

// One corner of a glyph quad: texture coordinates, then position.
struct GlyphVertex {
  float s, t, x, y;
};

// The string's quads, kept between calls so that printing allocates only when a longer string comes.
std::vector<GlyphVertex>& Quads() {
  static std::vector<GlyphVertex> quads;
  return quads;
}

// The quads the glyph lists draw, laid one advance apart: the same corners in the same order and the same
// coordinates, so the pixels are those of the lists.
void LayOut(int glyphSet, const char* text, std::size_t length, std::vector<GlyphVertex>& quads) {
  quads.resize(length * 4);
  GlyphVertex* out = quads.data();
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes outside the font's range would select glyphs outside the set.
    if (c < kFirstChar || c > kLastChar) c = kFirstChar;
    const int g = glyphSet * kGlyphsPerSet + (c - kFirstChar);
    const float u = static_cast<float>(g % 16) / 16.0f;
    const float v = 1.0f - static_cast<float>(g / 16) / 16.0f;
    const float left = static_cast<float>(i) * kAdvance;
    *out++ = {u, v - kCell, left, 16};
    *out++ = {u + kCell, v - kCell, left + 16, 16};
    *out++ = {u + kCell, v, left + 16, 0};
    *out++ = {u, v, left, 0};
  }
}

// Every quad of the string in one draw, from client-side arrays, in the caller's colour, blending and
// depth state. The caller's own arrays and buffer binding come back afterwards.
void DrawQuads(const std::vector<GlyphVertex>& quads) {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glDisableClientState(GL_FOG_COORD_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(GlyphVertex), &quads[0].s);
  glVertexPointer(2, GL_FLOAT, sizeof(GlyphVertex), &quads[0].x);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size()));
  glPopClientAttrib();
}

void Print(float x, float y, int glyphSet, const char* text, std::size_t length) {
  if (!ListsLive()) return;
  if (glyphSet > 1) glyphSet = 1;
  if (glyphSet < 0) glyphSet = 0;
  std::vector<GlyphVertex>& quads = Quads();
  LayOut(glyphSet, text, length, quads);
  glEnable(GL_TEXTURE_2D);
  BindTexture(g_font.texture);
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(x, y, 0);
  if (glyphSet == 0) glScalef(kCaptionScaleX, kCaptionScaleY, 1.0f);
  if (!quads.empty()) DrawQuads(quads);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(mode));
}

void PrintFormatted(float x, float y, int glyphSet, const char* format, va_list args) {
  char buffer[512];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return;
  std::size_t length = static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
  Print(x, y, glyphSet, buffer, length);
}

}  // namespace

bool LoadFontTexture() {
  // The font is never reduced to a quarter: at that size it cannot be read.
  const bool pushed = CTextureManager::CurrentDetail() == 3;
  if (pushed) CTextureManager::PushDetail(2);
  g_font.texture = GetTexture(kFontTexturePath);
  if (pushed) CTextureManager::PopDetail();
  return true;
}

CTexture* FontTexture() { return g_font.texture; }

void BuildFontLists() {
  if (!glwin::GlContextExists()) return;
  g_font.listBase = glGenLists(kGlyphCount);
  g_font.generation = glwin::ContextGeneration();
  for (int g = 0; g < kGlyphCount; ++g) {
    const float u = static_cast<float>(g % 16) / 16.0f;
    const float v = 1.0f - static_cast<float>(g / 16) / 16.0f;
    glNewList(g_font.listBase + static_cast<unsigned>(g), GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(u, v - kCell);
    glVertex2i(0, 16);
    glTexCoord2f(u + kCell, v - kCell);
    glVertex2i(16, 16);
    glTexCoord2f(u + kCell, v);
    glVertex2i(16, 0);
    glTexCoord2f(u, v);
    glVertex2i(0, 0);
    glEnd();
    glTranslated(kAdvance, 0, 0);
    glEndList();
  }
}

void DeleteFontLists() {
  if (ListsLive()) glDeleteLists(g_font.listBase, kGlyphCount);
  g_font.listBase = 0;
  g_font.generation = 0;
}

unsigned FontListBase() { return ListsLive() ? g_font.listBase : 0; }

void FontTextSize(int glyphSet, unsigned length, float& width, float& height) {
  // Print draws a set below 0 as the caption set.
  const bool caption = glyphSet <= 0;
  width = height = 0.0f;
  if (length == 0) return;
  width = (kAdvance * static_cast<float>(length - 1) + kGlyphSize) * (caption ? kCaptionScaleX : 1.0f);
  height = kGlyphSize * (caption ? kCaptionScaleY : 1.0f);
}

void FontPrint(float x, float y, int glyphSet, const char* text) {
  if (text != nullptr) Print(x, y, glyphSet, text, std::strlen(text));
}

void FontPrintf(float x, float y, int glyphSet, const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  PrintFormatted(x, y, glyphSet, format, args);
  va_end(args);
}

void FontPrintfInt(int x, int y, int glyphSet, const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  PrintFormatted(static_cast<float>(x), static_cast<float>(y), glyphSet, format, args);
  va_end(args);
}
