#pragma once
// An obstacle standing in a level (a crate, a rock, a bush, a wall): a world object made from an
// obstacle type (CObstacleDesc) with a circle or polygon shape, an optional rigid body, a model, a life
// that shows as a damage animation, an optional hide cycle, an optional light holder and a name by which
// scripts address it. The world makes obstacles (the editor, obs_make, debris, arriving views) and reads
// them from levels; it lists and registers them (world_objects.cpp).
//
// Split by aspect: obstacle.cpp (set-up, update, hide cycle, drawing, pull), obstacle_damage.cpp
// (damage, breaking, debris), obstacle_record.cpp (the level record) and obstacle_view.cpp (replication).
//
// Damage reaches an obstacle only while it is registered with a replication handler that is the host:
// a game session's world is one, so obstacles break in play; anywhere else they take no damage.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "characters/model_body.h"
#include "collision/replication/view_handler.h"
#include "collision/world_object.h"
#include "effects/light_spirits.h"
#include "objects/damage_interfaces.h"
#include "objects/obstacle_view.h"
#include "platform/object_handle.h"
#include "platform/ref_registry.h"
#include "render/model/model.h"
#include "render/renderable.h"
#include "terrain/terrain_ref.h"
#include "world/link_set.h"
#include "world/world_bounds.h"

class CActionWorld;
class CObstacleDesc;

class CObstacle : public CRefRegistrant<CActionWorld>,
                  public CReplicatedObject,
                  public CRenderable,
                  public CWorldObject,
                  public CTerrainRef,
                  public CLinkSet,
                  public CModelBody,
                  public CDamageTarget,
                  public CPushTarget {
 public:
  // 0x100 marks an obstacle; 0x80 with 0x8000 admits collision damage.
  static constexpr std::uint32_t kObstacleMask = 0x8183;
  static constexpr std::uint32_t kObstacleBit = 0x100;
  static constexpr std::uint32_t kSensorBit = 0x40;
  // Hide states: armed, shrinking, hidden, growing.
  enum { kHideArmed = 0, kHideShrinking = 1, kHideHidden = 2, kHideGrowing = 3 };

  // No shape, no body, no description; the first obstacle made registers the obstacle casters.
  CObstacle();
  ~CObstacle() override;

  // The obstacle owning the collidable (its attached shape, or itself), or null without bit 0x100.
  static CObstacle* Cast(CCollidable* c);

  void SetName(const std::string& text) { name = text; }
  CObstacleDesc* GetDesc() const { return desc; }
  // The description's life; -1 without a description.
  float GetMaxLife() const;
  CActionWorld* GetWorld() const { return CRefRegistrant<CActionWorld>::GetOwner(); }
  int GetWorldIndex() const { return CRefRegistrant<CActionWorld>::GetIndex(); }
  // Reads null once the obstacle is gone (see TObjectRef).
  CObjectHandle GetHandle() const { return handle_.Get(); }
  CLightSpiritSet* GetLightSpirits() const { return lightHolder.get(); }
  // The collision outline in GL lines (texturing off, line width 1), on the ground the obstacle stands on.
  void DrawShapeOutline();
  // The height the model stands at: the shape's base height, or the ground for an immobile obstacle
  // reaching below it.
  float StandingHeight() const;
  // Raises the remove flags of the obstacle and its shape: the collision world deletes it at its next
  // update.
  void MarkForRemoval();

  // ---- replication (obstacle_view.cpp) ----
  CViewBase* CreateView() override;

  // ---- the renderable ----
  void Draw(CDrawParams& params) override;
  void DrawStrokes(CVector3D eye) override { model.DrawStrokes(eye); }
  void DrawShadowVolume(CVector3D light, bool depthPass) override { model.DrawShadowVolume(light, depthPass); }
  const float* CalcMatrix(float scratch[16]) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return model.IntersectsSegment(a, b); }

  // ---- the world object ----
  // Drawn outside the scene: the model under the obstacle's matrix with default parameters.
  void Draw() override;
  void Update(float dt) override;
  // Held (the level being edited): the model animates and the obstacle keeps to the ground as it is
  // shaped; nothing wears it out, hides, turns or slides it.
  void UpdateHeld(float dt) override;
  void OnCollide(CCollidable* other) override;
  void SetMoved(bool on) override {
    CWorldObject::SetMoved(on);
    if (on) CRenderable::MarkMoved();
  }
  // The level record (obstacle_record.cpp).
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;

  // ---- the model body ----
  void Pull(float ax, float ay, float tx, float ty, float force, float dt) override;
  CModel* GetBodyModel() override { return &model; }
  CRenderable* GetRenderable() override { return this; }
  CDamageTarget* GetDamageTarget() override { return this; }

  // ---- damage (obstacle_damage.cpp) ----
  // Chips debris off the far side, then ApplyDamage.
  float TakeDamage(float amount, std::int32_t typeBits, const CVector3D& direction) override;
  // Only on a host: plays a damage sound, lowers life (breaking at 0) and hide-life; the amount, or 0
  // when nothing was applied.
  float ApplyDamage(float amount, std::int32_t typeBits) override;
  float Heal(float amount) override;
  // Removes the obstacle and throws its debris around it; nothing without a shape.
  void Break();
  // One piece of debris of entry i at (x, y) thrown along the direction; false when none was made.
  bool SpawnDebris(int entry, float x, float y, const CVector3D& direction, float speedFactor);

  float GetHardness() override;
  float GetDamageIgnore() override;
  float GetDamageCap() override;

  // The hide cycle's step (obstacle.cpp).
  void UpdateHiding(float dt);
  // Width times height of the shape's box (a circle's diameter squared); 0 without a shape.
  float ShapeArea() const;

  CModel model;
  std::uint8_t selected = 0;
  std::string name;
  float life = 0.0f;
  float lifetime = 0.0f;
  std::uint8_t hasLifetime = 0;
  // Counts the obstacle against the world's bound when a script or debris made it.
  CMadeTicket madeTicket;
  float hideLifeLeft = 0.0f;
  float hideLife = 0.0f;
  float hideStartArea = 0.0f;
  std::int32_t savedIgnoreMask = 0;
  float hiddenTime = 0.0f;
  float hideTime = 0.0f;
  std::int32_t hideState = kHideArmed;
  std::unique_ptr<CLightSpiritSet> lightHolder;
  CObstacleDesc* desc = nullptr;
  // The network views bound to the obstacle; they forget it when it goes.
  CRefRegistry<CObstacleView, CObstacle> views{this};

  // Sets an immobile obstacle's base height to 100 below the ground at its centre, so that it is drawn
  // standing on the ground; nothing for a mobile one or one outside any terrain.
  void StandOnGround();
  // A damaged obstacle posed at once as its damage shows once settled; nothing for a whole one. The update
  // otherwise shakes it into that pose from whole, and a world held from its first frame never would.
  void PoseDamageSettled();

 private:
  // Steps 1 to 5 of the update: damage animation, model, heights and the moved mark.
  void UpdateModel(float dt);
  // Keeps an immobile obstacle standing in the ground and a mobile one in contact with it.
  void UpdateGround(float dt);
  // A lamp the description gives the obstacle follows it when it moved.
  void FollowLamp();
  // Grows or shrinks the shape (size factor, radius or outline) by f.
  void ScaleShape(float f);

  TObjectHandleSlot<CObstacle> handle_{this};
};

// Whether the obstacle is registered with a replication handler that is the host.
bool IsOnHost(const CReplicatedObject& object);
