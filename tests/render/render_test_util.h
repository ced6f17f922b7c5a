#pragma once
// Small comparisons shared by the renderer's tests.
#include <gtest/gtest.h>

#include "platform/vector3d.h"

namespace rtest {

inline void ExpectVec(const CVector3D& got, const CVector3D& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace rtest
