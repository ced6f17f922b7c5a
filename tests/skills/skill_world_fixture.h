#pragma once
// A flat 16 x 16 world with a character at (8, 8) (from the characters' tests), the skill folder and the
// helpers the skill tests share: placing characters, giving a slot a skill, running frames and finding the
// objects a skill made.
#include <string>
#include <vector>

#include "skills/skill_desc.h"
#include "tests/characters/living_character_fixture.h"
#include "world/action_world.h"

namespace skilltest {

class SkillWorldTest : public lifetest::LivingCharacterTest {
 protected:
  void SetUp() override {
    LivingCharacterTest::SetUp();
    SetGlobalString("path_skill", "Data/skills/");
    SetGlobalFloat("ch_int_detect_range", 6.0f);
  }
  // Writes the skill's description script and loads it into the registered description.
  template <class Desc>
  Desc* LoadSkill(const std::string& id, const std::string& script) {
    Write("Data/skills/" + id + ".jas", script);
    CSkillDesc* desc = CSkillDesc::Find(id);
    desc->Load(id);
    return static_cast<Desc*>(desc);
  }
  CCharacter* MakeAt(const std::string& name, float x, float y) {
    CCharacter* ch = world_->MakeCharacter(0);
    ch->name = name;
    ch->stats.warnOnCreate = false;
    Place(ch, x, y);
    return ch;
  }
  static void Place(CCharacter* ch, float x, float y) {
    ch->SetPosition(x, y);
    ch->trackedPosition[0] = x;
    ch->trackedPosition[1] = y;
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world_->Update(dt);
  }
  template <class T>
  std::vector<T*> Objects() const {
    std::vector<T*> found;
    for (int i = 0; i < world_->GetLevelObjectCount(); ++i)
      if (auto* t = dynamic_cast<T*>(world_->GetLevelObject(i))) found.push_back(t);
    return found;
  }
};

}  // namespace skilltest
