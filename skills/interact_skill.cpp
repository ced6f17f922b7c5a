// The "interact" skill, which every character carries in its first slot. What it does when activated
// comes with the skills' own subsystem; its description changes no stats.
#include "skills/skill_desc.h"

namespace {

class CInteractSkillDesc : public CSkillDesc {
 public:
  CInteractSkillDesc() : CSkillDesc("interact") {}
  bool Load() override { return true; }
};

const bool registered = [] {
  CSkillDesc::Register(new CInteractSkillDesc);
  return true;
}();

}  // namespace
