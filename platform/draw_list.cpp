#include "platform/draw_list.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

bool CDrawList::Add(CDrawable* drawable) {
  if (drawable != nullptr) items_.push_back(drawable);
  return true;
}

void CDrawList::Sort() {
  // A depth that is not a number sorts last: compared as a plain float it would be "equal" to every
  // other depth, which is no ordering the sort can work with.
  std::sort(items_.begin(), items_.end(), [](const CDrawable* a, const CDrawable* b) {
    const float da = a->GetDepth(), db = b->GetDepth();
    if (std::isnan(da) || std::isnan(db)) return !std::isnan(da) && std::isnan(db);
    return da < db;
  });
}

void CDrawList::DrawAll() {
  glEnable(GL_TEXTURE_2D);
  for (CDrawable* item : items_) item->Draw();
}
