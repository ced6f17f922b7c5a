#pragma once
// The "doofus" skill: while active it sprays small fast streaks from the caster toward the aim point,
// scattered within a spread, `rof` a second. A streak dies at the first thing it touches; a swept contact
// with a damage target deals the skill's damage along its flight.
#include "platform/vector3d.h"
#include "skills/skill_desc.h"
#include "skills/skill_objects.h"

class CDoofusSkill : public CSkill {
 public:
  void OnUpdate(float dt) override;
  // Seconds of spraying not yet turned into streaks; kept between activations.
  float accumulator = 0;
};

class CDoofusSkillDesc : public CSkillDesc {
 public:
  void ReadParams(CJasBindings& bindings) override;
  void ServeParams(const std::string& path) override;
  CSkill* CreateInstance() override { return new CDoofusSkill; }

  float damage = 0;
  float speed = 0;
  // Streaks a second; a description with none above 0 sprays nothing.
  float rof = 0;
  float spread = 0;
  float naturalLife = 0;
};

class CDoofus : public TSkillCircleObject<CDoofus> {
 public:
  static constexpr std::uint32_t kMask = 0x23;

  // A circle of radius 0.005 with a body of mass 0.00005.
  CDoofus();

  // Characters are passed through.
  bool IgnoresMask(std::uint32_t otherMask) override { return (otherMask & 0x200) != 0; }
  void OnOverlap(CCollidable* other) override { SetRemove(true); }
  void OnCollide(CCollidable* other) override;
  void UpdateLive(float dt) override;
  // A line from head to tail, flickering in lit passes.
  using TSkillCircleObject<CDoofus>::Draw;
  void Draw(CDrawParams& params) override;
  void GetLocalBounds(CVector3D& min, CVector3D& max) override;

  CVector3D head;
  CVector3D tail;
  float age = 0;
  float naturalLife = 0;
  float damage = 0;
};

class CDoofusFactory {
 public:
  static CClassCreator* Instance(const GUID* guid) { return TClassFactory<CDoofus>::Instance(guid); }
};
