#pragma once
// Draws the collision shapes' debug outlines with GL lines: texturing off, the colour (with or without its
// alpha), GL_LINES, texturing on again. Install it with SetCollisionDebugDraw where outlines are wanted.
#include "collision/debug_draw.h"

class CGLCollisionOutlines : public CCollisionDebugDraw {
 public:
  void DrawLines(const float* coords, int lineCount, const CColorRGBA& color, bool withAlpha) override;
};

// The program's one instance.
CGLCollisionOutlines& GLCollisionOutlines();
