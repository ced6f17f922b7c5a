#pragma once
// Where the collision shapes send their debug outlines. The collision code draws nothing itself: it hands
// line lists to the sink installed here, which the drawing code of the program provides (with GL), and
// which tests replace with a recorder. Without a sink, outlines are not drawn.
#include "gui/color.h"

class CCollisionDebugDraw {
 public:
  virtual ~CCollisionDebugDraw() = default;
  // lineCount separate lines, four floats each (x1, y1, x2, y2) on the ground plane, in the colour given;
  // withAlpha false draws the colour opaque (its alpha is not used).
  virtual void DrawLines(const float* coords, int lineCount, const CColorRGBA& color, bool withAlpha) = 0;
};

// The sink the outlines go to; null (the default) draws nothing. The caller keeps ownership.
void SetCollisionDebugDraw(CCollisionDebugDraw* sink);
CCollisionDebugDraw* GetCollisionDebugDraw();
