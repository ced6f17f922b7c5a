// Textures in a live context: what reaches GL matches the file, and everything comes back after the window
// (and with it the context) is made again.
#include <GL/gl.h>

#include <filesystem>

#include "platform/message_box.h"
#include "platform/texture.h"
#include "tests/platform/gl_test_window.h"
#include "tests/platform/texture_fixtures.h"

namespace {

using texfix::Rgba;

class TextureGlTest : public GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    msgbox::ClearRecorded();
  }

  // The texture's level 0 as RGBA rows from the bottom.
  static std::vector<Rgba> ReadBack(CTexture* texture) {
    BindTexture(texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<Rgba> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }

  static void ExpectPixels(const std::vector<Rgba>& got, const std::vector<Rgba>& want, bool alpha) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].r, want[i].r, 1);
      EXPECT_NEAR(got[i].g, want[i].g, 1);
      EXPECT_NEAR(got[i].b, want[i].b, 1);
      EXPECT_NEAR(got[i].a, alpha ? want[i].a : 255, 1);
    }
  }

  // Draws the texture over the whole 64 x 64 window, one texel per pixel, and reads the frame.
  static std::vector<unsigned char> DrawFullWindow(CTexture* texture) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    BindTexture(texture);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(kWidth, 0);
    glTexCoord2f(1, 1);
    glVertex2f(kWidth, kHeight);
    glTexCoord2f(0, 1);
    glVertex2f(0, kHeight);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glFinish();
    return Frame();
  }

  static void ExpectFrameShows(const std::vector<unsigned char>& frame, const std::vector<Rgba>& want) {
    ASSERT_EQ(frame.size(), want.size() * 4);
    int off = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      const unsigned char* p = &frame[i * 4];
      if (std::abs(p[0] - want[i].r) > 1 || std::abs(p[1] - want[i].g) > 1 || std::abs(p[2] - want[i].b) > 1) ++off;
    }
    EXPECT_EQ(off, 0);
  }

  texfix::TempFolder dir;
  CTextureManager manager;
};

TEST_F(TextureGlTest, RunLengthTgaReachesGlAsStored) {
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    const auto pixels = texfix::Pattern(37, 9);  // odd width: rows are not 4-byte aligned
    std::string path = dir.Write("rle" + std::to_string(bits) + ".tga", texfix::Tga10(37, 9, bits, pixels));
    CTexture* t = manager.GetTexture(path);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->GetGLName(), 0u);
    EXPECT_EQ(t->GetGLFormat(), bits == 32 ? GL_RGBA : GL_RGB);
    ExpectPixels(ReadBack(t), pixels, bits == 32);
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(TextureGlTest, UncompressedTgaSwapsBlueAndRed) {
  // Stored as blue 10, green 20, red 30.
  std::string path = dir.Write("one.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 10, 20, 30});
  CTexture* t = manager.GetTexture(path);
  ASSERT_NE(t, nullptr);
  ExpectPixels(ReadBack(t), {{30, 20, 10, 255}}, false);
}

TEST_F(TextureGlTest, PacketKindsFillTheirCounts) {
  // 0x83 repeats one pixel 4 times; 0x02 is followed by 3 pixels.
  texfix::Bytes file = texfix::TgaHeader(10, 7, 1, 24);
  file.insert(file.end(), {0x83, 1, 2, 3, 0x02, 10, 11, 12, 20, 21, 22, 30, 31, 32});
  CTexture* t = manager.GetTexture(dir.Write("packets.tga", file));
  ASSERT_NE(t, nullptr);
  ExpectPixels(ReadBack(t),
               {{3, 2, 1, 255}, {3, 2, 1, 255}, {3, 2, 1, 255}, {3, 2, 1, 255}, {12, 11, 10, 255},
                {22, 21, 20, 255}, {32, 31, 30, 255}},
               false);
}

TEST_F(TextureGlTest, TopLeftTgaGivesTheTextureOfItsBottomLeftTwin) {
  // The same picture stored top row first (descriptor bit 0x20) and bottom row first; the descriptor's
  // alpha-bit count changes nothing. An odd height keeps a middle row in place.
  constexpr int kW = 3, kH = 5;
  const auto pixels = texfix::Pattern(kW, kH);  // rows from the bottom
  std::vector<Rgba> topFirst;
  for (int y = kH - 1; y >= 0; --y)
    topFirst.insert(topFirst.end(), pixels.begin() + y * kW, pixels.begin() + (y + 1) * kW);
  constexpr size_t kDescriptor = 17;
  struct Case {
    int type;
    int bits;
    std::uint8_t alphaBits;
  };
  for (const Case& c : {Case{2, 24, 0}, Case{2, 32, 8}, Case{10, 24, 0}, Case{10, 32, 8}}) {
    SCOPED_TRACE(c.type * 100 + c.bits);
    auto encode = [&](const std::vector<Rgba>& rows) {
      return c.type == 2 ? texfix::Tga2(kW, kH, c.bits, rows) : texfix::Tga10(kW, kH, c.bits, rows);
    };
    texfix::Bytes bottomLeft = encode(pixels);
    bottomLeft[kDescriptor] = c.alphaBits;
    texfix::Bytes topLeft = encode(topFirst);
    topLeft[kDescriptor] = c.alphaBits | 0x20;
    const std::string name = std::to_string(c.type) + "_" + std::to_string(c.bits);
    CTexture* twin = manager.GetTexture(dir.Write("bl" + name + ".tga", bottomLeft));
    CTexture* flipped = manager.GetTexture(dir.Write("tl" + name + ".tga", topLeft));
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(flipped, nullptr);
    ExpectPixels(ReadBack(twin), pixels, c.bits == 32);
    ExpectPixels(ReadBack(flipped), pixels, c.bits == 32);
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(TextureGlTest, BitmapReachesGlBottomRowFirst) {
  const auto pixels = texfix::Pattern(5, 3);
  CTexture* t = manager.GetTexture(dir.Write("five.bmp", texfix::Bmp24(5, 3, pixels)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetGLFormat(), GL_RGB);
  EXPECT_EQ(t->GetBitsPerPixel(), 0);
  ExpectPixels(ReadBack(t), pixels, false);
}

TEST_F(TextureGlTest, ReducedTexturesAreScaled) {
  manager.Push(2);
  CTexture* t = manager.GetTexture(dir.Write("big.tga", texfix::Tga2(64, 32, 32, texfix::Pattern(64, 32))));
  manager.Pop();
  ASSERT_NE(t, nullptr);
  BindTexture(t);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  // The left half of the pattern is one colour per row: scaling keeps it.
  auto got = ReadBack(t);
  EXPECT_NEAR(got[0].r, 200, 1);
  EXPECT_NEAR(got[0].b, 40, 1);
}

TEST_F(TextureGlTest, BindingNullUnbinds) {
  CTexture* blank = manager.CreateNamedTexture("target", 16, 16);
  BindTexture(blank);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), blank->GetGLName());
  BindTexture(nullptr);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  auto black = ReadBack(blank);
  ASSERT_EQ(black.size(), 256u);
  EXPECT_EQ(black[100].r + black[100].g + black[100].b + black[100].a, 0);
}

TEST_F(TextureGlTest, EverythingComesBackAfterTheContextIsMadeAgain) {
  const auto pixels = texfix::Pattern(kWidth, kHeight);
  const std::string kept = dir.Write("kept.tga", texfix::Tga10(kWidth, kHeight, 32, pixels));
  const std::string lost = dir.Write("lost.tga", texfix::Tga2(4, 4, 24, texfix::Pattern(4, 4)));
  CTexture* picture = manager.GetTexture(kept);
  CTexture* doomed = manager.GetTexture(lost);
  CTexture* blank = manager.CreateNamedTexture("copy", 32, 32);
  ASSERT_TRUE(picture && doomed && blank);
  ExpectFrameShows(DrawFullWindow(picture), pixels);
  // Draw into the blank texture, so its re-creation can be seen to clear it.
  BindTexture(blank);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 32, 32);

  glwin::Destroy();
  EXPECT_EQ(picture->GetGLName(), 0u);
  BindTexture(picture);  // no context: nothing happens
  std::filesystem::remove(lost);
  glwin::CreateRequest request;
  request.width = kWidth;
  request.height = kHeight;
  ASSERT_TRUE(glwin::Create(request));
  glViewport(0, 0, kWidth, kHeight);

  manager.RecreateAllTextures();
  EXPECT_NE(picture->GetGLName(), 0u);
  ExpectFrameShows(DrawFullWindow(picture), pixels);
  // The blank one is black again; the one whose file went away failed with its box and has no GL name.
  auto black = ReadBack(blank);
  EXPECT_EQ(black[5].r + black[5].g + black[5].b + black[5].a, 0);
  EXPECT_EQ(doomed->GetGLName(), 0u);
  EXPECT_EQ(manager.FindTexture(lost), doomed);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text, "Could not open texture file " + lost);
}

// Records made after the context came up (as the window's own start-up makes them) are not loaded again.
TEST_F(TextureGlTest, RecordsAlreadyInTheContextAreNotMadeAgain) {
  const auto pixels = texfix::Pattern(8, 8);
  const std::string path = dir.Write("fresh.tga", texfix::Tga2(8, 8, 32, pixels));
  CTexture* picture = manager.GetTexture(path);
  CTexture* blank = manager.CreateNamedTexture("drawn", 8, 8);
  ASSERT_TRUE(picture && blank);
  const unsigned pictureName = picture->GetGLName();
  const unsigned blankName = blank->GetGLName();
  const std::vector<Rgba> copied = ReadBack(picture);
  BindTexture(blank);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, copied.data());
  std::filesystem::remove(path);

  manager.RecreateAllTextures();
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_EQ(picture->GetGLName(), pictureName);
  EXPECT_EQ(blank->GetGLName(), blankName);
  ExpectPixels(ReadBack(picture), pixels, true);
  ExpectPixels(ReadBack(blank), pixels, true);
}

TEST_F(TextureGlTest, RecordsMadeWithoutAContextAreUploadedOnReCreation) {
  glwin::Destroy();
  const auto pixels = texfix::Pattern(8, 8);
  CTexture* t = manager.GetTexture(dir.Write("early.tga", texfix::Tga2(8, 8, 32, pixels)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetGLName(), 0u);
  ASSERT_TRUE(glwin::Create({}));
  CTextureManager::RecreateAll();  // the program's manager: nothing of ours in it
  EXPECT_EQ(t->GetGLName(), 0u);
  manager.RecreateAllTextures();
  EXPECT_NE(t->GetGLName(), 0u);
  ExpectPixels(ReadBack(t), pixels, true);
  // Releasing it deletes its GL object.
  GLuint name = t->GetGLName();
  manager.ReleaseTexture(t->GetName());
  EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
