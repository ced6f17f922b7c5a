#pragma once
// A camera-facing textured quad, drawn as a six-vertex triangle fan from vertex arrays; the particles
// derive from it. The scene culls it by a cube around its position, rebuilds its geometry every frame from
// the view matrix, sorts billboards back to front and draws them in a pass of their own, lit per light when
// `lit` is set. Whoever moves or resizes one sets boundsDirty; whoever creates one sets its angle before
// it is drawn.
#include "gui/color.h"
#include "platform/ref_registry.h"
#include "platform/vector3d.h"

class CDrawParams;
class CScene;
class CSceneBillboards;
class CTexture;

class CBillboard : public CRefRegistrant<CSceneBillboards> {
 public:
  CBillboard() = default;
  CBillboard(const CBillboard&) = delete;
  CBillboard& operator=(const CBillboard&) = delete;
  ~CBillboard() override = default;

  // A cube of half side 0.71 x the larger half size around the position, the same for every angle.
  void UpdateBounds();
  // Texture coordinates, world-space vertices and (when lit) normals from the view matrix in params.
  void BuildGeometry(const CDrawParams& params);
  // Blending and material colours, then the fan. The caller has enabled the vertex, texture-coordinate
  // and normal arrays and bound the texture.
  void Draw(const CDrawParams& params);

  CScene* GetScene() const;
  int GetSceneIndex() const { return GetIndex(); }

  CVector3D position;
  float angle = 0;  // radians about the viewing direction; set by the owner
  float halfWidth = 1.0f;
  float halfHeight = 1.0f;
  CTexture* texture = nullptr;  // null draws untextured
  float texRect[4] = {0, 0, 1, 1};  // umin, vmin, umax, vmax
  // 0 makes every lit normal face the viewer, 1 lays the corner normals in the quad's plane.
  float normalBend = 1.0f;
  bool lit = true;
  bool additive = false;  // always blended with SRC_ALPHA, ONE
  CColorRGBA ambient{0, 0, 0, 1};
  CColorRGBA emission{0, 0, 0, 1};
  CColorRGBA diffuse{0, 0, 0, 1};  // its alpha is the billboard's opacity
  float texCoords[6][2] = {};
  CVector3D vertices[6];
  CVector3D normals[6];
  CVector3D boundsMin, boundsMax;
  bool boundsDirty = true;
  float eyeDistance = 0;  // written by the scene each frame for visible billboards
};
