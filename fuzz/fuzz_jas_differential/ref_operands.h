#pragma once
// Operands: the typed operand elements, the call of a built-in and the general operand that produces a
// value of any type. They evaluate while they match: a call runs as soon as its ")" has been read.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_jas_differential/ref_framework.h"
#include "fuzz/fuzz_jas_differential/ref_grammar.h"
#include "fuzz/fuzz_jas_differential/ref_paths.h"
#include "jas/value.h"

namespace jasref {

// number_operand -> number | path<Number> | call<Number>
class CJasNumberOperand : public CJasRuleElement {
 public:
  explicit CJasNumberOperand(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;
  double Value() const { return value_; }

 private:
  const CJasScope& scope_;
  double value_ = 0;
};

// string_operand -> string | path<String> | call<String>
class CJasStringOperand : public CJasRuleElement {
 public:
  explicit CJasStringOperand(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;
  const std::string& Text() const { return text_; }

 private:
  const CJasScope& scope_;
  std::string text_;
};

// pointer_operand -> path<Pointer> | '&' path
class CJasPointerOperand : public CJasRuleElement {
 public:
  explicit CJasPointerOperand(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;
  // A Pointer to the value the operand stands for.
  const CJasValue& Pointer() const { return pointer_; }

 private:
  const CJasScope& scope_;
  CJasValue pointer_;
};

// vector_operand -> path<Vector> | '{' '}' | '{' operand {',' operand} '}'
class CJasVectorOperand : public CJasRuleElement {
 public:
  explicit CJasVectorOperand(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;
  const JasValueVector& Elements() const { return elements_; }

 private:
  const CJasScope& scope_;
  JasValueVector elements_;
};

// function_operand -> call | path<Function>
class CJasFunctionOperand : public CJasRuleElement {
 public:
  explicit CJasFunctionOperand(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;
  const CJasFunction& Function() const { return function_; }

 private:
  const CJasScope& scope_;
  CJasFunction function_;
};

// call -> path<Function> '(' [operand {',' operand}] ')'
class CJasCallElement : public CJasRuleElement {
 public:
  explicit CJasCallElement(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;
  const CJasCall& Call() const { return call_; }
  const CJasValue& Result() const { return call_.result; }

 private:
  void Invoke(const CJasPath& function);

  const CJasScope& scope_;
  CJasCall call_;
};

// operand -> number_operand | string_operand | path<Container> | call<Container> | pointer_operand
//          | vector_operand | function_operand
class CJasOperand : public CJasRuleElement {
 public:
  // kind: 1 (kJasNone) for any type, else the one type code the operand must have.
  CJasOperand(std::uint32_t kind, const CJasScope& scope) : kind_(kind), scope_(scope) {}
  int Match(CJasInput& in) override;
  const CJasValue& Value() const { return value_; }

 private:
  int MatchKind(CJasInput& in, std::uint32_t code);

  std::uint32_t kind_;
  const CJasScope& scope_;
  CJasValue value_;
};

// The work a copy of the value costs a run: eight units per value and one per 8 bytes of text, nested
// values included (a Pointer's target is not its content). Charging copies bounds the memory a script
// can build by doubling a value statement after statement.
std::size_t JasValueWeight(const CJasValue& value);

}  // namespace jasref
