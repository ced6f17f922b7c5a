#include "controls/char_control.h"

namespace {

CCharacter* g_builtinCharacter = nullptr;

}  // namespace

void CCharControl::RegisterBuiltins(CJasContext& context) { g_builtinCharacter = owner; }

CCharacter* CCharControl::GetBuiltinCharacter() { return g_builtinCharacter; }

void CCharControl::ForgetCharacter(const CCharacter* character) {
  if (g_builtinCharacter == character) g_builtinCharacter = nullptr;
}

std::map<std::string, CCharControlMaker*>& GetControlMakers() {
  static std::map<std::string, CCharControlMaker*> makers;
  return makers;
}
