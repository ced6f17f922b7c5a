#pragma once
// A control type for tests that runs its text as the script control will: in a fresh context after
// RegisterBuiltins, so the this_* built-ins act on its owner. Registered as "scripted"; its record is
// its text.
#include <istream>
#include <ostream>
#include <string>

#include "characters/character.h"
#include "controls/char_control.h"
#include "runtime/context.h"

namespace chartest {

class CTestScriptControl : public CCharControl {
 public:
  void Update(float) override {}
  bool Init(const std::string& text, const std::string&) override {
    text_ = text;
    CJasContext context;
    RegisterBuiltins(context);
    context.Run(text);
    return true;
  }
  bool Save(std::ostream& out) override {
    out << text_ << '\0';
    return static_cast<bool>(out);
  }
  bool Load(std::istream& in) override { return static_cast<bool>(std::getline(in, text_, '\0')); }

  std::string text_;
};

class CTestScriptControlMaker : public CCharControlMaker {
 public:
  CCharControl* Create(CCharacter* owner) override {
    auto* control = new CTestScriptControl;
    control->owner = owner;
    return control;
  }
};

inline void RegisterTestScriptControl() {
  static CTestScriptControlMaker maker;
  GetControlMakers()["scripted"] = &maker;
}

}  // namespace chartest
