/*
 * Carries values between native variables and script variables by way of a value held in each
 * binding. Bind loads that value from the target and defines a script variable pointing at it;
 * ReadBack stores it into the target again. BindAll therefore belongs before the script runs and
 * ReadBackAll after it. The target pointer is untyped, so the code in the flags alone decides how
 * it is cast and must match the variable's real type.
 */
#include "jas/bindings.h"

#include "jas/numeric.h"

namespace {

// The integer types of codes 1 to 8, in code order.
template <class F>
void WithIntegerType(std::uint32_t code, F&& f) {
  // The callback gets a zero whose only use is its type, which a generic lambda recovers with
  // decltype. The long codes mean 32 bits here, whatever the platform's long is.
  switch (code) {
    case kJasBindChar: f(std::int8_t{}); break;
    case kJasBindUnsignedChar: f(std::uint8_t{}); break;
    case kJasBindShort: f(std::int16_t{}); break;
    case kJasBindUnsignedShort: f(std::uint16_t{}); break;
    case kJasBindInt: f(std::int32_t{}); break;
    case kJasBindUnsignedInt: f(std::uint32_t{}); break;
    case kJasBindLong: f(std::int32_t{}); break;
    case kJasBindUnsignedLong: f(std::uint32_t{}); break;
    default: break;
  }
}

// Relies on the integer codes being contiguous, with char the lowest and unsigned long the
// highest.
bool IsIntegerCode(std::uint32_t code) { return code >= kJasBindChar && code <= kJasBindUnsignedLong; }

// A Number element becomes its truncated low bits, anything else 0.
template <class T>
T IntegerFrom(const CJasValue& v) {
  // For example, 300.7 read into an unsigned char becomes 300, then 44.
  return v.GetType() == kJasNumber ? JasWrapToInt<T>(v.GetNumber()) : T{0};
}

// Replaces the target's elements instead of appending, so an empty script vector empties the
// target.
void ReadBackVector(std::uint32_t code, const JasValueVector& elements, void* target) {
  if (IsIntegerCode(code)) {
    WithIntegerType(code, [&](auto zero) {
      using T = decltype(zero);
      auto& out = *static_cast<std::vector<T>*>(target);
      out.clear();
      // A non-number still takes a place: 1, "x", 3 gives 1, 0, 3.
      for (const CJasValue& e : elements) out.push_back(IntegerFrom<T>(e));
    });
    return;
  }
  switch (code) {
    case kJasBindFloat: {
      auto& out = *static_cast<std::vector<float>*>(target);
      out.clear();
      for (const CJasValue& e : elements) out.push_back(static_cast<float>(e.GetNumber()));
      break;
    }
    case kJasBindDouble:
    // Both codes use double, so a long double target would not fit this cast.
    case kJasBindLongDouble: {
      auto& out = *static_cast<std::vector<double>*>(target);
      out.clear();
      for (const CJasValue& e : elements) out.push_back(e.GetNumber());
      break;
    }
    case kJasBindString: {
      auto& out = *static_cast<std::vector<std::string>*>(target);
      out.clear();
      // Non-strings are skipped, not blanked, so later elements move up: "a", 5, "b" gives "a",
      // "b".
      for (const CJasValue& e : elements)
        if (e.GetType() == kJasString) out.push_back(e.GetString());
      break;
    }
    default: break;
  }
}

}  // namespace

void CJasBinding::Bind(JasVarMap& variables) {
  const std::uint32_t code = flags & kJasBindCodeMask;
  // The vector flag is tested before the null check, so a vector binding starts empty even without
  // a target.
  if (flags & kJasBindVectorFlag) {
    value.SetVector({});  // the target's present elements are not passed to the script
  } else if (flags & kJasBindPointerFlag) {
    value.SetPointer(nullptr);
  } else if (target == nullptr) {
    // Nothing to read: the value stays as it was.
  } else if (IsIntegerCode(code)) {
    WithIntegerType(code, [&](auto zero) {
      using T = decltype(zero);
      value.SetNumber(static_cast<double>(*static_cast<const T*>(target)));
    });
  } else {
    switch (code) {
      case kJasBindFloat: value.SetNumber(*static_cast<const float*>(target)); break;
      case kJasBindDouble:
      case kJasBindLongDouble: value.SetNumber(*static_cast<const double*>(target)); break;
      case kJasBindString: value.SetString(*static_cast<const std::string*>(target)); break;
      case kJasBindVarMap: value.SetContainer(*static_cast<const JasVarMap*>(target)); break;
      case kJasBindFunction: value.SetFunction(*static_cast<const CJasFunction*>(target)); break;
      default: break;
    }
  }
  // The variable refers to this binding's value instead of copying it, which is how script
  // assignments reach ReadBack. The binding must stay at the same address while the script can use
  // the variable.
  JasDefineVariable(variables, name).Value().SetPointer(&value);
}

void CJasBinding::ReadBack() {
  // Pointer bindings go one way: they start null in Bind, and their target is not written here.
  if (flags & kJasBindPointerFlag || target == nullptr) return;
  const std::uint32_t code = flags & kJasBindCodeMask;
  if (flags & kJasBindVectorFlag) {
    const JasValueVector* elements = value.GetVectorElements();
    // Without an element list the target keeps what it had.
    if (elements == nullptr) return;
    if (code == kJasBindVarMap)
      value.GetContainers(*static_cast<std::vector<JasVarMap>*>(target));
    else if (code == kJasBindFunction)
      value.GetFunctions(*static_cast<std::vector<CJasFunction>*>(target));
    else
      ReadBackVector(code, *elements, target);
    return;
  }
  if (IsIntegerCode(code)) {
    WithIntegerType(code, [&](auto zero) {
      using T = decltype(zero);
      *static_cast<T*>(target) = IntegerFrom<T>(value);
    });
    return;
  }
  switch (code) {
    case kJasBindFloat: *static_cast<float*>(target) = static_cast<float>(value.GetNumber()); break;
    case kJasBindDouble:
    case kJasBindLongDouble: *static_cast<double*>(target) = value.GetNumber(); break;
    case kJasBindString: *static_cast<std::string*>(target) = value.GetString(); break;
    case kJasBindVarMap:
      // Without a map the target stays unchanged, and likewise for functions below; an integer
      // target would become 0 instead.
      if (const JasVarMap* map = value.GetContainerMap()) *static_cast<JasVarMap*>(target) = *map;
      break;
    case kJasBindFunction:
      if (const CJasFunction* function = value.GetFunctionRecord())
        *static_cast<CJasFunction*>(target) = *function;
      break;
    default: break;
  }
}

// Only records the binding. The target is first read in Bind, so changes made to it before then
// still reach the script.
CJasBinding& CJasBindings::Add(std::string name, void* target, std::uint32_t flags) {
  CJasBinding& binding = m_entries.emplace_back();
  binding.name = std::move(name);
  binding.target = target;
  binding.flags = flags;
  return binding;
}

void CJasBindings::BindAll(JasVarMap& variables) {
  for (CJasBinding& binding : m_entries) binding.Bind(variables);
}

void CJasBindings::ReadBackAll() {
  for (CJasBinding& binding : m_entries) binding.ReadBack();
}

// These helpers pair each pointer type with its matching code, so the later cast from the untyped
// target is right.
void BindJasLong(CJasBindings& b, std::string name, std::int32_t* target) { b.Add(std::move(name), target, kJasBindLong); }
void BindJasUnsignedInt(CJasBindings& b, std::string name, std::uint32_t* target) {
  b.Add(std::move(name), target, kJasBindUnsignedInt);
}
void BindJasFloat(CJasBindings& b, std::string name, float* target) { b.Add(std::move(name), target, kJasBindFloat); }
void BindJasDouble(CJasBindings& b, std::string name, double* target) { b.Add(std::move(name), target, kJasBindDouble); }
void BindJasString(CJasBindings& b, std::string name, std::string* target) {
  b.Add(std::move(name), target, kJasBindString);
}
void BindJasIntVector(CJasBindings& b, std::string name, std::vector<std::int32_t>* target) {
  // The flag is combined with the element type's code; Bind and ReadBack separate them again with
  // the code mask.
  b.Add(std::move(name), target, kJasBindLong | kJasBindVectorFlag);
}
void BindJasFloatVector(CJasBindings& b, std::string name, std::vector<float>* target) {
  b.Add(std::move(name), target, kJasBindFloat | kJasBindVectorFlag);
}
void BindJasStringVector(CJasBindings& b, std::string name, std::vector<std::string>* target) {
  b.Add(std::move(name), target, kJasBindString | kJasBindVectorFlag);
}
