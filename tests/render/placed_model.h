#pragma once
// A model standing somewhere in the world, as characters and level objects place theirs: its world matrix
// is a translation.
#include "render/model/model.h"

class CPlacedModel : public CModel {
 public:
  explicit CPlacedModel(const CVector3D& at = {}) : at_(at) {}
  void MoveTo(const CVector3D& at) {
    at_ = at;
    MarkMoved();
  }
  const float* CalcMatrix(float scratch[16]) override {
    for (int i = 0; i < 16; ++i) scratch[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    scratch[12] = at_.x;
    scratch[13] = at_.y;
    scratch[14] = at_.z;
    return scratch;
  }

 private:
  CVector3D at_;
};
