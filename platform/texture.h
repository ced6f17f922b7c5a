#pragma once
// All textures of the game are records of one texture manager, kept by name. A texture is loaded from an
// image file (TGA of type 2 or 10, or BMP) and named by its path, or is a blank RGBA texture under a name
// of the caller's choosing. Textures are shared by exact name without reference counts and released
// explicitly by name. Every record knows how to make itself again, so the manager re-creates all of them
// after a new GL context is made.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cursor_list.h"

struct DecodedImage;

class CTexture {
 public:
  CTexture() = default;
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;
  ~CTexture();

  // The name, or null for a null texture.
  static const char* GetName(const CTexture* texture) { return texture ? texture->name_.c_str() : nullptr; }
  const char* GetName() const { return name_.c_str(); }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // The GL texture, or 0 when it is missing or belongs to a context that is gone.
  unsigned GetGLName() const;
  int GetGLFormat() const { return glFormat_; }
  int GetBitsPerPixel() const { return bitsPerPixel_; }
  bool IsFromFile() const { return fromFile_; }
  int GetDetail() const { return detail_; }

  // The size after this record's detail reduction: level 2 halves, level 3 quarters, when both sides are
  // above 3.
  void SetSize(int width, int height);

  // Loads the file into a new GL texture; shows the reader's box and returns false on failure.
  bool LoadFromFile(const std::string& fileName);
  // A zero-filled RGBA texture of the (reduced) size.
  void CreateBlank(const std::string& name, int width, int height);
  void UploadBlank();
  // Makes the GL texture again in the live context: from the file, or blank (black) again. A record whose
  // texture already lives in this context is left as it is.
  bool Recreate();

  void SetDetail(int level) { detail_ = level; }

 private:
  bool LoadTga(const std::string& path);
  bool LoadBmp(const std::string& path);
  void Upload(const DecodedImage& image, int glFormat);
  // A new GL name in the current context, bound, with linear filtering.
  void GenerateBoundName();
  // Deletes the GL texture when it lives in the current context; forgets it either way.
  void ReleaseGL();

  std::string name_;
  int bitsPerPixel_ = 0;
  int width_ = 0;
  int height_ = 0;
  unsigned glName_ = 0;
  unsigned glGeneration_ = 0;  // the context the GL name belongs to
  int glFormat_ = 0;
  bool fromFile_ = false;
  int detail_ = 1;
};

class CTextureManager {
 public:
  CTextureManager();
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;
  ~CTextureManager();

  // The one manager of the program.
  static CTextureManager& Instance();

  CTexture* GetTexture(const std::string& fileName);
  CTexture* CreateNamedTexture(const std::string& name, int width, int height);
  CTexture* CreateAnonymousTexture(int width, int height);
  void ReleaseTexture(const std::string& name);
  // The record of that exact name, or null; nothing is loaded.
  CTexture* FindTexture(const std::string& name);
  int TextureCount() const { return textures_.Count(); }

  // For the program's one manager.
  static void RecreateAll();
  static void PushDetail(int level);
  static void PopDetail();
  static int CurrentDetail();

  void RecreateAllTextures();
  void Push(int level);
  void Pop();
  int Detail() const { return detail_.back(); }

 private:
  TCursorList<CTexture> textures_;
  std::vector<int> detail_{1};
  int anonymousCounter_ = 0;
};

// The five calls the rest of the program uses; each works on the program's one manager. Null names give
// null and do nothing.
CTexture* GetTexture(const char* fileName);
CTexture* CreateNamedTexture(const char* name, int width, int height);
CTexture* CreateAnonymousTexture(int width, int height);
void ReleaseTexture(const char* name);
// Binds the texture's GL object to the 2-D target, or object 0 for null.
void BindTexture(CTexture* texture);
// The box of a texture file that could not be opened, for callers that refuse a name before trying it.
void ReportTextureNotOpened(const std::string& fileName);
