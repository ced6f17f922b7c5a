#pragma once
// Bindings tie program variables to script variable names for one run: before the run each bound
// name becomes a Pointer to the binding's value (scripts write *name), after it the value is
// converted back into the program variable.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "jas/framework.h"

// Element types of a binding target (of its elements under the vector flag).
enum : std::uint32_t {
  kJasBindChar = 1,
  kJasBindUnsignedChar = 2,
  kJasBindShort = 3,
  kJasBindUnsignedShort = 4,
  kJasBindInt = 5,
  kJasBindUnsignedInt = 6,
  kJasBindLong = 7,  // 32 bits
  kJasBindUnsignedLong = 8,  // 32 bits
  kJasBindFloat = 9,
  kJasBindDouble = 10,
  kJasBindLongDouble = 11,  // stored as a double
  kJasBindString = 12,
  kJasBindVarMap = 13,
  kJasBindFunction = 14,
  kJasBindCodeMask = 0xffff,
  kJasBindVectorFlag = 1u << 16,  // the target is a std::vector of the coded type
  kJasBindPointerFlag = 1u << 17,
};

// One bound program variable. The target's C++ type follows the code: int8_t, uint8_t, int16_t,
// uint16_t, int32_t, uint32_t, int32_t, uint32_t, float, double, double, std::string, JasVarMap,
// CJasFunction; under the vector flag a std::vector of it.
class CJasBinding {
 public:
  // Converts the target into the value and defines the name in `variables` as a Pointer to the value.
  void Bind(JasVarMap& variables);
  // Converts the value back into the target.
  void ReadBack();

  std::string name;
  CJasValue value;
  void* target = nullptr;
  std::uint32_t flags = 1;
};

// The bindings of a loader, in the order added. Entries never move: a run holds Pointers to them.
class CJasBindings {
 public:
  CJasBinding& Add(std::string name, void* target, std::uint32_t flags);
  void BindAll(JasVarMap& variables);
  void ReadBackAll();

  std::list<CJasBinding>& Entries() { return m_entries; }

 private:
  std::list<CJasBinding> m_entries;
};

void BindJasLong(CJasBindings& bindings, std::string name, std::int32_t* target);
void BindJasUnsignedInt(CJasBindings& bindings, std::string name, std::uint32_t* target);
void BindJasFloat(CJasBindings& bindings, std::string name, float* target);
void BindJasDouble(CJasBindings& bindings, std::string name, double* target);
void BindJasString(CJasBindings& bindings, std::string name, std::string* target);
void BindJasIntVector(CJasBindings& bindings, std::string name, std::vector<std::int32_t>* target);
void BindJasFloatVector(CJasBindings& bindings, std::string name, std::vector<float>* target);
void BindJasStringVector(CJasBindings& bindings, std::string name, std::vector<std::string>* target);
