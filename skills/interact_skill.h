#pragma once
// The "interact" skill, which every character carries in its first slot: activated, it drops a probe on
// the aim point when that lies within reach, and the probe asks the first thing it overlaps that can be
// examined (items, regions, characters) to examine itself; an examination stops the player.
#include "collision/world_object.h"
#include "skills/skill_desc.h"
#include "skills/skill_objects.h"
#include "world/level_object.h"

class CInteractSkill : public CSkill {
 public:
  void OnActivate() override;
};

class CInteractSkillDesc : public CSkillDesc {
 public:
  CSkill* CreateInstance() override { return new CInteractSkill; }
};

// The probe: a circle of radius 1 masked 0x40 that takes part in one overlap pass of the collision world
// and is removed at the end of that update. Its record is empty; one read from a level removes itself.
class CInteractPoint : public TClassObject<CInteractPoint>, public CSkillWorldObject {
 public:
  static constexpr std::uint32_t kMask = 0x40;
  // What the probe pairs with: the examinable classes.
  static constexpr std::uint32_t kExaminableBit = 0x4000;

  CInteractPoint();

  void AttachToCollisionWorld(CCollisionWorld* world) override;
  bool Save(std::ostream& out) override { return true; }
  bool Load(std::istream& in) override;
  bool IgnoresMask(std::uint32_t otherMask) override { return (otherMask & kExaminableBit) == 0; }
  void OnOverlap(CCollidable* other) override;
  void UpdateObject(float dt) override;
};

class CInteractPointFactory {
 public:
  static CClassCreator* Instance(const GUID* guid) { return TClassFactory<CInteractPoint>::Instance(guid); }
};
