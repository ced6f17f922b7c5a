#include "skills/skill_desc.h"

#include "characters/character.h"
#include "platform/message_box.h"

namespace {

// The registered descriptions; those still registered when the program ends go with it.
struct CSkillRegistry {
  ~CSkillRegistry() {
    for (CSkillDesc* desc : descs) delete desc;
  }
  std::vector<CSkillDesc*> descs;
};

std::vector<CSkillDesc*>& Registry() {
  static CSkillRegistry registry;
  return registry.descs;
}

}  // namespace

CSkill::~CSkill() {
  // The skill's effect on its character ends with it.
  for (auto& handle : modifiers) handle->DeleteModifier();
}

CSkill* CSkillDesc::MakeSkill(CCharacter* character) {
  auto* skill = new CSkill;
  skill->owner = character;
  Add(skill);
  AttachModifiers(skill, character);
  return skill;
}

void CSkillDesc::AttachModifiers(CSkill* skill, CCharacter* character) const {
  if (character == nullptr) return;
  for (const CSkillAttributeModifier& m : attributeModifiers) {
    auto handle = std::make_unique<TStatModifierRef>();
    handle->CreateModifier(m.mul, m.add);
    character->stats.Get(m.attribute).AddModifier(*handle);
    skill->modifiers.push_back(std::move(handle));
  }
}

void CSkillDesc::Register(CSkillDesc* desc) {
  if (desc) Registry().push_back(desc);
}

bool CSkillDesc::LoadAll() {
  bool all = true;
  for (CSkillDesc* desc : Registry()) all = desc->Load() && all;
  return all;
}

void CSkillDesc::UnloadAll() {
  std::vector<CSkillDesc*> descs;
  descs.swap(Registry());
  for (CSkillDesc* desc : descs) delete desc;
}

std::size_t CSkillDesc::RegisteredCount() { return Registry().size(); }

CSkillDesc* CSkillDesc::Find(const std::string& identifier) {
  CSkillDesc* first = nullptr;
  for (CSkillDesc* desc : Registry()) {
    if (desc->identifier == identifier) return desc;
    if (first == nullptr || desc->identifier < first->identifier) first = desc;
  }
  ShowMessageBox("Skill Desc Error!", identifier + " is an unrecognized skill identifier.", MsgButtons::Ok,
                 MsgIcon::Warning);
  return first;
}
