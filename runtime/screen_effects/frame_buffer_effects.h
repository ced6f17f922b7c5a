#pragma once
// The four kinds that rework the finished frame: each copies the frame buffer into its first texture
// through the frame-buffer helper, renders into its textures and draws the result over the screen.
// Blur, heat and woozy keep their second texture from frame to frame (trails); break keeps its last
// broken picture in the first. At fade 0 or below they draw nothing (heat re-arms its capture).
#include <cstdint>

#include "gui/color.h"
#include "runtime/screen_effects/screen_effect.h"

class CBlurEffect : public CScreenEffect {
 public:
  CBlurEffect();
  void Draw(float fade) override;
};

class CBreakEffect : public CScreenEffect {
 public:
  CBreakEffect();
  void Draw(float fade) override;
};

class CHeatEffect : public CScreenEffect {
 public:
  CHeatEffect();
  void Draw(float fade) override;
  // Starts the glow texture from the current screen.
  void CaptureScreen();

  bool capturePending = true;
};

// One wobbling corner of the woozy warp: moves from (x0, y0) to (x1, y1) over `duration` seconds while its
// colour goes from colour0 to colour1.
struct CWoozyWobbler {
  CColorRGBA colour0{1, 1, 1, 1};
  CColorRGBA colour1{1, 1, 1, 1};
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  float time = 0;
  float duration = 0.5f;

  float U() const { return time / duration; }
  float X() const { return x0 + (x1 - x0) * U(); }
  float Y() const { return y0 + (y1 - y0) * U(); }
  CColorRGBA Colour() const;
};

class CWoozyEffect : public CScreenEffect {
 public:
  CWoozyEffect();
  void Draw(float fade) override;
  // The corners drift to new random targets every 0.35 to 0.65 s, also while the effect is invisible.
  void Update(float dt) override;

  CWoozyWobbler wobblers[4];
};

// The random integers of break and woozy: a generator of their own, so that drawing an effect never shifts
// the numbers scripts and the world draw from the game's generator.
int EffectRandom();
