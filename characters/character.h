#pragma once
// The player or an NPC. What the world needs of a character so far: its player id, name and switches,
// its entries in the world's services (the world's character list, the terrain, the collision world
// through its attached shape, the scene, the model-body registry) and its record in level files and save
// games. Its model, controls, stats and record come with the characters' own subsystem; until then a
// character has no record, so writing or reading one fails. The camera can follow a character.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "characters/model_body.h"
#include "characters/stats.h"
#include "collision/world_object.h"
#include "platform/ref_registry.h"
#include "render/renderable.h"
#include "terrain/terrain_ref.h"
#include "world/camera_controller.h"

class CActionWorld;
class CLightSpiritSet;

class CCharacter : public CRefRegistrant<CActionWorld>,
                   public CTerrainRef,
                   public CWorldObject,
                   public CRenderable,
                   public CModelBody,
                   public CCameraFollowTarget {
 public:
  static constexpr float kRadius = 0.5f;

  // A character of the player (0: the local player, and every character the level, a save, a script or
  // the editor makes) standing on a circle at the origin.
  explicit CCharacter(std::uint32_t playerId);
  ~CCharacter() override;

  // The character's record, the same in level files and in save games.
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;

  CActionWorld* GetWorld() const { return CRefRegistrant<CActionWorld>::GetOwner(); }
  int GetWorldIndex() const { return CRefRegistrant<CActionWorld>::GetIndex(); }
  // The set of light spirits the character carries; none so far.
  CLightSpiritSet* GetLightSpirits() const { return nullptr; }
  // The camera follows the character's attached shape.
  CWorldObject* GetFollowedObject() override { return this; }
  // Whether the collision world is to take the character out (its own flag or its shape's).
  bool IsMarkedForRemoval() const;

  // CRenderable: nothing to draw yet.
  using CWorldObject::Draw;
  void Draw(CDrawParams& params) override {}
  void DrawStrokes(CVector3D eye) override {}
  void DrawShadowVolume(CVector3D light, bool depthPassAllowed) override {}
  const float* CalcMatrix(float scratch[16]) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return false; }

  std::uint32_t playerId;
  // "player" for the player.
  std::string name;
  // While clear the character's controls do not run (the editor clears it).
  std::uint8_t controlUpdate = 1;
  float damageTaken = 0.0f;
  TStatTracker stats;
};
