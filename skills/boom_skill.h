#pragma once
// The "boom" skill: a bomb falls on the aim point and, less than 0.5 above the ground, goes off into a
// blast, a flat disc that grows to its radius; once grown it damages every damage target it covers once
// and pushes circular bodies outward, and 0.1 s later it is gone. The bomb stays where it landed.
#include "skills/skill_desc.h"
#include "skills/skill_objects.h"

class CBombBlast;

class CBoomSkill : public CSkill {
 public:
  void OnActivate() override;
};

class CBoomSkillDesc : public CSkillDesc {
 public:
  void ReadParams(CJasBindings& bindings) override;
  CSkill* CreateInstance() override { return new CBoomSkill; }

  float damage = 0;
  float boomRad = 0;
  float growTime = 0;
  float startHeight = 0;
  float fallSpeed = 0;
  float mass = 0;
};

class CBomb : public TSkillModelObject<CBomb> {
 public:
  static constexpr std::uint32_t kMask = 3;

  // A circle of radius 0.95 with a body of mass 400, not colliding while it falls, and the bomb model.
  CBomb();
  // Its blast forgets it.
  ~CBomb() override;

  // A bomb read from a level lies spent: landed, harmless, gone off.
  bool Load(std::istream& in) override;
  void UpdateObject(float dt) override;

  float fallSpeed = 0;
  float damage = 0;
  float blastRadius = 0;
  float growTime = 0;
  bool goneOff = false;
  CBombBlast* blast = nullptr;
};

class CBombBlast : public TSkillCircleObject<CBombBlast> {
 public:
  static constexpr std::uint32_t kMask = 0x20;

  CBombBlast();
  // Its bomb forgets it.
  ~CBombBlast() override;

  bool IgnoresMask(std::uint32_t) override { return false; }
  void OnOverlap(CCollidable* other) override;
  void UpdateLive(float dt) override;
  // One filled disc half a unit above the ground, flickering in lit passes.
  using TSkillCircleObject<CBombBlast>::Draw;
  void Draw(CDrawParams& params) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;

  CBomb* bomb = nullptr;
  // -10 once spent.
  float damage = 0;
  float blastRadius = 100.0f;
  float growTime = 0.5f;
  float elapsed = 0;
};

class CBombFactory {
 public:
  static CClassCreator* Instance(const GUID* guid) { return TClassFactory<CBomb>::Instance(guid); }
};
class CBombBlastFactory {
 public:
  static CClassCreator* Instance(const GUID* guid) { return TClassFactory<CBombBlast>::Instance(guid); }
};
