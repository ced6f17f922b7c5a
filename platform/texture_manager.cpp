/*
 * Keeps textures in one list and returns the same record when an exact name is asked for again.
 * Lookups walk the list with its own cursor, which insertion, removal and re-creation also move. A
 * stack of detail levels sets the reduction a new record gets, and the free functions at the end
 * pass their work to the single manager.
 */
#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "platform/sys/gl_window.h"
#include "platform/texture.h"

CTextureManager::CTextureManager() = default;

CTextureManager::~CTextureManager() {
  textures_.CursorToHead();
  for (CTexture* t = textures_.CurrentItem(); t; t = textures_.CurrentItem()) {
    delete t;
    textures_.Advance();
  }
  textures_.Clear();
}

CTextureManager& CTextureManager::Instance() {
  static CTextureManager manager;
  return manager;
}

CTexture* CTextureManager::FindTexture(const std::string& name) {
  // A lookup that finds nothing leaves the cursor at rest, so a new record goes to the front.
  textures_.CursorToHead();
  for (CTexture* t = textures_.CurrentItem(); t; t = textures_.CurrentItem()) {
    if (name == t->GetName()) return t;
    textures_.Advance();
  }
  return nullptr;
}

CTexture* CTextureManager::GetTexture(const std::string& fileName) {
  if (CTexture* found = FindTexture(fileName)) return found;
  auto* texture = new CTexture;
  // Set before loading, because the upload sizes the image by it: at level 2 a 256x128 file
  // becomes 128x64.
  texture->SetDetail(Detail());
  if (!texture->LoadFromFile(fileName)) {
    // A failed load leaves no record, so the next request for this name tries the file again.
    delete texture;
    return nullptr;
  }
  textures_.ClearCursor();
  textures_.InsertItemAfterCursor(texture);
  return texture;
}

CTexture* CTextureManager::CreateNamedTexture(const std::string& name, int width, int height) {
  // An existing record is returned as it is, even if its size differs from the one asked for.
  if (CTexture* found = FindTexture(name)) return found;
  auto* texture = new CTexture;
  texture->SetDetail(Detail());
  texture->CreateBlank(name, width, height);
  textures_.ClearCursor();
  textures_.InsertItemAfterCursor(texture);
  return texture;
}

CTexture* CTextureManager::CreateAnonymousTexture(int width, int height) {
  std::string name = "__an_tex$" + std::to_string(anonymousCounter_);
  // Never counts back, so releasing an anonymous texture does not free its number for reuse.
  ++anonymousCounter_;
  return CreateNamedTexture(name, width, height);
}

void CTextureManager::ReleaseTexture(const std::string& name) {
  // The lookup also leaves the cursor on the match, which is the entry RemoveCurrent takes out.
  CTexture* texture = FindTexture(name);
  if (!texture) return;
  delete textures_.RemoveCurrent();
  delete texture;
}

void CTextureManager::RecreateAllTextures() {
  textures_.CursorToHead();
  for (CTexture* t = textures_.CurrentItem(); t; t = textures_.CurrentItem()) {
    // A file that fails to load now leaves its record listed with GL name 0, so pointers held
    // elsewhere stay valid.
    t->Recreate();
    textures_.Advance();
  }
}

void CTextureManager::Push(int level) { detail_.push_back(std::clamp(level, 1, 3)); }

void CTextureManager::Pop() {
  // The bottom level stays, because Detail() reads the last element and needs one to exist.
  if (detail_.size() > 1) detail_.pop_back();
}

void CTextureManager::RecreateAll() { Instance().RecreateAllTextures(); }
void CTextureManager::PushDetail(int level) { Instance().Push(level); }
void CTextureManager::PopDetail() { Instance().Pop(); }
int CTextureManager::CurrentDetail() { return Instance().Detail(); }

CTexture* GetTexture(const char* fileName) {
  return fileName ? CTextureManager::Instance().GetTexture(fileName) : nullptr;
}

CTexture* CreateNamedTexture(const char* name, int width, int height) {
  return name ? CTextureManager::Instance().CreateNamedTexture(name, width, height) : nullptr;
}

CTexture* CreateAnonymousTexture(int width, int height) {
  return CTextureManager::Instance().CreateAnonymousTexture(width, height);
}

void ReleaseTexture(const char* name) {
  if (name) CTextureManager::Instance().ReleaseTexture(name);
}

void BindTexture(CTexture* texture) {
  if (!glwin::GlContextExists()) return;
  glBindTexture(GL_TEXTURE_2D, texture ? texture->GetGLName() : 0);
}
