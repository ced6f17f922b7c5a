/*
 * Ray-tests a body's model and squashes it frame by frame. Around each animation step
 * savedVertices trades places with the model's vertices: RestoreVertices gives the model its
 * undeformed set and keeps the shown one, and Deform saves the new undeformed set before it pushes
 * the shape toward a ball and flattens it. The two must run in that order, as AnimateDeformed
 * does.
 */
#include "characters/model_body.h"

#include <algorithm>
#include <cmath>

#include "render/intersect.h"
#include "render/model/model.h"
#include "render/renderable.h"

float CModelBody::RayHit(const CVector3D& origin, const CVector3D& direction) {
  CRenderable* renderable = GetRenderable();
  CModel* model = GetBodyModel();
  if (renderable == nullptr || model == nullptr) return -1.0f;
  // The box test sees only this stretch, so a body whose box lies wholly beyond t = 10000 counts
  // as missed.
  const CVector3D end = origin + direction * 10000.0f;
  if (!SegmentHitsBox(origin, end, renderable->GetWorldMin(), renderable->GetWorldMax())) return -1.0f;
  const float* inverse = renderable->GetInverseMatrix();
  const CVector3D localOrigin = TransformPoint(inverse, origin);
  const CVector3D localEnd = TransformPoint(inverse, end);
  // The image of the direction, so that t measures the same ray in both spaces.
  return model->RayHitDistance(localOrigin, (localEnd - localOrigin) / 10000.0f);
}

namespace {

void MarkPoseChanged(CModel& model) {
  model.MarkReshaped();
  model.renderCountdown = 2;
}

}  // namespace

void CModelBody::RestoreVertices(float) {
  if (squash <= 0) return;
  CModel* model = GetBodyModel();
  if (model == nullptr) return;
  CVertexList undeformed = std::move(savedVertices);
  savedVertices = model->GetVertices();
  // A model whose frame changed size keeps what it has.
  if (undeformed.Size() == model->GetVertices().Size()) {
    model->SetVertices(undeformed);
    MarkPoseChanged(*model);
  }
}

void CModelBody::AnimateDeformed(CModel& model, float dt) {
  RestoreVertices(dt);
  model.Update(dt);
  Deform(dt);
}

void CModelBody::Deform(float) {
  if (squash <= 0) return;
  CModel* model = GetBodyModel();
  if (model == nullptr) return;
  CVertexList shown = std::move(savedVertices);
  savedVertices = model->GetVertices();
  // A shown set with another vertex count cannot be blended with the new one, so the undeformed
  // set takes its place.
  if (shown.Size() != savedVertices.Size()) shown = savedVertices;

  CVertexList target = savedVertices;
  std::vector<CVector3D>& p = target.positions;
  model->RefreshLocalBox();
  const CVector3D centre = (model->localMin + model->localMax) * 0.5f;
  float radius = 0;
  for (const CVector3D& v : p) radius = std::max(radius, (v - centre).Length());
  radius *= 1.05f;
  for (CVector3D& v : p) {
    const float length = (v - centre).Length();
    // With radius 1.05, length 0.5 and squash 1 a vertex moves out to 0.775. The guard avoids
    // dividing by a zero length.
    if (length >= 0.0001f) v = centre + (v - centre) / length * (length + (radius - length) * 0.5f * squash);
    // At squash 1 every vertex lands on z = 0.45; at 0.5 a z of 1 becomes 0.725.
    v.z = (1.0f - squash) * v.z + squash * 0.45f;
  }
  if (target.Size() == model->GetVertices().Size()) model->SetVertices(CVertexList(shown, target, squash));
  MarkPoseChanged(*model);
  model->GetWorldMin();
}
