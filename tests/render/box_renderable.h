#pragma once
// A solid axis-aligned box as a scene renderable, with a real stencil shadow volume, for the renderer's
// tests and its bench until models exist. It records what the scene asked of it.
//
// The game's projection mirrors the picture left to right, so geometry that faces the viewer is wound
// clockwise when seen from outside; the box and its shadow volume are wound that way.
#include <GL/gl.h>

#include <vector>

#include "gui/color.h"
#include "render/draw_params.h"
#include "render/renderable.h"

class CBoxRenderable : public CRenderable {
 public:
  CBoxRenderable(const CVector3D& centre, const CVector3D& half, const CColorRGBA& colour)
      : centre_(centre), half_(half), colour_(colour) {}

  void MoveTo(const CVector3D& centre) {
    centre_ = centre;
    MarkMoved();
  }

  void Draw(CDrawParams& params) override {
    renderCountdown = 2;
    ++draws;
    if (params.additive) ++additiveDraws;
    drawOrder.push_back(params.additive);
    glDisable(GL_TEXTURE_2D);
    params.ApplyBlend();
    params.ApplyAmbient(GL_FRONT, colour_);
    params.ApplyEmission(GL_FRONT, CColorRGBA(0, 0, 0, 1));
    params.ApplyDiffuse(GL_FRONT, colour_);
    // Each face as a grid of quads, so that per-vertex lighting (a spot's cone) shows inside a large face.
    // One array draw per object, the same in every pass, keeps its depth the same in every pass.
    if (mesh_.empty()) BuildMesh();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh_.data());
    glNormalPointer(GL_FLOAT, 0, normals_.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(mesh_.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (drawLog != nullptr) drawLog->push_back(this);
  }

  void DrawStrokes(CVector3D eye) override {
    ++strokeCalls;
    lastStrokeEye = eye;
  }

  void DrawShadowVolume(CVector3D light, bool depthPassAllowed) override {
    ++shadowCalls;
    lastDepthPass = depthPassAllowed;
    BuildVolume(light, !depthPassAllowed);
    if (depthPassAllowed) {
      glFrontFace(GL_CCW);
      glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
      DrawPolygons();
      glFrontFace(GL_CW);
      glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
      DrawPolygons();
    } else {
      glFrontFace(GL_CW);
      glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
      DrawPolygons();
      glFrontFace(GL_CCW);
      glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
      DrawPolygons();
    }
    glFrontFace(GL_CCW);
  }

  const float* CalcMatrix(float scratch[16]) override {
    ++matrixCalls;
    for (int i = 0; i < 16; ++i) scratch[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    scratch[12] = centre_.x;
    scratch[13] = centre_.y;
    scratch[14] = centre_.z;
    return scratch;
  }

  void GetLocalBounds(CVector3D& min, CVector3D& max) override {
    ++boundsCalls;
    min = -half_;
    max = half_;
  }

  bool IntersectsSegment(const CVector3D&, const CVector3D&) override { return true; }

  int subdivisions = 1;
  int draws = 0, additiveDraws = 0, strokeCalls = 0, shadowCalls = 0, matrixCalls = 0, boundsCalls = 0;
  bool lastDepthPass = false;
  CVector3D lastStrokeEye;
  std::vector<bool> drawOrder;
  std::vector<CRenderable*>* drawLog = nullptr;

 private:
  void BuildMesh() {
    const int n = subdivisions;
    for (int f = 0; f < 6; ++f) {
      const CVector3D normal = FaceNormal(f);
      const CVector3D origin = Corner(kFaces[f][0]);
      const CVector3D du = (Corner(kFaces[f][1]) - origin) / static_cast<float>(n);
      const CVector3D dv = (Corner(kFaces[f][3]) - origin) / static_cast<float>(n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          const CVector3D p = origin + du * static_cast<float>(i) + dv * static_cast<float>(j);
          const CVector3D quad[4] = {p, p + du, p + du + dv, p + dv};
          for (int k = 3; k >= 0; --k) {
            mesh_.insert(mesh_.end(), {quad[k].x, quad[k].y, quad[k].z});
            normals_.insert(normals_.end(), {normal.x, normal.y, normal.z});
          }
        }
    }
  }

  // Corner k of the box: bit 0 picks +x, bit 1 +y, bit 2 +z.
  CVector3D Corner(int k) const {
    return CVector3D((k & 1) ? half_.x : -half_.x, (k & 2) ? half_.y : -half_.y, (k & 4) ? half_.z : -half_.z);
  }
  static CVector3D FaceNormal(int f) {
    static const CVector3D normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    return normals[f];
  }
  // Corners of each face, counter-clockwise seen from outside (reversed when drawn).
  static constexpr int kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};

  struct Vertex4 {
    float x, y, z, w;
  };

  // Side quads along the silhouette seen from the light, extruded to infinity; with caps, the lit faces
  // and their copies at infinity close the volume. Polygons are stored counter-clockwise seen from outside
  // and drawn reversed.
  void BuildVolume(const CVector3D& light, bool caps) {
    polygons_.clear();
    bool litFace[6];
    for (int f = 0; f < 6; ++f) {
      const CVector3D n = FaceNormal(f);
      const CVector3D onFace(n.x * half_.x, n.y * half_.y, n.z * half_.z);
      litFace[f] = n.Dot(light - onFace) > 0;
    }
    auto finite = [](const CVector3D& p) { return Vertex4{p.x, p.y, p.z, 1}; };
    auto infinite = [&light](const CVector3D& p) { return Vertex4{p.x - light.x, p.y - light.y, p.z - light.z, 0}; };
    for (int f = 0; f < 6; ++f) {
      if (!litFace[f]) continue;
      for (int k = 0; k < 4; ++k) {
        const int a = kFaces[f][k], b = kFaces[f][(k + 1) % 4];
        if (litFace[NeighbourAcross(f, a, b)]) continue;
        const CVector3D pa = Corner(a), pb = Corner(b);
        polygons_.push_back({finite(pb), finite(pa), infinite(pa), infinite(pb)});
      }
      if (caps) {
        std::vector<Vertex4> nearCap, farCap;
        for (int k = 0; k < 4; ++k) {
          nearCap.push_back(finite(Corner(kFaces[f][k])));
          farCap.push_back(infinite(Corner(kFaces[f][3 - k])));
        }
        polygons_.push_back(nearCap);
        polygons_.push_back(farCap);
      }
    }
  }

  // The other face holding the edge a-b.
  static int NeighbourAcross(int face, int a, int b) {
    for (int f = 0; f < 6; ++f) {
      if (f == face) continue;
      int shared = 0;
      for (int k = 0; k < 4; ++k) shared += (kFaces[f][k] == a || kFaces[f][k] == b) ? 1 : 0;
      if (shared == 2) return f;
    }
    return face;
  }

  void DrawPolygons() const {
    for (const auto& polygon : polygons_) {
      glBegin(GL_POLYGON);
      for (auto it = polygon.rbegin(); it != polygon.rend(); ++it) glVertex4f(it->x, it->y, it->z, it->w);
      glEnd();
    }
  }

  CVector3D centre_, half_;
  CColorRGBA colour_;
  std::vector<std::vector<Vertex4>> polygons_;
  std::vector<float> mesh_, normals_;
};
