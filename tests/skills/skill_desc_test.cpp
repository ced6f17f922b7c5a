// The skill-description registry: LoadAll loads every description, UnloadAll deletes them all.
#include "skills/skill_desc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class FakeDesc : public CSkillDesc {
 public:
  FakeDesc(std::string name, bool loads) : name_(std::move(name)), loads_(loads) {}
  ~FakeDesc() override { g_log.push_back("~" + name_); }
  bool Load() override {
    g_log.push_back(name_ + ".Load");
    return loads_;
  }

 private:
  std::string name_;
  bool loads_;
};

TEST(SkillDescRegistry, LoadAllTriesEveryDescriptionAndUnloadAllDeletesThem) {
  CSkillDesc::UnloadAll();
  g_log.clear();
  CSkillDesc::Register(new FakeDesc("boom", false));
  CSkillDesc::Register(new FakeDesc("flare", true));
  CSkillDesc::Register(nullptr);
  EXPECT_EQ(CSkillDesc::RegisteredCount(), 2u);
  EXPECT_FALSE(CSkillDesc::LoadAll());
  CSkillDesc::UnloadAll();
  EXPECT_EQ(CSkillDesc::RegisteredCount(), 0u);
  EXPECT_EQ(g_log, (std::vector<std::string>{"boom.Load", "flare.Load", "~boom", "~flare"}));
  EXPECT_TRUE(CSkillDesc::LoadAll());
}

}  // namespace
