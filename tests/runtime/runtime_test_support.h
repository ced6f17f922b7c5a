#pragma once
// Shared helpers of the script runtime's tests: running text in a script context and a fixture that
// starts every test from an empty runtime with its folders pointing at the test scripts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/random.h"
#include "runtime/action_scripts.h"
#include "runtime/context.h"
#include "tests/support/box_texts.h"
#include "tests/support/global_settings.h"

namespace runtime_test {

inline bool RunScript(const std::string& text) {
  CJasContext context;
  std::istringstream in(text);
  return context.Run(in);
}

// The number an expression yields in a context ("*n=" + expression + ";"); `fallback` when it yields none.
inline double EvalNumber(const std::string& expression, double fallback = -12345) {
  CJasContext context;
  double n = fallback;
  std::istringstream in("*n=" + expression + ";");
  context.RunWithNumber(in, &n, "n");
  return n;
}

inline std::string EvalString(const std::string& expression, const std::string& fallback = "<none>") {
  CJasContext context;
  std::string s = fallback;
  std::istringstream in("*s=" + expression + ";");
  context.RunWithString(in, &s, "s");
  return s;
}

using ::SetGlobalString;

inline std::string ScriptFolder() { return std::string(MORVANE_SOURCE_DIR) + "/tests/runtime/scripts/"; }

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ActionScripts::Reset();
    ActionScripts::SetTimeScale(1.0f);
    GameRandom::ResetForTests();
    SetGlobalString("path_script", ScriptFolder());
    msgbox::ClearRecorded();
  }
  void TearDown() override { ActionScripts::Reset(); }

  static double Avar(const std::string& name) { return ActionScripts::ActionVars().GetNumber(name); }
};

}  // namespace runtime_test
