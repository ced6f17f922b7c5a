/*
 * Checks how native variables are lent to a script and taken back. Storage is registered under a
 * name in a CJasBindings, BindAll puts a Pointer variable for each name into the variable map, and
 * that Pointer leads to a value kept by the binding. The tests play the script by changing that
 * value through Bound, then call ReadBackAll, which converts it to the native type and stores it.
 * Until then the native variable keeps its old content, so the order is register, bind, change,
 * read back.
 */
#include "jas/bindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/jas/value_makers.h"

namespace {

// Reads the bound storage as the narrower type the binding wrote, without breaking aliasing rules.
template <class T>
T LoadAs(const void* p) {
  T v;
  // Just the first sizeof(T) bytes are looked at, which are the ones a binding of that width
  // writes, so the result does not depend on byte order.
  std::memcpy(&v, p, sizeof v);
  return v;
}

// What a script reaches through the bound name: the value the Pointer variable points at.
CJasValue& Bound(JasVarMap& variables, const std::string& name) {
  CJasValue* pointer = JasFindValue(variables, name);
  EXPECT_NE(pointer, nullptr) << name;
  EXPECT_EQ(pointer->GetTypeWord(), kJasOwnerBit | kJasPointer);
  // The reference returned from here is to the value that ReadBackAll later converts, so changing
  // it acts like an assignment in a script.
  CJasValue* target = pointer->GetPointerTarget();
  EXPECT_NE(target, nullptr);
  return *target;
}


TEST(JasBindings, ScalarsRoundTrip) {
  float speed = 1.5f;
  std::int32_t count = 3;
  // The largest 32-bit unsigned value, which a double holds exactly; passing through a signed
  // 32-bit type would lose it.
  std::uint32_t mask = 4294967295u;
  double ratio = 0.25;
  std::string label = "old";
  CJasBindings bindings;
  BindJasFloat(bindings, "speed", &speed);
  BindJasLong(bindings, "count", &count);
  BindJasUnsignedInt(bindings, "mask", &mask);
  BindJasDouble(bindings, "ratio", &ratio);
  BindJasString(bindings, "label", &label);
  JasVarMap variables;
  bindings.BindAll(variables);
  EXPECT_EQ(Bound(variables, "speed").GetNumber(), 1.5);
  EXPECT_EQ(Bound(variables, "count").GetNumber(), 3.0);
  EXPECT_EQ(Bound(variables, "mask").GetNumber(), 4294967295.0);
  EXPECT_EQ(Bound(variables, "label").GetString(), "old");

  bindings.ReadBackAll();  // untouched names hand their values back
  EXPECT_EQ(speed, 1.5f);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(mask, 4294967295u);
  EXPECT_EQ(ratio, 0.25);
  EXPECT_EQ(label, "old");

  Bound(variables, "speed").SetNumber(2.5);
  // Conversion to an integer cuts towards zero, so -2.7 becomes -2 and not -3. A string read back
  // as a double gives 0, and a number read back as a string gives a fixed marker text.
  Bound(variables, "count").SetNumber(-2.7);
  Bound(variables, "ratio").SetString("no number");
  Bound(variables, "label").SetNumber(1);
  bindings.ReadBackAll();
  EXPECT_EQ(speed, 2.5f);
  EXPECT_EQ(count, -2);
  EXPECT_EQ(ratio, 0.0);
  EXPECT_EQ(label, "not_string_type");

  // The count holds -2 at this point, so the 0 below proves that a string is written back as zero
  // and not skipped.
  Bound(variables, "count").SetString("x");
  bindings.ReadBackAll();
  EXPECT_EQ(count, 0);
}

TEST(JasBindings, IntegerCodesKeepTheLowBits) {
  struct Case {
    std::uint32_t code;
    double assigned;
    std::int64_t expected;
  };
  // Numbers that do not fit keep their low bits: 300 is 256 + 44 and leaves 44 in a char, 40000 -
  // 65536 gives -25536 in a short, and 65537 wraps to 1. The long is 32 bits wide here. The last
  // two rows pin the results for a number beyond any integer, -1, and for NaN, 0.
  const Case cases[] = {{kJasBindChar, 300, 44},          {kJasBindUnsignedChar, -1, 255},
                        {kJasBindShort, 40000, -25536},   {kJasBindUnsignedShort, 65537, 1},
                        {kJasBindInt, 4294967295.0, -1},  {kJasBindUnsignedLong, -1, 4294967295LL},
                        {kJasBindLong, 1e300, -1},        {kJasBindInt, std::nan(""), 0}};
  for (const Case& c : cases) {
    std::uint64_t storage = 0;  // large enough for every code; read back by the code's own type
    CJasBindings bindings;
    bindings.Add("v", &storage, c.code);
    JasVarMap variables;
    bindings.BindAll(variables);
    Bound(variables, "v").SetNumber(c.assigned);
    bindings.ReadBackAll();
    // Widened to 64 bits so that signed and unsigned results share one type; 4294967295 and -1
    // stay distinct.
    std::int64_t got = 0;
    switch (c.code) {
      case kJasBindChar: got = LoadAs<std::int8_t>(&storage); break;
      case kJasBindUnsignedChar: got = LoadAs<std::uint8_t>(&storage); break;
      case kJasBindShort: got = LoadAs<std::int16_t>(&storage); break;
      case kJasBindUnsignedShort: got = LoadAs<std::uint16_t>(&storage); break;
      case kJasBindInt:
      case kJasBindLong: got = LoadAs<std::int32_t>(&storage); break;
      default: got = LoadAs<std::uint32_t>(&storage); break;
    }
    EXPECT_EQ(got, c.expected) << c.code << " " << c.assigned;
  }
}

// The native elements are not copied into the script's vector, so binding and reading back without
// an assignment empties all three targets.
TEST(JasBindings, VectorsStartEmptyAndConvertElements) {
  std::vector<std::int32_t> ints = {7, 8};
  std::vector<float> floats = {1};
  std::vector<std::string> strings = {"keep?"};
  CJasBindings bindings;
  BindJasIntVector(bindings, "ints", &ints);
  BindJasFloatVector(bindings, "floats", &floats);
  BindJasStringVector(bindings, "strings", &strings);
  JasVarMap variables;
  bindings.BindAll(variables);
  EXPECT_EQ(Bound(variables, "ints").GetVectorElements()->size(), 0u);
  bindings.ReadBackAll();
  EXPECT_TRUE(ints.empty());
  EXPECT_TRUE(floats.empty());
  EXPECT_TRUE(strings.empty());

  bindings.BindAll(variables);
  Bound(variables, "ints").SetVector({N(1), N(2.9), S("a")});
  Bound(variables, "floats").SetVector({N(0.1), S("a")});
  Bound(variables, "strings").SetVector({S("a"), N(2), S("b")});
  bindings.ReadBackAll();
  // Elements of the wrong type differ by vector: a string becomes 0 among numbers, as in 1, 2.9,
  // "a" giving 1, 2, 0, while a number among strings is dropped and the result is shorter.
  EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(floats, (std::vector<float>{0.1f, 0.0f}));
  EXPECT_EQ(strings, (std::vector<std::string>{"a", "b"}));

  // A bound vector that the script turned into something else leaves the target as it was.
  Bound(variables, "ints").SetNumber(3);
  bindings.ReadBackAll();
  EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2, 0}));
}

TEST(JasBindings, MapsFunctionsAndPointerFlag) {
  JasVarMap map;
  JasDefineVariable(map, "k").Value().SetNumber(1);
  CJasFunction function{nullptr, 1};
  std::vector<JasVarMap> maps;
  int untouched = 5;
  CJasBindings bindings;
  bindings.Add("map", &map, kJasBindVarMap);
  bindings.Add("function", &function, kJasBindFunction);
  bindings.Add("maps", &maps, kJasBindVarMap | kJasBindVectorFlag);
  // With the pointer flag the bound value is itself a Pointer without a target, and reading back
  // leaves the integer at 5.
  bindings.Add("ptr", &untouched, kJasBindInt | kJasBindPointerFlag);
  JasVarMap variables;
  bindings.BindAll(variables);
  EXPECT_EQ(Bound(variables, "map").GetContainerMap()->count("k"), 1u);
  EXPECT_EQ(Bound(variables, "function").GetFunctionRecord()->flag, 1);
  CJasValue& ptr = *JasFindValue(variables, "ptr");
  EXPECT_EQ(ptr.GetPointerTarget()->GetType(), kJasPointer);
  EXPECT_EQ(ptr.GetPointerTarget()->GetPointerTarget(), nullptr);

  JasDefineVariable(*Bound(variables, "map").GetContainerMap(), "new");
  Bound(variables, "function").SetNumber(1);  // not a Function: the record stays
  CJasValue container;
  container.SetContainer(map);
  // Only containers are taken into a vector of maps, so the number in the middle is skipped and
  // two of the three elements remain.
  Bound(variables, "maps").SetVector({container, N(1), container});
  bindings.ReadBackAll();
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(function.flag, 1);
  EXPECT_EQ(maps.size(), 2u);
  EXPECT_EQ(untouched, 5);
}

TEST(JasBindings, BindReplacesAVariableOfTheSameName) {
  double x = 4;
  CJasBindings bindings;
  BindJasDouble(bindings, "x", &x);
  JasVarMap variables;
  // The name already holds a string; binding must put its Pointer in place of it, or Bound would
  // find the wrong type.
  JasDefineVariable(variables, "x").Value().SetString("old");
  bindings.BindAll(variables);
  EXPECT_EQ(Bound(variables, "x").GetNumber(), 4.0);
  // After the environment is emptied the Pointer is gone, and the binding keeps the last value.
  Bound(variables, "x").SetNumber(6);
  bindings.ReadBackAll();
  variables.clear();
  EXPECT_EQ(x, 6.0);
  // The value belongs to the binding's entry and not to the variable map, so clearing the map
  // destroys only the Pointer to it.
  EXPECT_EQ(bindings.Entries().front().value.GetNumber(), 6.0);
}

}  // namespace
