#pragma once
// The two kinds drawn over the finished frame without reading it back, each with parameters that the
// text given to screenFX_make sets:
//   "boss pic": tex (file under path_texture), scale (1), fade (0: the picture's alpha follows the
//               effect's fade when set), move (0: slides in from below up to fade 0.5 and out to the right
//               after, when set; otherwise it sits at the top left corner)
//   "wash":     color (packed colorRGB, black), variance (0: top left lighter and bottom right darker by
//               it), additive (0)
// Both draw with the blending they find (the scene leaves it on with source alpha).
#include <cstdint>
#include <string>

#include "runtime/screen_effects/screen_effect.h"

class CBossPicEffect : public CScreenEffect {
 public:
  void Draw(float fade) override;
  void ReadParameters(CJasContext& context) override;

  std::string pictureName;
  CTexture* picture = nullptr;  // shared through the texture manager, never released here
  float scale = 1;
  std::int32_t fadeAlpha = 0;
  std::int32_t move = 0;
};

class CWashEffect : public CScreenEffect {
 public:
  void Draw(float fade) override;
  void ReadParameters(CJasContext& context) override;

  std::int32_t colour = 0;
  float variance = 0;
  std::int32_t additive = 0;
};
