#pragma once
// Rendering into textures without off-screen targets: draw into a corner of the frame buffer and copy the
// pixels into a texture. The one CScreenFX of the program copies a frame-buffer rectangle into a texture
// rectangle (scaling it on the way when the sizes differ) and opens and closes render-to-texture passes.
// Both save the frame-buffer area they paint over into a work texture and draw it back afterwards, so the
// visible frame is left as it was, and both restore the GL state they touch.
//
// Frame-buffer and texture coordinates count from the bottom-left, as the GL copy does. The work textures
// are 512 x 512: a scaled copy or a pass saves and restores at most that much of the screen.
class CTexture;

class CScreenFX {
 public:
  static constexpr int kWorkSize = 512;

  // Each stores its mode and returns the previous one. Callers set every mode they rely on before a use.
  bool SetSourceInPixels(bool on);  // false: the source rectangle is in screen units (0 to 1)
  bool SetDestInTexels(bool on);    // false: the destination rectangle is in texture units (0 to 1)
  bool SetLinearFilter(bool on);    // filtering of scaled copies: linear, else nearest
  bool SetPreserveScreen(bool on);  // save and restore the frame-buffer area a copy or pass paints over
  bool SetDrawTargetFirst(bool on);  // a pass starts by drawing the target's current content

  void CopyScreenToTexture(double x0, double y0, double x1, double y1, CTexture* target, double tx0, double ty0,
                           double tx1, double ty1);

  // Until EndRenderToTexture, drawing lands in the frame-buffer area (0, 0)-(width, height) of the target,
  // one unit per texel with y downwards. A Begin while a pass is open, or without a target, is ignored.
  void BeginRenderToTexture(CTexture* target);
  void EndRenderToTexture();
  bool IsPassOpen() const { return target_ != nullptr; }

  // For a run of passes made without preserving the screen: SaveScreenArea keeps the frame-buffer area
  // (0, 0)-(width, height) (at most the work size) as a pass's start would, and RestoreScreenArea draws it
  // back as a pass's end would, once for the whole run. Nothing is restored without a save; a save while
  // one is kept, or while a pass is open, is ignored.
  void SaveScreenArea(int width, int height);
  void RestoreScreenArea();

  // Closes a pass left open, then releases the work textures (at program exit).
  void Shutdown();

  CTexture* Holder() const { return holder_; }
  CTexture* Copier() const { return copier_; }

 private:
  struct SavedState {
    int viewport[4] = {0, 0, 0, 0};
    float projection[16] = {};
    float modelview[16] = {};
    int matrixMode = 0;
    float colour[4] = {1, 1, 1, 1};
    int blendSrc = 0, blendDst = 0;
    bool blend = false, texture2D = false, lighting = false, colourMaterial = false;
  };

  void EnsureTextures();
  void SaveGLState();
  void RestoreGLState();
  // Texturing on; blending, lighting and colour material off; white.
  static void PlainTexturing();
  // The texture sub-rectangle (a, b)-(c, d) of a texW x texH texture at the screen rectangle x0..x1 by
  // y0..y1, y counted upwards from the bottom of the screen.
  static void DrawTexturedRect(double a, double b, double c, double d, double texW, double texH, double x0,
                               double y0, double x1, double y1);
  // The frame buffer's corner (0, 0)-(w, h) into the holder; and the holder's corner drawn back there, under
  // a pass projection of height passH.
  void KeepCorner(int w, int h);
  void DrawKeptCorner(int w, int h, int passH);

  CTexture* holder_ = nullptr;
  CTexture* copier_ = nullptr;
  bool sourceInPixels_ = true;
  bool destInTexels_ = true;
  bool linearFilter_ = false;
  bool preserveScreen_ = true;
  bool drawTargetFirst_ = true;
  bool texturesMade_ = false;
  CTexture* target_ = nullptr;
  SavedState saved_;
  // The size of the area SaveScreenArea kept (0 x 0: none is kept).
  int keptW_ = 0, keptH_ = 0;
};

// The program's one frame-buffer helper.
CScreenFX& ScreenFX();
