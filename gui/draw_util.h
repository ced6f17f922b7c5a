#pragma once
// Small drawing pieces that many GUI elements share: the quad lit from its top-left corner that faces,
// tracks, thumbs and cells are drawn as, and clip rectangles given in screen pixels.
#include "gui/color.h"

// c plus (d, d, d, 0), not clamped.
CColorRGBA Tint(const CColorRGBA& c, float d);
// Each component times k, alpha included, not clamped.
CColorRGBA Scaled(const CColorRGBA& c, float k);

// The four vertices of a quad inside a GL_QUADS batch, in the order bottom-left, bottom-right, top-right,
// top-left (y downwards), coloured c, dark, c, light.
void EmitShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c, const CColorRGBA& dark,
                    const CColorRGBA& light);
// The same quad as a batch of its own, texturing off.
void DrawShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c, const CColorRGBA& dark,
                    const CColorRGBA& light);
// Both with the usual shading: dark and light are c less and plus 0.1 (Tint, not clamped).
void EmitShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c);
void DrawShadedQuad(float x0, float y0, float x1, float y1, const CColorRGBA& c);

// One flat GL_QUADS through (x0, y1), (x1, y1), (x1, y0), (x0, y0) in the colour.
void DrawFilledRect(float x0, float y0, float x1, float y1, const CColorRGBA& colour);

// A coordinate made a whole pixel by dropping its fraction. Positions come from owners and from dragging,
// so a value far off the screen stops at a billion pixels either way and a NaN counts 0.
int TruncPixel(double v);

// Pushes a clip rectangle given in screen pixels on the GUI root: left and top are truncated, right and
// bottom go to the nearest whole pixel. Paired with GuiRoot().PopClipRect() by the caller.
void PushScreenClip(float left, float top, float right, float bottom);
