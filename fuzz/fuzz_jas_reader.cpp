// Arbitrary text through the JAS reader and interpreter, with the arithmetic, logic and core built-ins
// registered. Headless: boxes are recorded, and the record is cleared after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "jas/builtins_core.h"
#include "jas/framework.h"
#include "jas/program.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    CJasFramework environment;
    environment.AddMathFunctions().AddLogicFunctions();
    AddJasCoreBuiltins(environment);
    environment.AddFunction(JasColorRGB, "colorRGB");
    // Containers and bound values cannot be made by a script itself; give it one of each to reach into.
    JasVarMap members;
    JasDefineVariable(members, "x").Value().SetNumber(1);
    JasDefineVariable(members, "add").Value().SetFunction(CJasFunction{JasNop, 1});
    JasDefineVariable(environment.Variables(), "box").Value().SetContainer(members);
    CJasValue bound;
    bound.SetNumber(2);
    JasDefineVariable(environment.Variables(), "bound").Value().SetPointer(&bound);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    RunJasProgram(in, environment.Variables());
  }
  msgbox::ClearRecorded();
  return 0;
}
