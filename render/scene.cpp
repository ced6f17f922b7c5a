// Scene membership, the per-frame update and line of sight; the frame draw is in scene_draw.cpp.
#include "render/scene.h"

#include <algorithm>

#include "render/intersect.h"

namespace {

// The add operation of all three lists: false when the member is already here; a member of another
// scene's list leaves it first.
template <class Member, class List>
bool Join(List& list, Member* member) {
  if (member == nullptr) return false;
  List* old = member->GetOwner();
  if (old == &list) return false;
  if (old != nullptr) old->Remove(member);
  list.Add(member);
  return true;
}

}  // namespace

CScene::~CScene() {
  renderables_.DetachAll();
  billboards_.DetachAll();
  drawables_.DetachAll();
}

bool CScene::AddRenderable(CRenderable* renderable) { return Join(renderables_, renderable); }
bool CScene::AddBillboard(CBillboard* billboard) { return Join(billboards_, billboard); }
bool CScene::AddDrawable(CSceneDrawable* drawable) { return Join(drawables_, drawable); }

bool CScene::Unregister(CRenderable* renderable) { return renderables_.Remove(renderable); }
bool CScene::UnregisterBillboard(CBillboard* billboard) { return billboards_.Remove(billboard); }
bool CScene::UnregisterDrawable(CSceneDrawable* drawable) { return drawables_.Remove(drawable); }

void CScene::Update(float dt) {
  lightManager_.Update(dt);
  for (int i = 0; i < renderables_.GetSize(); ++i) {
    CRenderable* r = renderables_.GetMember(i);
    if (r->renderCountdown >= 0) --r->renderCountdown;
  }
}

bool CScene::LineOfSight(CVector3D a, CVector3D b, const std::vector<CRenderable*>& ignore) {
  for (int i = 0; i < renderables_.GetSize(); ++i) {
    CRenderable* r = renderables_.GetMember(i);
    if (!r->castsShadows || std::find(ignore.begin(), ignore.end(), r) != ignore.end()) continue;
    const float* inverse = r->GetInverseMatrix();
    const CVector3D localA = TransformPoint(inverse, a);
    const CVector3D localB = TransformPoint(inverse, b);
    r->RefreshLocalBox();
    if (SegmentHitsBox(localA, localB, r->localMin, r->localMax) && r->IntersectsSegment(localA, localB)) return false;
  }
  return true;
}
