#pragma once
// A model's stencil shadow volume for one light position: quads along the silhouette seen from the light,
// extruded to infinity, and for depth-fail counting the caps that close it (the triangles turned towards
// the light at the model, the others at infinity). A volume is cached per light position and counting
// method; it is compiled into a display list the first time it is reused.
#include <vector>

#include "platform/display_list.h"
#include "render/vector4d.h"
#include "platform/vector3d.h"

class CModel;

struct CShadowVolumeGeometry {
  std::vector<CVector4D> sides;  // four per silhouette edge, drawn as quads
  std::vector<CVector4D> caps;   // three per triangle for depth-fail counting, none for depth-pass
  CVector3D lightPosition;       // object space; with depthPass, the cache key
  bool depthPass = true;
  bool twoSided = false;         // counted in one pass (part of the cache key: the list holds the counting)
};

class CShadowVolumeList : public CDisplayList {
 public:
  explicit CShadowVolumeList(CModel* owner) : model(owner) {}
  // One list drawing the geometry's two stencil passes.
  void Build(int& listBase, int& listCount) override;

  CShadowVolumeGeometry geometry;
  bool used = false;  // drawn since the owner's last purge
  CModel* model;
};
