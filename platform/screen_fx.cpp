/*
 * Copies rectangles of the frame buffer into textures, scaling them when the sizes differ, and
 * lets a caller draw into a texture by using the bottom-left corner of the screen as the drawing
 * surface. Drawing there overwrites screen pixels, so holder_ can keep that corner to be drawn
 * back, while copier_ carries the source tiles of a scaled copy. BeginRenderToTexture and
 * EndRenderToTexture enclose the caller's drawing, with target_ set in between. The saved GL state
 * is one record, not a stack, so passes do not nest.
 */
#include "platform/screen_fx.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>

#include "platform/camera.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"

namespace {

// Binds a texture with nearest filtering for one draw and puts its own filters back afterwards.
class NearestFiltersWhileBound {
 public:
  explicit NearestFiltersWhileBound(CTexture* texture) : texture_(texture) {
    // Filters belong to the texture object, so it has to be bound before its own values are read
    // and replaced. It stays bound for the draw.
    BindTexture(texture_);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  ~NearestFiltersWhileBound() {
    BindTexture(texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_);
  }
  NearestFiltersWhileBound(const NearestFiltersWhileBound&) = delete;
  NearestFiltersWhileBound& operator=(const NearestFiltersWhileBound&) = delete;

 private:
  CTexture* texture_;
  GLint min_ = GL_LINEAR, mag_ = GL_LINEAR;
};

void SetFilters(GLint filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// The bound texture's (x, y) receives the frame-buffer rectangle at (sx, sy) of w x h.
void CopyFrameToBound(int x, int y, int sx, int sy, int w, int h) {
  if (w <= 0 || h <= 0) return;
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, sx, sy, w, h);
}

// A texel-per-unit projection of w x h with y downwards and an identity modelview.
void PassProjection(int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The bound texture's (0, 0)-(s, t) part over the bottom-left w x h of a pass area of height areaH (the
// pass projection grows downwards; texture rows run from the bottom, as the frame buffer keeps them).
void DrawIntoPassArea(int w, int h, int areaH, float s, float t) {
  // With areaH 256 and h 64 the quad spans y 192 to 256, the lowest 64 rows of the pass, and t = 0
  // lies on y 256, so the picture comes out upright.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(0, areaH);
  glTexCoord2f(s, 0);
  glVertex2i(w, areaH);
  glTexCoord2f(s, t);
  glVertex2i(w, areaH - h);
  glTexCoord2f(0, t);
  glVertex2i(0, areaH - h);
  glEnd();
}

}  // namespace

CScreenFX& ScreenFX() {
  static CScreenFX fx;
  return fx;
}

// Each switch returns its former value, so a caller can set it for one operation and put the old
// value back afterwards.
bool CScreenFX::SetSourceInPixels(bool on) { return std::exchange(sourceInPixels_, on); }
bool CScreenFX::SetDestInTexels(bool on) { return std::exchange(destInTexels_, on); }
bool CScreenFX::SetLinearFilter(bool on) { return std::exchange(linearFilter_, on); }
bool CScreenFX::SetPreserveScreen(bool on) { return std::exchange(preserveScreen_, on); }
bool CScreenFX::SetDrawTargetFirst(bool on) { return std::exchange(drawTargetFirst_, on); }

void CScreenFX::EnsureTextures() {
  if (texturesMade_) return;
  CTextureManager::PushDetail(1);
  holder_ = CreateNamedTexture("CTexFXHolder", kWorkSize, kWorkSize);
  copier_ = CreateNamedTexture("CTexFXCopier", kWorkSize, kWorkSize);
  CTextureManager::PopDetail();
  texturesMade_ = true;
}

void CScreenFX::SaveGLState() {
  // A second save before the restore replaces the first. The texture binding is not part of the
  // record; SaveScreenArea and RestoreScreenArea look after it themselves.
  SavedState& s = saved_;
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
  glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
  glGetFloatv(GL_CURRENT_COLOR, s.colour);
  glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
  glGetIntegerv(GL_BLEND_DST, &s.blendDst);
  s.blend = glIsEnabled(GL_BLEND);
  s.texture2D = glIsEnabled(GL_TEXTURE_2D);
  s.lighting = glIsEnabled(GL_LIGHTING);
  s.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
}

void CScreenFX::RestoreGLState() {
  const SavedState& s = saved_;
  glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(s.projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(s.modelview);
  // The mode comes back after both matrices, because glLoadMatrixf loads into whichever matrix the
  // current mode selects.
  glMatrixMode(static_cast<GLenum>(s.matrixMode));
  glColor4fv(s.colour);
  glBlendFunc(static_cast<GLenum>(s.blendSrc), static_cast<GLenum>(s.blendDst));
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  enable(GL_BLEND, s.blend);
  enable(GL_TEXTURE_2D, s.texture2D);
  enable(GL_LIGHTING, s.lighting);
  enable(GL_COLOR_MATERIAL, s.colourMaterial);
}

void CScreenFX::PlainTexturing() {
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glColor4f(1, 1, 1, 1);
}

void CScreenFX::DrawTexturedRect(double a, double b, double c, double d, double texW, double texH, double x0,
                                 double y0, double x1, double y1) {
  // The 2-D projection grows downwards; these rectangles are counted from the bottom.
  const double h = CCamera3D::GetScreenHeight();
  glBegin(GL_QUADS);
  // Texel positions become fractions of the texture: a right edge c of 64 in a texture 256 wide
  // gives 0.25.
  glTexCoord2d(a / texW, b / texH);
  glVertex2d(x0, h - y0);
  glTexCoord2d(c / texW, b / texH);
  glVertex2d(x1, h - y0);
  glTexCoord2d(c / texW, d / texH);
  glVertex2d(x1, h - y1);
  glTexCoord2d(a / texW, d / texH);
  glVertex2d(x0, h - y1);
  glEnd();
}

void CScreenFX::CopyScreenToTexture(double x0, double y0, double x1, double y1, CTexture* target, double tx0,
                                    double ty0, double tx1, double ty1) {
  EnsureTextures();
  SaveGLState();
  CCamera3D::SetOrtho2D(1, 1);
  glLoadIdentity();
  PlainTexturing();

  if (!sourceInPixels_) {
    // Without the switch the corners are fractions of the screen: 0.25 to 0.75 of a screen 800
    // wide becomes pixels 200 to 600.
    const double w = CCamera3D::GetScreenWidth(), h = CCamera3D::GetScreenHeight();
    x0 *= w;
    x1 *= w;
    y0 *= h;
    y1 *= h;
  }
  if (!destInTexels_) {
    const double w = target ? target->GetWidth() : 0, h = target ? target->GetHeight() : 0;
    tx0 *= w;
    tx1 *= w;
    ty0 *= h;
    ty1 *= h;
  }
  const int sw = static_cast<int>(x1 - x0), sh = static_cast<int>(y1 - y0);
  const int dw = static_cast<int>(tx1 - tx0), dh = static_cast<int>(ty1 - ty0);
  const int sx = static_cast<int>(x0), sy = static_cast<int>(y0);
  const int dx = static_cast<int>(tx0), dy = static_cast<int>(ty0);

  // Equal sizes need no drawing: the pixels go straight into the texture and the screen stays as
  // it was.
  if (sw == dw && sh == dh) {
    BindTexture(target);
    if (target) CopyFrameToBound(dx, dy, sx, sy, dw, dh);
    RestoreGLState();
    return;
  }

  // A scaled copy goes through the screen's bottom-left corner: each tile of the source is drawn there
  // scaled, and the result copied into the target.
  const int savedW = std::min(dw, kWorkSize), savedH = std::min(dh, kWorkSize);
  // The corner is kept before the first tile is drawn over it, and before copier_ is bound, since
  // KeepCorner leaves holder_ bound.
  if (preserveScreen_) KeepCorner(savedW, savedH);
  BindTexture(copier_);
  SetFilters(linearFilter_ ? GL_LINEAR : GL_NEAREST);
  CCamera3D::SetOrtho2D(1, 1);
  const float scaleX = static_cast<float>(dw) / static_cast<float>(sw);
  const float scaleY = static_cast<float>(dh) / static_cast<float>(sh);
  for (int gy = 0; gy < sh; gy += kWorkSize) {
    const int th = std::min(kWorkSize, sh - gy);
    for (int gx = 0; gx < sw; gx += kWorkSize) {
      const int tw = std::min(kWorkSize, sw - gx);
      CopyFrameToBound(0, 0, sx + gx, sy + gy, tw, th);
      // The shared edge of two tiles comes from the same truncated product, so they meet without
      // gap or overlap: at scale 0.3 an edge at source column 512 lands on 153 for both.
      DrawTexturedRect(0, 0, tw, th, kWorkSize, kWorkSize, static_cast<int>(scaleX * gx),
                       static_cast<int>(scaleY * gy), static_cast<int>(scaleX * (gx + tw)),
                       static_cast<int>(scaleY * (gy + th)));
    }
  }
  // The target is filled while the scaled picture is still on the screen; drawing the kept corner
  // back covers it.
  BindTexture(target);
  if (target) CopyFrameToBound(dx, dy, 0, 0, dw, dh);
  if (preserveScreen_) {
    NearestFiltersWhileBound bound(holder_);
    DrawTexturedRect(0, 0, savedW, savedH, kWorkSize, kWorkSize, 0, 0, savedW, savedH);
  }
  RestoreGLState();
}

void CScreenFX::BeginRenderToTexture(CTexture* target) {
  EnsureTextures();
  // A pass without a target would have nothing to close it and leave the saved state unrestored.
  if (target_ != nullptr || target == nullptr) return;
  target_ = target;
  SaveGLState();
  const int w = target->GetWidth(), h = target->GetHeight();
  PassProjection(w, h);
  if (preserveScreen_) KeepCorner(std::min(w, kWorkSize), std::min(h, kWorkSize));
  // Puts the target's present picture on the screen, so the caller's drawing adds to it. The
  // caller then starts from the plain texturing state set here; without the switch its own state
  // stays in force.
  if (drawTargetFirst_) {
    PlainTexturing();
    NearestFiltersWhileBound bound(target);
    DrawIntoPassArea(w, h, h, 1, 1);
  }
}

void CScreenFX::SaveScreenArea(int width, int height) {
  // A positive keptW_ means an area is already kept; a second save would overwrite it in holder_,
  // so it is ignored until RestoreScreenArea has run.
  if (target_ != nullptr || keptW_ > 0 || width <= 0 || height <= 0) return;
  EnsureTextures();
  keptW_ = std::min(width, kWorkSize);
  keptH_ = std::min(height, kWorkSize);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  KeepCorner(keptW_, keptH_);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

void CScreenFX::RestoreScreenArea() {
  if (target_ != nullptr || keptW_ <= 0) return;
  const int w = keptW_, h = keptH_;
  keptW_ = keptH_ = 0;
  SaveGLState();
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  PassProjection(w, h);
  DrawKeptCorner(w, h, h);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  RestoreGLState();
}

void CScreenFX::EndRenderToTexture() {
  if (target_ == nullptr) return;
  const int w = target_->GetWidth(), h = target_->GetHeight();
  BindTexture(target_);
  CopyFrameToBound(0, 0, 0, 0, w, h);
  // The switch is read anew here, so it must stand as it did at BeginRenderToTexture: turned on in
  // between, it would draw whatever holder_ last kept.
  if (preserveScreen_) {
    const int savedW = std::min(w, kWorkSize), savedH = std::min(h, kWorkSize);
    // Set again because the caller may have changed the viewport or the matrices during the pass.
    PassProjection(w, h);
    // Only the saved part comes back; for a target above the holder's size the rest keeps the pass's pixels.
    DrawKeptCorner(savedW, savedH, h);
  }
  target_ = nullptr;
  RestoreGLState();
}

void CScreenFX::KeepCorner(int w, int h) {
  BindTexture(holder_);
  CopyFrameToBound(0, 0, 0, 0, w, h);
}

void CScreenFX::DrawKeptCorner(int w, int h, int passH) {
  PlainTexturing();
  NearestFiltersWhileBound bound(holder_);
  DrawIntoPassArea(w, h, passH, static_cast<float>(w) / kWorkSize, static_cast<float>(h) / kWorkSize);
}

void CScreenFX::Shutdown() {
  // An open pass is ended while holder_ still exists, as its corner may have to be drawn back.
  // Without a context no GL call can be made, so the pass is just forgotten.
  if (glwin::GlContextExists())
    EndRenderToTexture();
  else
    target_ = nullptr;
  if (!texturesMade_) return;
  ReleaseTexture("CTexFXHolder");
  ReleaseTexture("CTexFXCopier");
  holder_ = copier_ = nullptr;
  texturesMade_ = false;
}
