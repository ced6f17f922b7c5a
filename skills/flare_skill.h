#pragma once
// The "flare" skill: a glowing flare thrown from the caster toward the aim point, faster the farther the
// aim; it drops under gravity from a height of 1, skids to rest and keeps shining with a spot light. With
// flare_demon set, every throw also calls a heavy demon onto the level's edge, driven toward the thrower,
// which eats the landed flares it runs over.
#include <string>

#include "effects/light_spirits.h"
#include "platform/object_handle.h"
#include "skills/skill_desc.h"
#include "skills/skill_objects.h"

class CCharacter;

class CFlareSkill : public CSkill {
 public:
  void OnActivate() override;
};

class CFlareSkillDesc : public CSkillDesc {
 public:
  void ReadParams(CJasBindings& bindings) override;
  CSkill* CreateInstance() override { return new CFlareSkill; }

  float flareRad = 0;
  float flareHeight = 0;
  float flareSoftness = 0;
  std::string flareModel;
  std::int32_t flareDemon = 0;
};

class CFlare : public TSkillModelObject<CFlare> {
 public:
  static constexpr std::uint32_t kMask = 0x803;
  static constexpr std::uint32_t kFlareBit = 0x800;

  // A circle of radius 0.2 with a body of mass 5, sliding freely, 1.0 above the ground.
  CFlare();

  // Its light holder joins the world's light spirits, which place and switch its lamp.
  void AttachToLightSpirits(CLightSpiritManager* manager) override;
  // A flare read from a level is lit and modelled as the flare description makes them.
  bool Load(std::istream& in) override;
  void UpdateObject(float dt) override;
  // The light and model of the description.
  void SetUpLook(const CFlareSkillDesc& desc);

  float verticalSpeed = 0;
  CLightSpiritSet light;
};

class CFlareDemon : public TSkillModelObject<CFlareDemon> {
 public:
  static constexpr std::uint32_t kMask = 0x1003;

  CFlareDemon();

  void UpdateObject(float dt) override;
  void OnOverlap(CCollidable* other) override { EatFlare(other); }
  void OnCollide(CCollidable* other) override { EatFlare(other); }

  // The character it is driven toward, null once that character is gone.
  CCharacter* GetTarget() const;
  void SetTarget(const CCharacter* character);

  // The target, by a handle that outlives it.
  CObjectHandle target;

 private:
  void EatFlare(CCollidable* other);
};

class CFlareFactory {
 public:
  static CClassCreator* Instance(const GUID* guid) { return TClassFactory<CFlare>::Instance(guid); }
};
class CFlareDemonFactory {
 public:
  static CClassCreator* Instance(const GUID* guid) { return TClassFactory<CFlareDemon>::Instance(guid); }
};
