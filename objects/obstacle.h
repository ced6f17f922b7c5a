#pragma once
// An obstacle standing in a level (a tree, a rock, a fence). What the world needs of an obstacle so far:
// its name and description, its entries in the world's services (the world's obstacle list, the terrain,
// the collision world through its attached shape, the scene, the model-body registry) and its record in
// level files. Its model, damage and record come with the obstacles' own subsystem; until then an obstacle
// has no record, so writing or reading one fails.
#include <iosfwd>
#include <string>

#include "characters/model_body.h"
#include "collision/world_object.h"
#include "platform/ref_registry.h"
#include "render/renderable.h"
#include "terrain/terrain_ref.h"

class CActionWorld;
class CLightSpiritSet;
class CObstacleDesc;

class CObstacle : public CRefRegistrant<CActionWorld>,
                  public CTerrainRef,
                  public CWorldObject,
                  public CRenderable,
                  public CModelBody {
 public:
  CObstacle() = default;
  ~CObstacle() override = default;

  bool Save(std::ostream& out) override { return false; }
  bool Load(std::istream& in) override { return false; }

  CObstacleDesc* GetDesc() const { return desc; }
  CActionWorld* GetWorld() const { return CRefRegistrant<CActionWorld>::GetOwner(); }
  int GetWorldIndex() const { return CRefRegistrant<CActionWorld>::GetIndex(); }
  CLightSpiritSet* GetLightSpirits() const { return nullptr; }
  // The collision outline in GL lines (texturing off, line width 1).
  void DrawShapeOutline() { DrawShape(); }

  // CRenderable: nothing to draw yet.
  using CWorldObject::Draw;
  void Draw(CDrawParams& params) override {}
  void DrawStrokes(CVector3D eye) override {}
  void DrawShadowVolume(CVector3D light, bool depthPassAllowed) override {}
  const float* CalcMatrix(float scratch[16]) override { return SetIdentityMatrix(scratch); }
  void GetLocalBounds(CVector3D& min, CVector3D& max) override { min = max = CVector3D(); }
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return false; }

  std::string name;
  CObstacleDesc* desc = nullptr;
};
