#pragma once
// Shared set-up of the character tests: a world of the world tests' fixture with a flat 16 x 16 level of
// grass, the character globals, recording control makers and a character made by the world.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "controls/char_control.h"
#include "jas/globals.h"
#include "tests/world/world_fixture.h"

namespace lifetest {

// What the recording controls were asked to do, in order: "init <type> <label> <text>", "update <type>",
// "delete <type>".
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class CRecordingControl : public CCharControl {
 public:
  explicit CRecordingControl(std::string type) : type_(std::move(type)) {}
  ~CRecordingControl() override { Log().push_back("delete " + type_); }
  void Update(float) override { Log().push_back("update " + type_); }
  bool Init(const std::string& text, const std::string& label) override {
    Log().push_back("init " + type_ + " " + label + " " + text);
    return true;
  }
  // A record of its own: the type's length and the type, so that a load can check it read its own.
  bool Save(std::ostream& out) override {
    out << static_cast<char>(type_.size()) << type_;
    return static_cast<bool>(out);
  }
  bool Load(std::istream& in) override {
    const int n = in.get();
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return in && text == type_;
  }

 private:
  std::string type_;
};

class CRecordingMaker : public CCharControlMaker {
 public:
  explicit CRecordingMaker(std::string type) : type_(std::move(type)) {}
  CCharControl* Create(CCharacter* owner) override {
    auto* control = new CRecordingControl(type_);
    control->owner = owner;
    return control;
  }

 private:
  std::string type_;
};

inline void RegisterRecordingMakers() {
  static CRecordingMaker walk("walk"), guard("guard");
  GetControlMakers()["walk"] = &walk;
  GetControlMakers()["guard"] = &guard;
}

class LivingCharacterTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Log().clear();
    RegisterRecordingMakers();
    for (const char* sub : {"characters"}) worldtest::fs::create_directories(root_ / "Data" / sub);
    SetGlobalString("path_character", "Data/characters/");
    SetGlobalFloat("ch_int_detect_range", 1.0f);
    WriteTexture("leak.tga");
    world_->NewLevel("field", 16, 16);
    CActionWorld::Current = world_.get();
    character_ = world_->MakeCharacter(0);
    character_->stats.warnOnCreate = false;
    character_->SetPosition(8.0f, 8.0f);
    character_->SetBaseHeight(world_->GetTerrain().GetGroundHeight(8.0f, 8.0f));
    // A world outside a session steers its characters toward the place last received for them; start
    // that at the character's own place.
    character_->trackedPosition[0] = character_->trackedPosition[1] = 8.0f;
  }

  CRigidBody* Body() const { return character_->GetShape()->GetRigidBody(); }
  void SetStat(const std::string& name, double v) { character_->stats.Get(name).SetBase(v); }
  double Stat(const std::string& name) { return character_->stats.Get(name).GetValue(); }

  CCharacter* character_ = nullptr;
};

}  // namespace lifetest
