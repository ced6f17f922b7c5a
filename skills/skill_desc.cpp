#include "skills/skill_desc.h"

#include <vector>

namespace {

std::vector<CSkillDesc*>& Registry() {
  static std::vector<CSkillDesc*> registry;
  return registry;
}

}  // namespace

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
