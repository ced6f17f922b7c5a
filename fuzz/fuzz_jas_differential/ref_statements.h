#pragma once
// Statements: assignment, call statement and declaration, the container prefix that chooses the map a
// statement runs in, and the item that joins the two. Each is carried out as soon as it is read.
#include "fuzz/fuzz_jas_differential/ref_grammar.h"
#include "fuzz/fuzz_jas_differential/ref_paths.h"

namespace jasref {

// statement -> assignment | call ';' | declaration
class CJasStatement : public CJasRuleElement {
 public:
  explicit CJasStatement(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;

 private:
  const CJasScope& scope_;
};

// assignment -> path '=' operand ';'   (the operand of the target's current type; none takes any)
class CJasAssignment : public CJasRuleElement {
 public:
  explicit CJasAssignment(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;

 private:
  const CJasScope& scope_;
};

// declaration -> 'var' identifier ('=' operand ';' | ';')
class CJasDeclaration : public CJasRuleElement {
 public:
  explicit CJasDeclaration(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;

 private:
  const CJasScope& scope_;
};

// prefix -> '::' {path<Container> '::'} | path<Container> '::' {path<Container> '::'}
class CJasContainerPrefix : public CJasRuleElement {
 public:
  CJasContainerPrefix(const CJasScope& start, const CJasScope& outer) : start_(start), outer_(outer) {}
  int Match(CJasInput& in) override;
  // The scope the prefix selected.
  const CJasScope& Result() const { return result_; }

 private:
  const CJasScope& start_;
  const CJasScope& outer_;
  CJasScope result_;
};

// item -> [prefix] statement
class CJasItem : public CJasRuleElement {
 public:
  CJasItem(const CJasScope& start, const CJasScope& outer) : start_(start), outer_(outer) {}
  int Match(CJasInput& in) override;

 private:
  const CJasScope& start_;
  const CJasScope& outer_;
};

}  // namespace jasref
