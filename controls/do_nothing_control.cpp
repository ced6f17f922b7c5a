#include "controls/do_nothing_control.h"

CCharControl* CDoNothingControlMaker::Create(CCharacter* owner) {
  auto* control = new CDoNothingControl;
  control->owner = owner;
  return control;
}

namespace {

const bool kRegistered = [] {
  static CDoNothingControlMaker maker;
  GetControlMakers()[kDoNothingControl] = &maker;
  return true;
}();

}  // namespace
