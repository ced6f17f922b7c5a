/*
 * Checks CJasValue, the script value whose type word joins a type to an owner bit, and the
 * JasVarMap that holds named variables. The tests turn on who holds a payload: setters make owned
 * copies, Assign from a borrowed value shares its payload, and SetOwnedCopy clones it. Pointers
 * are the exception, since copies of one lead to the same target and read as null once that target
 * is destroyed. The remaining tests cover reads of the wrong type, moves, gathering from Vectors,
 * built-in calls and the order of names.
 */
#include "jas/value.h"

#include <gtest/gtest.h>

#include "jas/framework.h"

namespace {

CJasValue Number(double x) {
  CJasValue v;
  v.SetNumber(x);
  return v;
}

CJasValue String(const std::string& s) {
  CJasValue v;
  v.SetString(s);
  return v;
}

TEST(JasValue, NewAndClearedValuesHaveTypeWordOne) {
  CJasValue v;
  EXPECT_EQ(v.GetTypeWord(), 1u);
  v.SetString("abc");
  EXPECT_EQ(v.GetTypeWord(), kJasOwnerBit | kJasString);
  v.Clear();
  EXPECT_EQ(v.GetTypeWord(), 1u);
}

// No getter converts: the String "12" reads as 0, not 12. The text for a non-String is an ordinary
// string, so a caller that must tell the cases apart has to check the type.
TEST(JasValue, ReadingTheWrongTypeGivesNeutralResults) {
  EXPECT_EQ(String("12").GetNumber(), 0.0);
  EXPECT_EQ(Number(3).GetString(), "not_string_type");
  EXPECT_EQ(CJasValue().GetString(), "not_string_type");
  EXPECT_EQ(Number(3).GetContainerMap(), nullptr);
  EXPECT_EQ(Number(3).GetPointerTarget(), nullptr);
}

TEST(JasValue, SettersMakeOwnedValues) {
  CJasValue v;
  JasVarMap map;
  JasDefineVariable(map, "a").Value().SetNumber(1);
  v.SetContainer(map);
  EXPECT_EQ(v.GetTypeWord(), kJasOwnerBit | kJasContainer);
  // The map is copied, not adopted, so the local one may change or go away without touching the
  // value.
  EXPECT_NE(v.GetContainerMap(), &map);
  EXPECT_EQ(v.GetContainerMap()->at("a").Value().GetNumber(), 1.0);
  v.SetVector({Number(1), String("x")});
  EXPECT_EQ(v.GetTypeWord(), kJasOwnerBit | kJasVector);
  ASSERT_EQ(v.GetVectorElements()->size(), 2u);
  EXPECT_EQ((*v.GetVectorElements())[1].GetString(), "x");
  v.SetFunction({nullptr, 1});
  EXPECT_EQ(v.GetTypeWord(), kJasOwnerBit | kJasFunction);
  EXPECT_EQ(v.GetFunctionRecord()->flag, 1);
}

TEST(JasValue, AssignFromBorrowedContainerSharesTheMap) {
  JasVarMap external;
  JasDefineVariable(external, "x").Value().SetNumber(7);
  // A borrowed value is made with SetOwner(false) over an owned one whose payload is then given up.
  CJasValue first;
  first.SetContainer(external);
  JasVarMap* shared = first.GetContainerMap();
  // From here no value owns the map. The checks below are EXPECTs, which carry on after a failure,
  // so the hand-back at the end is still reached.
  first.SetOwner(false);

  CJasValue copy;
  copy.Assign(first);
  EXPECT_EQ(copy.GetTypeWord(), kJasContainer);
  EXPECT_EQ(copy.GetContainerMap(), shared);
  // Clearing a borrower must leave the map alone, because first still reads it.
  copy.Clear();
  EXPECT_EQ(first.GetContainerMap(), shared);
  EXPECT_EQ(first.GetContainerMap()->at("x").Value().GetNumber(), 7.0);

  CJasValue owned;
  owned.SetOwnedCopy(first);
  EXPECT_EQ(owned.GetTypeWord(), kJasOwnerBit | kJasContainer);
  EXPECT_NE(owned.GetContainerMap(), shared);
  EXPECT_EQ(owned.GetContainerMap()->at("x").Value().GetNumber(), 7.0);

  first.SetOwner(true);  // give the map back to an owner so it is freed
}

TEST(JasValue, CopyOfVectorHoldingPointerSharesTheTarget) {
  CJasValue target = Number(5);
  CJasValue pointer;
  pointer.SetPointer(&target);
  CJasValue vec;
  vec.SetVector({pointer});
  CJasValue copy;
  copy.Assign(vec);
  ASSERT_EQ(copy.GetVectorElements()->size(), 1u);
  EXPECT_EQ((*copy.GetVectorElements())[0].GetPointerTarget(), &target);
  EXPECT_EQ(target.GetNumber(), 5.0);
}

// An owned copy of None does nothing, so it can't be used to empty a value; Clear does that.
TEST(JasValue, OwnedCopyFromNoneLeavesTheTargetAlone) {
  CJasValue v = Number(4);
  v.SetOwnedCopy(CJasValue());
  EXPECT_EQ(v.GetTypeWord(), kJasOwnerBit | kJasNumber);
  EXPECT_EQ(v.GetNumber(), 4.0);
}

// Assigning a value to itself loses its payload: "abc" is gone and the value is None, so a caller
// that may meet its own target has to test for that first.
TEST(JasValue, SelfAssignmentEndsAsNone) {
  CJasValue v = String("abc");
  CJasValue& alias = v;
  v.Assign(alias);
  EXPECT_EQ(v.GetTypeWord(), 1u);
}

TEST(JasValue, GetContainersAndFunctions) {
  JasVarMap map;
  JasDefineVariable(map, "k");
  CJasValue container;
  container.SetContainer(map);
  CJasValue function;
  function.SetFunction({nullptr, 1});
  CJasValue vec;
  vec.SetVector({Number(1), container, String("s"), function});

  // Three maps are there beforehand to show that the output is replaced: appending would give
  // four, not one. Elements of other types are skipped without failing the call.
  std::vector<JasVarMap> maps(3);
  EXPECT_TRUE(vec.GetContainers(maps));
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].count("k"), 1u);

  std::vector<CJasFunction> functions;
  EXPECT_TRUE(vec.GetFunctions(functions));
  EXPECT_EQ(functions.size(), 1u);

  // On a value that is no Vector the call returns false and leaves the output as it was, here
  // still two maps.
  maps.assign(2, JasVarMap());
  EXPECT_FALSE(Number(1).GetContainers(maps));
  EXPECT_EQ(maps.size(), 2u);

  CJasValue empty;
  empty.SetVector({});
  EXPECT_TRUE(empty.GetContainers(maps));
  EXPECT_TRUE(maps.empty());
}

TEST(JasValue, InvokeCallsOnlyFlagOne) {
  // The lambda captures nothing, so its counter has to be static.
  static int calls = 0;
  JasBuiltin handler = [](CJasCall& call) {
    ++calls;
    call.result.SetNumber(1);
    return -1;
  };
  CJasCall call;
  CJasFunction{handler, 0}.Invoke(&call);
  EXPECT_EQ(calls, 0);
  // Invoke hands back the call it was given; the handler's -1 doesn't show in that result.
  EXPECT_EQ((CJasFunction{handler, 1}.Invoke(&call)), &call);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(call.result.GetNumber(), 1.0);
}

// A Pointer whose target is gone acts like a Pointer to nothing.
TEST(JasPointer, ErasedVariableMakesThePointerStale) {
  JasVarMap map;
  JasDefineVariable(map, "x").Value().SetNumber(1);
  CJasValue pointer;
  pointer.SetPointer(JasFindValue(map, "x"));
  CJasValue copy(pointer);
  EXPECT_EQ(pointer.GetPointerTarget(), JasFindValue(map, "x"));
  // Reassigning the target keeps the Pointer valid: it follows the variable, not the payload.
  JasFindValue(map, "x")->SetString("now a string");
  EXPECT_EQ(pointer.GetPointerTarget()->GetString(), "now a string");
  map.erase("x");
  EXPECT_EQ(pointer.GetPointerTarget(), nullptr);
  EXPECT_EQ(copy.GetPointerTarget(), nullptr);
  // A new variable of the same name is another value.
  JasDefineVariable(map, "x").Value().SetNumber(2);
  EXPECT_EQ(pointer.GetPointerTarget(), nullptr);
}

TEST(JasPointer, GrowingAVectorMakesElementPointersStale) {
  CJasValue vec;
  vec.SetVector({Number(1)});
  JasValueVector& elements = *vec.GetVectorElements();
  // With spare capacity dropped, the pushes below outgrow the storage and move the element, which
  // ends the life of the value the Pointer watched.
  elements.shrink_to_fit();
  CJasValue pointer;
  pointer.SetPointer(&elements[0]);
  ASSERT_EQ(pointer.GetPointerTarget(), &elements[0]);
  for (int i = 0; i < 100; ++i) elements.push_back(Number(i));
  EXPECT_EQ(pointer.GetPointerTarget(), nullptr);
  EXPECT_EQ(elements[0].GetNumber(), 1.0);  // the moved payload survived the move
}

TEST(JasPointer, NullAndClearedPointers) {
  CJasValue pointer;
  pointer.SetPointer(nullptr);
  // A Pointer to nothing still has the Pointer type, which sets it apart from None.
  EXPECT_EQ(pointer.GetTypeWord(), kJasOwnerBit | kJasPointer);
  EXPECT_EQ(pointer.GetPointerTarget(), nullptr);
  CJasValue* heap = new CJasValue(Number(3));
  pointer.SetPointer(heap);
  CJasValue owned;
  owned.SetOwnedCopy(pointer);
  EXPECT_EQ(owned.GetPointerTarget(), heap);
  delete heap;
  EXPECT_EQ(owned.GetPointerTarget(), nullptr);
}

TEST(JasValue, MoveStealsThePayload) {
  CJasValue a = String("text");
  CJasValue b(std::move(a));
  EXPECT_EQ(a.GetTypeWord(), 1u);
  EXPECT_EQ(b.GetString(), "text");
  CJasValue c = Number(2);
  c = std::move(b);
  EXPECT_EQ(c.GetString(), "text");
}

TEST(JasVarMap, CopyIsDeep) {
  JasVarMap original;
  JasDefineVariable(original, "s").Value().SetString("a");
  JasVarMap copy = original;
  copy.at("s").Value().SetString("b");
  EXPECT_EQ(original.at("s").Value().GetString(), "a");
  EXPECT_EQ(copy.at("s").Name(), "s");
}

// The byte 0xe9 is 233 unsigned but -23 as a signed char, which would sort it first instead of
// last. "B" (66) comes before "a" (97), and a prefix before the longer name.
TEST(JasVarMap, NamesCompareAsUnsignedBytes) {
  JasVarMap map;
  JasDefineVariable(map, "\xe9");
  JasDefineVariable(map, "ab");
  JasDefineVariable(map, "a");
  JasDefineVariable(map, "B");
  std::vector<std::string> order;
  for (auto& entry : map) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "\xe9"}));
}

}  // namespace
