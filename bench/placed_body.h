#pragma once
// A model body standing at a place, as the benchmarks' fields of demo rocks hold them: the caller links
// the model to its description and enters the body in a world's registry.
#include "characters/model_body.h"
#include "tests/render/placed_model.h"

class CPlacedBody : public CModelBody {
 public:
  explicit CPlacedBody(const CVector3D& at) : model(at) {}
  CModel* GetBodyModel() override { return &model; }
  CRenderable* GetRenderable() override { return &model; }
  CPlacedModel model;
};
