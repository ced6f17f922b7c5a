#pragma once
// Steps the frame-buffer effects share: the helper's copy mode, full-screen copies, making a texture's
// alpha opaque, and the textured quads over the screen and inside a render pass.
class CTexture;

namespace screen_fx_steps {

// Source in pixels, destination in texels, draw target first, linear filter off; preserve as asked.
void CopyMode(bool preserveScreen);
// The whole screen, scaled into the whole texture.
void FullCopy(CTexture* target);
// A render pass that sets the texture's alpha to 1 and leaves its colours alone.
void OpaqueAlpha(CTexture* target);
// Inside a render pass into `target`: the same over the pass's whole area.
void OpaqueAlphaQuad(const CTexture* target);
// The frame, made opaque, into the texture; the screen is not preserved (the effect covers it anyway).
void GrabOpaqueFrame(CTexture* target);
// Opens a render pass into `target` that draws `source` textured and blended by source alpha, added to
// what is there or mixed over it.
void BeginTexturedPass(CTexture* target, CTexture* source, bool additive);
// x and y over 0..1 across the screen, y downwards, identity modelview.
void UnitProjection();
// The texture over the whole screen, in the unit projection.
void ScreenQuad();
// The bound texture over a render pass's whole area, its coordinates inset by s on every side.
void InsetQuad(const CTexture* target, float s);
// Wrap both coordinates of the bound texture with GL_CLAMP.
void ClampBound();

}  // namespace screen_fx_steps
