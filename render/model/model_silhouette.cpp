// The edge effects of a model, both built on one silhouette search over its current triangles: stencil
// shadow volumes (cached per light position) and painted stroke outlines.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/model/model.h"
#include "render/shadow_stencil.h"

void CModel::FindSilhouetteEdges(const CVector3D& point, std::vector<float>& facing,
                                 std::vector<std::uint32_t>& edges, std::vector<float>& alphas,
                                 float softness) const {
  if (desc_ == nullptr) return;
  const std::vector<std::uint32_t>& corners = desc_->triangles.corners;
  const std::vector<std::uint32_t>& adjacency = desc_->Adjacency();
  const std::vector<CVector3D>& p = vertices_.positions;
  const std::size_t triangleCount = desc_->TriangleCount();
  constexpr float kThird = 1.0f / 3.0f;

  facing.resize(triangleCount);
  for (std::size_t i = 0; i < triangleCount; ++i) {
    const CVector3D& p0 = p[corners[3 * i]];
    const CVector3D& p1 = p[corners[3 * i + 1]];
    const CVector3D& p2 = p[corners[3 * i + 2]];
    // Negative: the triangle is turned towards the point.
    const CVector3D normal = (p0 - p1).Cross(p2 - p1).Normalize();
    const CVector3D centre = (p0 + p1 + p2) * kThird;
    facing[i] = normal.Dot((centre - point).Normalize());
  }

  edges.clear();
  const bool soft = softness > 0;
  for (std::size_t i = 0; i < triangleCount; ++i) {
    const float fi = facing[i];
    if (!(fi < 0) && !soft) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::int32_t neighbour = static_cast<std::int32_t>(adjacency[3 * i + k]);
      float alpha = 1;
      if (neighbour >= 0) {
        const float fj = facing[static_cast<std::size_t>(neighbour) / 3];
        const float product = fi * fj;
        if (product > 0) {
          // Both sides turned the same way: a near-silhouette edge fades in as the two turn apart.
          if (!soft) continue;
          const float b = product / std::fabs(fi + fj);
          if (!(b < softness)) continue;
          alpha = 1 - b / softness;
        }
      }
      if (soft) alphas.insert(alphas.end(), {alpha, alpha});
      edges.push_back(corners[3 * i + k]);
      edges.push_back(corners[3 * i + (k + 1) % 3]);
    }
  }
}

void CModel::DrawShadowVolume(CVector3D light, bool depthPass) {
  if (desc_ == nullptr) return;
  drawCountdown_ = 2;
  for (const std::unique_ptr<CShadowVolumeList>& entry : shadowCache_) {
    if (entry->geometry.depthPass != depthPass || entry->geometry.twoSided != TwoSidedStencil() ||
        !entry->geometry.lightPosition.IsNear(light))
      continue;
    CDisplayListRegistry& registry = CDisplayListRegistry::Instance();
    if (!registry.Contains(entry.get())) registry.Add(entry.get());
    if (!entry->HasLiveLists()) entry->Rebuild();
    glCallList(static_cast<GLuint>(entry->GetListBase()));
    entry->used = true;
    return;
  }
  std::unique_ptr<CShadowVolumeList> entry;
  if (!spareVolumes_.empty()) {
    entry = std::move(spareVolumes_.back());
    spareVolumes_.pop_back();
  } else {
    entry = std::make_unique<CShadowVolumeList>(this);
  }
  entry->used = true;
  entry->geometry.lightPosition = light;
  entry->geometry.depthPass = depthPass;
  entry->geometry.twoSided = TwoSidedStencil();
  BuildShadowVolume(entry->geometry);
  DrawShadowGeometry(entry->geometry);
  shadowCache_.insert(shadowCache_.begin(), std::move(entry));
}

void CModel::BuildShadowVolume(CShadowVolumeGeometry& g) const {
  const CVector3D& light = g.lightPosition;
  edges_.clear();
  FindSilhouetteEdges(light, facing_, edges_, alphas_, 0);
  alphas_.clear();
  const std::vector<CVector3D>& p = vertices_.positions;
  g.sides.clear();
  for (std::size_t e = 0; e + 1 < edges_.size(); e += 2) {
    const CVector3D& a = p[edges_[e]];
    const CVector3D& b = p[edges_[e + 1]];
    g.sides.insert(g.sides.end(), {CVector4D(b, 1), CVector4D(a, 1), CVector4D(a - light, 0), CVector4D(b - light, 0)});
  }
  g.caps.clear();
  if (g.depthPass || desc_ == nullptr) return;
  const std::vector<std::uint32_t>& corners = desc_->triangles.corners;
  for (std::size_t i = 0; i < facing_.size(); ++i) {
    const bool away = facing_[i] >= 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const CVector3D& v = p[corners[3 * i + k]];
      g.caps.push_back(away ? CVector4D(v - light, 0) : CVector4D(v, 1));
    }
  }
}

void CModel::DrawShadowGeometry(const CShadowVolumeGeometry& g) {
  glEnableClientState(GL_VERTEX_ARRAY);
  CountShadowVolume(g.depthPass, [&g] {
    glVertexPointer(4, GL_FLOAT, 0, g.sides.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(g.sides.size()));
    if (g.depthPass) return;
    glVertexPointer(4, GL_FLOAT, 0, g.caps.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.caps.size()));
  });
  glDisableClientState(GL_VERTEX_ARRAY);
}

void CShadowVolumeList::Build(int& listBase, int& listCount) {
  listCount = 1;
  listBase = static_cast<int>(glGenLists(1));
  if (listBase == 0) {
    listCount = 0;
    return;
  }
  glNewList(static_cast<GLuint>(listBase), GL_COMPILE);
  CModel::DrawShadowGeometry(geometry);
  glEndList();
}

float CModel::StrokeSize(const CVector3D& worldMin, const CVector3D& worldMax) {
  return std::min(0.3f, (worldMax.x + worldMax.y + worldMax.z - worldMin.x - worldMin.y - worldMin.z) * 0.00225f + 0.09f);
}

void CModel::DrawStrokes(CVector3D eye) {
  if (!(strokeOpacity > 0)) return;
  drawCountdown_ = 2;
  edges_.clear();
  alphas_.clear();
  FindSilhouetteEdges(eye, facing_, edges_, alphas_, 0.11f);
  if (strokeOpacity < 1)
    for (float& a : alphas_) a *= strokeOpacity;

  // The width follows the model's size in the world; the strokes turn to the eye from the middle of the
  // model as it lies in its own space, where the eye is given.
  CVector3D& worldMin = GetWorldMin();
  CVector3D& worldMax = GetWorldMax();
  const float size = StrokeSize(worldMin, worldMax);
  const CVector3D dir = (eye - (localMin + localMax) * 0.5f).Normalize();

  const std::vector<CVector3D>& p = vertices_.positions;
  const std::vector<CVector3D>& n = vertices_.normals;
  // A stroke is a twisted trapezoid whose texture is not affine over it, so the diagonal it is cut along
  // shows in its pixels. Sent as a quad, GL leaves that cut to the driver, and Mesa's changes with where
  // the quads fall in its vertex buffer: a still stroke would shimmer with whatever else was drawn before
  // it. Two triangles cut it along q1-p2 every time.
  const auto corner = [](float s, float t, const CVector3D& v) {
    glTexCoord2f(s, t);
    glVertex3f(v.x, v.y, v.z);
  };
  glBegin(GL_TRIANGLES);
  for (std::size_t j = 0; 2 * j + 1 < edges_.size(); ++j) {
    const std::uint32_t a = edges_[2 * j], b = edges_[2 * j + 1];
    const float alphaA = alphas_[2 * j], alphaB = alphas_[2 * j + 1];
    CVector3D pa = p[a] + dir * 0.05f;
    CVector3D qb = p[b] + dir * 0.05f;
    const CVector3D d = pa - qb;
    pa += d * 0.1f;
    qb -= d * 0.1f;
    const CVector3D sa = (n[a] - dir * n[a].Dot(dir)).Normalize() * (size * alphaA);
    const CVector3D sb = (n[b] - dir * n[b].Dot(dir)).Normalize() * (size * alphaB);
    const CVector3D p1 = pa - sa / 2, p2 = p1 + sa;
    const CVector3D q1 = qb - sb / 2, q2 = q1 + sb;
    glColor4f(1, 1, 1, alphaA);
    corner(0, 1, p1);
    corner(1, 1, q1);
    corner(0, 0, p2);
    corner(1, 1, q1);
    corner(1, 0, q2);
    corner(0, 0, p2);
  }
  glEnd();
}
