#pragma once
// An item lying in a level: a small round world object with a rigid body, drawn with the model, texture
// and colour of its own copy of an item description. It rolls under the collision world with friction
// scaled by the land's traction, answers collision and typed damage with its damage script, is picked up
// by the player's character (its description goes into the inventory), fades out and leaves when its
// lifetime is over, sparkles when looked at, and is stored in levels with its script state.
//
// Items come from the level reader (by class GUID), from item_make, from obstacle debris and from dying
// characters: the last three create the object through the world with the item GUID, then SetupFromDesc.
// The per-frame work runs in the update of its collision shape, which the collision world calls; the
// level-object update the world runs is left empty. An item ends by raising its remove flags: the
// collision world then deletes it.
#include <cstdint>
#include <iosfwd>

#include "characters/model_body.h"
#include "collision/world_object.h"
#include "effects/light_spirits.h"
#include "objects/damage_interfaces.h"
#include "objects/item_desc.h"
#include "render/model/model.h"
#include "render/renderable.h"
#include "world/level_object.h"
#include "world/link_set.h"

class CClassCreator;
class CTexture;

// The world-object part of an item: the collision world's update reaches the item through it, apart
// from the level-object update.
class CItemWorldPart : public CWorldObject {
 public:
  void Update(float dt) final { UpdateItem(dt); }

 protected:
  virtual void UpdateItem(float dt) = 0;
};

class CItem : public TClassObject<CItem>,
              public CRenderable,
              public CItemWorldPart,
              public CLinkSet,
              public CModelBody,
              public CDamageTarget,
              public CPushTarget,
              public CInteractTarget {
 public:
  // 0x40000 marks an item, 0x80 with 0x8000 admits collision damage, 0x4000 lets the interact skill
  // examine it. Items ignore sensors (0x40); player-only items also every non-player character.
  static constexpr std::uint32_t kItemMask = 0x4C083;
  static constexpr std::uint32_t kItemBit = 0x40000;
  static constexpr std::uint32_t kIgnoreMask = 0x40;
  static constexpr std::uint32_t kNotPlayerBit = 0x80000;

  // A circle of radius 0.1 at (-200, -200) with a body, deleted with its shape; the first item made
  // registers the item casters.
  CItem();
  ~CItem() override;

  // The item that owns the shape (or is the object), or null.
  static CItem* Cast(CCollidable* c);
  // Takes a copy of the description and builds the item from it: model, texture, size, physics, masks.
  virtual void SetupFromDesc(const CItemDesc& desc);

  // ---- the record (item_record.cpp) ----
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;

  // ---- the level object ----
  void AttachToCollisionWorld(CCollisionWorld* world) override;
  void AttachToScene(CScene* scene) override;
  void AttachToLightSpirits(CLightSpiritManager* manager) override;
  void AttachToModelBodies(CModelBodyRegistry* bodies) override;

  // ---- the renderable ----
  void Draw(CDrawParams& params) override;
  void DrawStrokes(CVector3D eye) override { model.DrawStrokes(eye); }
  void DrawShadowVolume(CVector3D light, bool depthPass) override { model.DrawShadowVolume(light, depthPass); }
  const float* CalcMatrix(float scratch[16]) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override { model.GetLocalBounds(min, max); }
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return model.IntersectsSegment(a, b); }

  // ---- the world object ----
  // Drawn outside the scene: the model under the item's matrix with default parameters.
  void Draw() override;
  void OnOverlap(CCollidable* other) override;
  void OnCollide(CCollidable* other) override;
  void SetMoved(bool on) override {
    CWorldObject::SetMoved(on);
    if (on) CRenderable::MarkMoved();
  }
  // Nothing when marked removed; else the player's character (and only it) picks the item up: the
  // pick-up script runs, a copy of the description goes into its inventory and the item leaves.
  void PickUp(CCollidable* other);

  // ---- the model body ----
  void Pull(float ax, float ay, float bx, float by, float force, float time) override;
  CModel* GetBodyModel() override { return &model; }
  CRenderable* GetRenderable() override { return this; }
  CDamageTarget* GetDamageTarget() override { return this; }

  // ---- damage, push and interaction ----
  float TakeDamage(float amount, std::int32_t typeBits, const CVector3D& direction) override {
    return ApplyDamage(amount, typeBits);
  }
  // Nothing for an amount not above 0; else the damage script runs with `damage` and `type` bound and the
  // damage it leaves is the result.
  float ApplyDamage(float amount, std::int32_t typeBits) override;
  float Heal(float amount) override { return 0.0f; }
  float GetHardness() override { return desc.hardness; }
  float GetDamageIgnore() override { return 10.0f; }
  float GetDamageCap() override { return 500.0f; }
  float GetDistance(const CVector3D& point) override;
  // With that probability three sparkles rise from random vertices of the model; none for a model
  // without vertices.
  void Highlight(float probability) override;
  bool Examine() override { return false; }

  // Raises the remove flags of the item and its shape.
  void MarkForRemoval();
  CActionWorld* GetWorld() const { return CLevelObject::GetWorld(); }
  CLightSpiritSet* GetLightSpirits() { return &lightHolder; }
  // age / lifetime: above 0.5 the item darkens, above 0.75 it fades, above 1 it goes.
  float LifeFraction() const { return age / desc.lifetime; }
  // The diffuse colour it is drawn with: the description's, darkening to black from t = 0.5 to 0.75, its
  // alpha falling from 1 to 0 between 0.75 and 1.
  CColorRGBA DrawColour() const;

  CItemDesc desc;
  float age = 0.0f;
  CModel model;
  CTexture* texture = nullptr;
  CLightSpiritSet lightHolder;

  // Held (the level being edited): it stands on the ground and animates; it neither rolls nor ages.
  void UpdateHeld(float dt) override;

 protected:
  void UpdateItem(float dt) override;

 private:
  // The model's animation and box, the marks that redraw it where it stands, its lamp's place.
  void UpdateShown(float dt);
};

// The item class's creator: the first call with a GUID makes and registers it (done at static
// initialisation with the item GUID); later calls return it whatever their argument; null before.
class CItemFactory {
 public:
  static CClassCreator* Instance(const GUID* guid = nullptr);
};

// The item GUID's class in the world: a new item set up from the description at (x, y) on the ground
// plane, base height 0; null when the world makes none.
CItem* MakeItem(CActionWorld* world, const CItemDesc& desc, float x, float y);
