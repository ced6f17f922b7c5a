#pragma once
// How a shadow volume counts its faces into the stencil buffer. The plain way draws the volume twice with
// face culling, the faces turned one way counting up, then the others counting down. Where the driver has
// separate front and back stencil operations (GL 2.0) both can be counted in one pass; the counts then wrap
// around instead of stopping at 0 and 255, which leaves the same sums, and a sum of 0 still means lit.
//
// The scene switches the one-pass form on around its casters; every volume drawn meanwhile counts that way.

// Whether the current GL context has separate front and back stencil operations.
bool TwoSidedStencilAvailable();
void SetTwoSidedStencil(bool on);
bool TwoSidedStencil();

// Counts the faces of a volume that `draw` sends: depth pass counts where the faces pass the depth test
// (faces wound counter-clockwise up), depth fail where they fail it (faces wound clockwise up). Leaves the
// front face counter-clockwise and face culling on.
template <class Draw>
void CountShadowVolume(bool depthPass, Draw draw);

void BeginShadowCount(bool depthPass, int pass);  // pass 0 and 1 in the plain form, only 0 in one pass
void EndShadowCount();

template <class Draw>
void CountShadowVolume(bool depthPass, Draw draw) {
  BeginShadowCount(depthPass, 0);
  draw();
  if (!TwoSidedStencil()) {
    BeginShadowCount(depthPass, 1);
    draw();
  }
  EndShadowCount();
}
