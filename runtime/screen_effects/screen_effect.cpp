/*
 * Holds the two textures an effect works with and makes effects by kind name from a shared list of
 * makers.
 */
#include "runtime/screen_effects/screen_effect.h"

#include <algorithm>

#include "platform/texture.h"

CScreenEffect::~CScreenEffect() { ReleaseTextures(); }

void CScreenEffect::CreateTextures(int size) {
  ReleaseTextures();
  size = std::min(size, 512);
  first = CreateAnonymousTexture(size, size);
  second = CreateAnonymousTexture(size, size);
}

// Nulling each pointer lets a later call, such as the destructor's, find nothing left to release.
void CScreenEffect::ReleaseTextures() {
  for (CTexture** texture : {&first, &second}) {
    if (*texture != nullptr) ReleaseTexture((*texture)->GetName());
    *texture = nullptr;
  }
}

std::vector<const CScreenEffectMaker*>& GetScreenEffectMakers() {
  // Built on first use, so makers registered during static initialisation find it ready.
  static std::vector<const CScreenEffectMaker*> makers;
  return makers;
}

CScreenEffect* CreateScreenEffect(const std::string& kind) {
  for (const CScreenEffectMaker* maker : GetScreenEffectMakers())
    if (maker->name == kind) return maker->Create();
  return nullptr;
}
