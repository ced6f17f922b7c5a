/*
 * Sets the face-culling and stencil state around the drawing of one shadow volume.
 * BeginShadowCount picks the one-pass or the plain form from a file-wide flag, which must not
 * change between it and EndShadowCount, as both read it.
 */
#include "render/shadow_stencil.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace {

bool twoSided = false;

}  // namespace

bool TwoSidedStencilAvailable() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0;
  return version != nullptr && std::sscanf(version, "%d", &major) == 1 && major >= 2;
}

void SetTwoSidedStencil(bool on) { twoSided = on; }

bool TwoSidedStencil() { return twoSided; }

void BeginShadowCount(bool depthPass, int pass) {
  if (twoSided) {
    // With culling on, one draw would send only one winding to the stencil buffer, and the other
    // count would be missing.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // Counter-clockwise faces are the front ones here.
    const GLenum ccw = depthPass ? GL_INCR_WRAP : GL_DECR_WRAP;
    const GLenum cw = depthPass ? GL_DECR_WRAP : GL_INCR_WRAP;
    if (depthPass) {
      glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, ccw);
      glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, cw);
    } else {
      glStencilOpSeparate(GL_FRONT, GL_KEEP, ccw, GL_KEEP);
      glStencilOpSeparate(GL_BACK, GL_KEEP, cw, GL_KEEP);
    }
    return;
  }
  // The first pass counts up: counter-clockwise faces for depth pass, clockwise ones for depth fail.
  const bool up = pass == 0;
  // For depth pass, pass 0 gives true == true and counter-clockwise; for depth fail, false == true
  // gives clockwise. Pass 1 swaps both.
  glFrontFace((depthPass == up) ? GL_CCW : GL_CW);
  const GLenum change = up ? GL_INCR : GL_DECR;
  if (depthPass)
    glStencilOp(GL_KEEP, GL_KEEP, change);
  else
    glStencilOp(GL_KEEP, change, GL_KEEP);
}

void EndShadowCount() {
  glFrontFace(GL_CCW);
  if (twoSided) {
    glEnable(GL_CULL_FACE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }
}
