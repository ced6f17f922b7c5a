// Whole script runs: arbitrary text run through CJasFramework::Run with program variables of every
// binding kind bound in, directly or inside an external container, twice with the same bindings.
// The first byte picks the container name; the rest is the script. Headless: boxes are recorded and
// the record is cleared after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libFuzzer calls this once before the first input, so the setting is in place for every run;
  // the final 1 overwrites a value already in the environment.
  setenv("MORVANE_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kContainers[] = {"", "ext", "_e1", "a_b"};
  // The remainder keeps the index within the four names: a first byte of 6 gives 2, so "_e1".
  // Empty input has no first byte to read and runs an empty script with the empty name.
  std::string container = size > 0 ? kContainers[data[0] % 4] : "";
  std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
  {
    // The unsigned values lie above the signed range of their width, so a mix-up of sign shows:
    // 200 read as signed 8-bit is -56, and 60000 as signed 16-bit is -5536.
    std::int8_t c = -5;
    std::uint8_t uc = 200;
    std::int16_t s = -300;
    std::uint16_t us = 60000;
    std::int32_t i = 7, l = -7;
    std::uint32_t ui = 4294967295u, ul = 1;
    float f = 0.5f;
    double d = 2, ld = 3;
    std::string str = "text";
    JasVarMap map;
    JasDefineVariable(map, "m").Value().SetNumber(1);
    CJasFunction function{JasNop, 1};
    std::vector<std::int32_t> ints = {1};
    std::vector<float> floats = {2};
    std::vector<double> doubles = {3};
    std::vector<std::string> strings = {"s"};
    std::vector<JasVarMap> maps(1);
    std::vector<CJasFunction> functions(1);
    std::vector<std::uint8_t> bytes = {9};

    // Declared after the variables whose addresses it is given, so it is destroyed before them.
    CJasBindings bindings;
    bindings.Add("c", &c, kJasBindChar);
    bindings.Add("uc", &uc, kJasBindUnsignedChar);
    bindings.Add("s", &s, kJasBindShort);
    bindings.Add("us", &us, kJasBindUnsignedShort);
    bindings.Add("i", &i, kJasBindInt);
    BindJasLong(bindings, "l", &l);
    BindJasUnsignedInt(bindings, "ui", &ui);
    bindings.Add("ul", &ul, kJasBindUnsignedLong);
    BindJasFloat(bindings, "f", &f);
    BindJasDouble(bindings, "d", &d);
    bindings.Add("ld", &ld, kJasBindLongDouble);
    BindJasString(bindings, "str", &str);
    bindings.Add("map", &map, kJasBindVarMap);
    bindings.Add("fn", &function, kJasBindFunction);
    BindJasIntVector(bindings, "ints", &ints);
    BindJasFloatVector(bindings, "floats", &floats);
    // The address is that of the std::vector itself; the kind names its element type and the flag
    // marks the vector.
    bindings.Add("doubles", &doubles, kJasBindDouble | kJasBindVectorFlag);
    BindJasStringVector(bindings, "strings", &strings);
    bindings.Add("maps", &maps, kJasBindVarMap | kJasBindVectorFlag);
    bindings.Add("fns", &functions, kJasBindFunction | kJasBindVectorFlag);
    bindings.Add("bytes", &bytes, kJasBindUnsignedChar | kJasBindVectorFlag);
    bindings.Add("ptr", nullptr, kJasBindInt | kJasBindPointerFlag);

    // Lives outside the loop, so the second run meets the state the first one left.
    CJasFramework environment;
    for (int run = 0; run < 2; ++run) {
      environment.AddMathFunctions().AddLogicFunctions();
      environment.AddFunction(JasColorRGB, "colorRGB");
      // A new stream each pass, since the first run consumes its own.
      std::istringstream in(text);
      environment.Run(in, bindings, container);
    }
  }
  // Comes after the block closes, so boxes recorded during destruction are cleared too.
  msgbox::ClearRecorded();
  return 0;
}
