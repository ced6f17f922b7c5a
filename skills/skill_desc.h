#pragma once
// Skill descriptions: one per skill, registered at static initialisation under its identifier, loaded
// from their files under path_skill once at start-up and deleted at shut-down. A description makes the
// skill instances that characters carry in their skill slots; each instance attaches the description's
// stat modifiers to its character while it lives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "characters/stats.h"
#include "platform/ref_registry.h"

class CCharacter;
class CSkillDesc;

// A skill a character carries: made by its description, owned by the character's slot.
class CSkill : public CRefRegistrant<CSkillDesc> {
 public:
  CSkill() = default;
  CSkill(const CSkill&) = delete;
  CSkill& operator=(const CSkill&) = delete;
  // Leaves its description's instances; the stat modifiers it made are deleted, so its character's stats
  // fall back at their next read.
  ~CSkill() override;

  // The per-frame step (activation scheme, active time, light bracket, leaks).
  virtual void Update(float dt) {}

  CSkillDesc* GetDesc() const { return GetOwner(); }

  std::uint8_t selected = 0;
  // Set by the character when the player asks for the skill; the skill acts on it in its update.
  std::uint8_t activationRequested = 0;
  CCharacter* owner = nullptr;
  // One handle per stat modifier the skill attached to its character.
  std::vector<std::unique_ptr<TStatModifierRef>> modifiers;
};

// One stat change a skill applies while it lives: value * mul + add.
struct CSkillAttributeModifier {
  std::string attribute;
  double mul = 1;
  double add = 0;
};

class CSkillDesc : public CRefRegistry<CSkill, CSkillDesc> {
 public:
  explicit CSkillDesc(std::string id = {}) : identifier(std::move(id)) {}
  ~CSkillDesc() override = default;
  CSkillDesc(const CSkillDesc&) = delete;
  CSkillDesc& operator=(const CSkillDesc&) = delete;

  // Loads the description from its file; reports its own problems.
  virtual bool Load() = 0;
  // A new instance for the character, listed with this description, with one stat modifier attached per
  // attribute modifier of the description.
  virtual CSkill* MakeSkill(CCharacter* character);

  // Adds a description to the registry, which owns it from then on.
  static void Register(CSkillDesc* desc);
  // Loads every registered description; false when one of them failed (the caller does not look).
  static bool LoadAll();
  // Removes every registered description from the registry and deletes it.
  static void UnloadAll();
  static std::size_t RegisteredCount();
  // The description of that identifier. An unknown identifier gets the "Skill Desc Error!" box and the
  // first description in identifier order; null only when none is registered.
  static CSkillDesc* Find(const std::string& identifier);

  std::string identifier;
  std::vector<CSkillAttributeModifier> attributeModifiers;

 protected:
  // Attaches the description's modifiers to the new instance's character.
  void AttachModifiers(CSkill* skill, CCharacter* character) const;
};
