#pragma once
// Where world points show through a view's combined matrix (projection x modelview, column-major as GL
// keeps it), in pixels from the screen's top-left corner: what a test compares with the pixels it reads.
#include <algorithm>
#include <array>

#include "platform/vector3d.h"

inline void ScreenPointOf(const float m[16], const CVector3D& p, int width, int height, double& sx, double& sy) {
  double clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = m[r] * p.x + m[r + 4] * p.y + m[r + 8] * p.z + m[r + 12];
  sx = (clip[0] / clip[3] + 1) * 0.5 * width;
  sy = (1 - clip[1] / clip[3]) * 0.5 * height;
}

// The screen box (left, top, right, bottom) of the eight corners of the world box lo..hi.
inline std::array<double, 4> ScreenBoxOf(const float m[16], const CVector3D& lo, const CVector3D& hi, int width,
                                         int height) {
  std::array<double, 4> box = {1e9, 1e9, -1e9, -1e9};
  for (int corner = 0; corner < 8; ++corner) {
    double sx = 0, sy = 0;
    ScreenPointOf(m, CVector3D((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z),
                  width, height, sx, sy);
    box = {std::min(box[0], sx), std::min(box[1], sy), std::max(box[2], sx), std::max(box[3], sy)};
  }
  return box;
}
