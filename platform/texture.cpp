#include "platform/texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>

#include "platform/image_bmp.h"
#include "platform/image_tga.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/sys/gl_window.h"

namespace {

constexpr char kLoadCaption[] = "Texture Loading Error";

void ShowLoadBox(const std::string& caption, const std::string& text) {
  ShowMessageBox(caption, text, MsgButtons::Ok, MsgIcon::None);
}

// A texture is asked for again wherever it is used (every object of a kind, an effect in every frame): the
// box of a file's fault comes once, and the terminal says first which file it is and what is wrong.
void ShowFileFault(const std::string& fileName, const std::string& caption, const std::string& text,
                   const std::string& fault) {
  ShowBoxOnce("texture\n" + fileName + '\0' + caption + '\0' + text, caption, text,
              "Texture " + ReadableText(fileName) + ": " + fault + ".", MsgIcon::None);
}

// Packs rows tightly both ways while the image goes up, then puts the caller's alignment back.
class TightRows {
 public:
  TightRows() {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack_);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  ~TightRows() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_);
    glPixelStorei(GL_PACK_ALIGNMENT, pack_);
  }

 private:
  GLint unpack_ = 4;
  GLint pack_ = 4;
};

}  // namespace

void ReportTextureNotOpened(const std::string& fileName) {
  ShowLoadBox(kLoadCaption, "Could not open texture file " + fileName);
}

CTexture::~CTexture() { ReleaseGL(); }

unsigned CTexture::GetGLName() const {
  return glName_ != 0 && glGeneration_ == glwin::ContextGeneration() ? glName_ : 0;
}

void CTexture::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  if (width > 3 && height > 3) {
    if (detail_ == 2) {
      width_ = width / 2;
      height_ = height / 2;
    } else if (detail_ == 3) {
      width_ = width / 4;
      height_ = height / 4;
    }
  }
}

void CTexture::ReleaseGL() {
  if (GLuint name = GetGLName()) glDeleteTextures(1, &name);
  glName_ = 0;
  glGeneration_ = 0;
}

bool CTexture::LoadFromFile(const std::string& fileName) {
  name_ = fileName;
  fromFile_ = true;
  // Whatever happens below, the old GL object is gone: a failed load leaves name 0, never a stale one.
  ReleaseGL();
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) {
    ShowLoadBox(kLoadCaption, "Unkown Image File Extension.");
    return false;
  }
  const std::string extension = fileName.substr(dot + 1);
  if (extension == "BMP" || extension == "bmp") return LoadBmp(ResolvePath(fileName));
  if (extension != "TGA" && extension != "tga") {
    ShowLoadBox(kLoadCaption, "Unkown Image File Extension.");
    return false;
  }
  return LoadTga(ResolvePath(fileName));
}

bool CTexture::LoadTga(const std::string& path) {
  std::unique_ptr<FileSource> source = FileSource::Open(path);
  if (!source) {
    ReportTextureNotOpened(name_);
    return false;
  }
  DecodedImage image;
  ImageError error;
  if (!ReadTga(*source, image, error)) {
    ShowFileFault(name_, error.caption, error.text, "reading stopped at " + error.stopped);
    return false;
  }
  bitsPerPixel_ = image.bytesPerPixel * 8;
  Upload(image, image.bytesPerPixel == 4 ? GL_RGBA : GL_RGB);
  return true;
}

// A bitmap the reader cannot take fails without a box of its own; the terminal says once what is wrong.
bool CTexture::LoadBmp(const std::string& path) {
  DecodedImage image;
  std::string fault;
  if (!ReadBmpFile(path, image, &fault)) {
    LogLineOnce("Texture " + ReadableText(name_) + ": " + fault + ".");
    return false;
  }
  bitsPerPixel_ = 0;
  Upload(image, GL_RGB);
  return true;
}

void CTexture::GenerateBoundName() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glName_ = name;
  glGeneration_ = glwin::ContextGeneration();
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CTexture::Upload(const DecodedImage& image, int glFormat) {
  SetSize(image.width, image.height);
  glFormat_ = glFormat;
  // Without a context the record waits for the next RecreateAll to get its GL object.
  if (!glwin::GlContextExists()) return;
  TightRows tight;
  GenerateBoundName();
  const std::uint8_t* data = image.pixels.data();
  std::vector<std::uint8_t> scaled;
  if (width_ != image.width || height_ != image.height) {
    scaled.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                  static_cast<std::size_t>(image.bytesPerPixel));
    gluScaleImage(static_cast<GLenum>(glFormat), image.width, image.height, GL_UNSIGNED_BYTE, image.pixels.data(),
                  width_, height_, GL_UNSIGNED_BYTE, scaled.data());
    data = scaled.data();
  }
  glTexImage2D(GL_TEXTURE_2D, 0, glFormat, width_, height_, 0, static_cast<GLenum>(glFormat), GL_UNSIGNED_BYTE,
               data);
}

void CTexture::CreateBlank(const std::string& name, int width, int height) {
  name_ = name;
  fromFile_ = false;
  bitsPerPixel_ = 0;
  // Sizes come from code (screen sizes, map sizes); keep them inside what GL and memory allow.
  SetSize(std::clamp(width, 1, kMaxImageSide), std::clamp(height, 1, kMaxImageSide));
  UploadBlank();
}

void CTexture::UploadBlank() {
  ReleaseGL();
  glFormat_ = GL_RGBA;
  if (!glwin::GlContextExists()) return;
  std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
  TightRows tight;
  GenerateBoundName();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
}

bool CTexture::Recreate() {
  // A record made since the context came up (the font and the start-up loads of a new window) is already
  // in it: loading its file a second time would only repeat the work.
  if (GetGLName() != 0) return true;
  if (fromFile_) return LoadFromFile(std::string(name_));
  UploadBlank();
  return true;
}
