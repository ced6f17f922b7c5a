#pragma once
// Skill descriptions: one per skill, registered at static initialisation, loaded from their files under
// path_skill once at start-up and deleted at shut-down.
#include <cstddef>

class CSkillDesc {
 public:
  CSkillDesc() = default;
  virtual ~CSkillDesc() = default;
  CSkillDesc(const CSkillDesc&) = delete;
  CSkillDesc& operator=(const CSkillDesc&) = delete;

  // Loads the description from its file; reports its own problems.
  virtual bool Load() = 0;

  // Adds a description to the registry, which owns it from then on.
  static void Register(CSkillDesc* desc);
  // Loads every registered description; false when one of them failed (the caller does not look).
  static bool LoadAll();
  // Removes every registered description from the registry and deletes it.
  static void UnloadAll();
  static std::size_t RegisteredCount();
};
