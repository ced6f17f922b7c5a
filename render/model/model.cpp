// A model instance: its update, bounds, hit tests and the life of its shadow-volume cache.
#include "render/model/model.h"

#include <utility>

#include "render/intersect.h"

CModel::~CModel() {
  // Retiring the volumes takes them off the display list registry before the model's members are
  // destroyed.
  ClearShadowCache();
  if (desc_ != nullptr) desc_->Unlink(this);
}

const float* CModel::CalcMatrix(float scratch[16]) { return SetIdentityMatrix(scratch); }

void CModel::Update(float dt) {
  // Tests the countdown before lowering it: a value of 2 allows two more animated updates, then
  // the pose rests until it is raised again.
  if (desc_ != nullptr && drawCountdown_ > 0) desc_->Animate(*this, dt);
  if (drawCountdown_ > 0) --drawCountdown_;
  if (purgePending_) {
    purgePending_ = false;
    PurgeShadowCache();
  }
}

// Without a description min and max stay untouched; without vertices both become the origin.
void CModel::GetLocalBounds(CVector3D& min, CVector3D& max) {
  if (desc_ == nullptr) return;
  const std::vector<CVector3D>& p = vertices_.positions;
  if (p.empty()) {
    min = max = CVector3D();
  } else {
    min = max = p[0];
    for (const CVector3D& v : p) {
      if (v.x < min.x) min.x = v.x; else if (v.x > max.x) max.x = v.x;
      if (v.y < min.y) min.y = v.y; else if (v.y > max.y) max.y = v.y;
      if (v.z < min.z) min.z = v.z; else if (v.z > max.z) max.z = v.z;
    }
  }
  // The renderable asks only after the pose changed: both caches are stale now.
  ClearShadowCache();
  DeleteLists();
}

bool CModel::IntersectsSegment(const CVector3D& a, const CVector3D& b) {
  if (desc_ == nullptr) return false;
  const std::vector<std::uint32_t>& c = desc_->triangles.corners;
  const std::vector<CVector3D>& p = vertices_.positions;
  for (std::size_t i = 0; i + 2 < c.size(); i += 3)
    if (SegmentHitsTriangle(a, b, p[c[i]], p[c[i + 1]], p[c[i + 2]])) return true;
  return false;
}

// The result counts in lengths of direction and is not capped at 1: a hit 6 away along a direction
// of length 2 gives 3. No hit gives -1.
float CModel::RayHitDistance(const CVector3D& origin, const CVector3D& direction) const {
  if (desc_ == nullptr) return -1;
  const CVector3D end = origin + direction;
  const std::vector<std::uint32_t>& c = desc_->triangles.corners;
  const std::vector<CVector3D>& p = vertices_.positions;
  float best = -1;
  for (std::size_t i = 0; i + 2 < c.size(); i += 3) {
    // The last two corners are swapped, which reverses the winding: a hit counts on the side that
    // is the back in stored order.
    const float t = SegmentTriangleParameter(origin, end, p[c[i]], p[c[i + 2]], p[c[i + 1]]);
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

void CModel::ClearShadowCache() {
  for (std::unique_ptr<CShadowVolumeList>& entry : shadowCache_) RetireVolume(std::move(entry));
  shadowCache_.clear();
}

// The registry needs the raw pointer, so Remove comes before the move; the emptied object stays
// owned in spareVolumes_.
void CModel::RetireVolume(std::unique_ptr<CShadowVolumeList> entry) {
  entry->DeleteLists();
  CDisplayListRegistry::Instance().Remove(entry.get());
  spareVolumes_.push_back(std::move(entry));
}

// Keeps the entries used since the last purge, closing gaps in order. With used, unused, used, the
// third moves to slot 1 and the size becomes 2. Clearing the flag means an entry must be used
// again to survive the next purge.
void CModel::PurgeShadowCache() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < shadowCache_.size(); ++i) {
    std::unique_ptr<CShadowVolumeList>& entry = shadowCache_[i];
    if (entry->used) {
      entry->used = false;
      if (kept != i) shadowCache_[kept] = std::move(entry);
      ++kept;
    } else {
      RetireVolume(std::move(entry));
    }
  }
  shadowCache_.resize(kept);
}
