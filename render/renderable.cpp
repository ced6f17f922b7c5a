/*
 * Computes a renderable's matrices and boxes on demand and keeps them until a flag marks them
 * stale. The world box is built from the local box and the world matrix, and the inverse from the
 * world matrix, so each refreshes what it depends on first. The drawing wrappers put the world
 * matrix on the GL stack around the virtual draw calls.
 */
#include "render/renderable.h"

#include <GL/gl.h>

#include <algorithm>

#include "render/scene.h"

void CRenderable::RefreshMatrix() {
  if (!matrixDirty) return;
  float scratch[16];
  // The result may point at scratch or at the object's own matrix; copying through the pointer
  // serves both.
  const float* m = CalcMatrix(scratch);
  std::copy(m, m + 16, worldMatrix);
  matrixDirty = false;
}

void CRenderable::DrawInWorld(CDrawParams& params) {
  glPushMatrix();
  glMultMatrixf(GetMatrix());
  Draw(params);
  glPopMatrix();
}

void CRenderable::DrawStrokesInWorld(const CVector3D& worldEye) {
  const CVector3D eye = TransformPoint(GetInverseMatrix(), worldEye);
  glPushMatrix();
  glMultMatrixf(GetMatrix());
  DrawStrokes(eye);
  glPopMatrix();
}

void CRenderable::RefreshLocalBox() {
  if (!localBoxDirty) return;
  GetLocalBounds(localMin, localMax);
  localBoxDirty = false;
}

void CRenderable::UpdateWorldBox() {
  RefreshLocalBox();
  const CVector3D& m = localMin;
  const CVector3D& M = localMax;
  // A rotation can make any corner the extreme one, so all eight are transformed: a square of
  // half-width 1 turned by 45 degrees reaches 1.41.
  const CVector3D corners[8] = {{m.x, m.y, m.z}, {M.x, m.y, m.z}, {m.x, M.y, m.z}, {m.x, m.y, M.z},
                                {m.x, M.y, M.z}, {M.x, m.y, M.z}, {M.x, M.y, m.z}, {M.x, M.y, M.z}};
  RefreshMatrix();
  worldMin = worldMax = TransformPoint(worldMatrix, corners[0]);
  for (int i = 1; i < 8; ++i) {
    const CVector3D p = TransformPoint(worldMatrix, corners[i]);
    worldMin.Set(std::min(worldMin.x, p.x), std::min(worldMin.y, p.y), std::min(worldMin.z, p.z));
    worldMax.Set(std::max(worldMax.x, p.x), std::max(worldMax.y, p.y), std::max(worldMax.z, p.z));
  }
}

void CRenderable::RefreshWorldBox() {
  if (!worldBoxDirty) return;
  UpdateWorldBox();
  worldBoxDirty = false;
}

CVector3D& CRenderable::GetWorldMin() {
  RefreshWorldBox();
  return worldMin;
}

CVector3D& CRenderable::GetWorldMax() {
  RefreshWorldBox();
  return worldMax;
}

float* CRenderable::GetMatrix() {
  RefreshMatrix();
  return worldMatrix;
}

float* CRenderable::GetInverseMatrix() {
  // The inverse has its own flag because GetMatrix clears matrixDirty alone; sharing one would
  // leave an old inverse in use after a move.
  if (inverseDirty) {
    RefreshMatrix();
    std::copy(worldMatrix, worldMatrix + 16, inverseMatrix);
    InvertMatrix(inverseMatrix);
    inverseDirty = false;
  }
  return inverseMatrix;
}

CScene* CRenderable::GetScene() const {
  const CSceneRenderables* list = GetOwner();
  return list != nullptr ? list->scene : nullptr;
}

CScene* CSceneDrawable::GetScene() const {
  const CSceneDrawables* list = GetOwner();
  return list != nullptr ? list->scene : nullptr;
}
