#include "fuzz/fuzz_jas_differential/ref_statements.h"

#include "fuzz/fuzz_jas_differential/ref_framework.h"
#include "fuzz/fuzz_jas_differential/ref_operands.h"
#include "fuzz/fuzz_jas_differential/ref_reader.h"

namespace jasref {

// statement -> assignment | call ';' | declaration
int CJasStatement::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  {
    CJasAssignment assignment(scope_);
    if (MatchJasSequence(in, {&assignment}) == 1) return 1;
  }
  {
    CJasCallElement call(scope_);
    CJasLiteral semicolon(";");
    if (MatchJasSequence(in, {&call, &semicolon}) == 1) return 1;
  }
  CJasDeclaration declaration(scope_);
  return MatchJasSequence(in, {&declaration});
}

// assignment -> path '=' operand ';'
int CJasAssignment::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  CJasPath target(kJasAllTypes, kJasPathAllForms, scope_);
  CJasLiteral equals("="), semicolon(";");
  if (MatchJasSequence(in, {&target, &equals}) != 1 || target.Target() == nullptr) return -1;
  CJasOperand operand(target.Target()->GetType(), scope_);
  if (MatchJasSequence(in, {&operand, &semicolon}) != 1) return -1;
  // The target is fetched again: the right-hand side may have run built-ins that removed or moved it.
  // A target that is gone leaves the statement without a match, like a missing one.
  CJasValue* stored = target.Target();
  if (stored == nullptr) return -1;
  stored->Assign(operand.Value());
  return 1;
}

// declaration -> 'var' identifier ('=' operand ';' | ';')
int CJasDeclaration::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  CJasLiteral keyword("var");
  if (MatchJasSequence(in, {&keyword}) != 1) return -1;
  CJasIdentifier name;
  if (MatchJasSequence(in, {&name}) != 1) return -1;
  JasVarMap* map = scope_.Map();
  if (map == nullptr || scope_.Holds(name.Name())) return -1;
  JasDefineVariable(*map, name.Name());
  CJasLiteral equals("="), semicolon(";");
  if (MatchJasSequence(in, {&equals}) == 1) {
    CJasOperand operand(kJasNone, scope_);
    if (MatchJasSequence(in, {&operand, &semicolon}) != 1) return -1;
    // Found again by name: the right-hand side may have removed the variable or its whole map.
    map = scope_.Map();
    CJasValue* value = map != nullptr ? JasFindValue(*map, name.Name()) : nullptr;
    if (value == nullptr) return -1;
    value->SetOwnedCopy(operand.Value());
    return 1;
  }
  return MatchJasSequence(in, {&semicolon});
}

// prefix -> '::' {path<Container> '::'} | path<Container> '::' {path<Container> '::'}
int CJasContainerPrefix::Match(CJasInput& in) {
  if (start_.Map() == nullptr || outer_.Map() == nullptr) return -1;
  CJasLiteral separator("::");
  if (MatchJasSequence(in, {&separator}) == 1) {
    result_ = outer_;
  } else {
    CJasPath path(kJasContainer, kJasPathAllForms, start_);
    if (MatchJasSequence(in, {&path, &separator}) != 1) return -1;
    result_ = CJasScope::OfContainer(path.Target());
  }
  for (;;) {
    CJasPath path(kJasContainer, kJasPathAllForms, result_);
    if (MatchJasSequence(in, {&path, &separator}) != 1) return 1;
    CJasScope next = CJasScope::OfContainer(path.Target());
    result_ = next;
    if (in.AtEnd()) return -1;
  }
}

// item -> [prefix] statement
int CJasItem::Match(CJasInput& in) {
  CJasContainerPrefix prefix(start_, outer_);
  const CJasScope& scope = MatchJasSequence(in, {&prefix}) == 1 ? prefix.Result() : start_;
  CJasStatement statement(scope);
  return MatchJasSequence(in, {&statement});
}

}  // namespace jasref
