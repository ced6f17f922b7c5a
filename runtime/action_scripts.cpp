#include "runtime/action_scripts.h"

#include "jas/globals.h"

#include <sstream>

namespace {

struct RuntimeState {
  CJasGlobals actionVars;
  CAudioSystem* soundHandler = nullptr;
};

RuntimeState& State() {
  static RuntimeState state;
  return state;
}

}  // namespace

namespace ActionScripts {

void Reset() { State().actionVars.Clear(); }

void SetSoundHandler(CAudioSystem* audio) { State().soundHandler = audio; }

CAudioSystem* GetSoundHandler() { return State().soundHandler; }

CJasGlobals& ActionVars() { return State().actionVars; }

std::string GetDumpText() {
  std::ostringstream out;
  out << "Avars:\n\n";
  State().actionVars.Print(out);
  out << "\n\nTimers:\n\n";
  return out.str();
}

}  // namespace ActionScripts
