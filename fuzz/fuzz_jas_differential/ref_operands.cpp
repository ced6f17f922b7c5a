/*
 * Matches operands and works out their values in the same pass, so even a failed match can leave
 * effects. CJasOperand tries the value types through MatchKind, which hands over to a typed
 * element or, for Containers, to a path or a call; vector elements and call arguments recurse into
 * CJasOperand. Each alternative relies on MatchJasSequence putting the input back after a failed
 * attempt. Results stay in the element and are read through its accessor once Match has returned
 * 1.
 */
#include "fuzz/fuzz_jas_differential/ref_operands.h"

#include "fuzz/fuzz_jas_differential/ref_reader.h"

namespace jasref {

// number_operand -> number | path<Number> | call<Number>
int CJasNumberOperand::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  {
    // The literal goes first because a sign and digits may also form a name: -5 is a valid
    // identifier but is read as a number here.
    CJasNumberLiteral literal;
    if (MatchJasSequence(in, {&literal}) == 1) {
      value_ = literal.Value();
      return 1;
    }
  }
  {
    CJasPath path(kJasNumber, kJasPathAllForms, scope_);
    if (MatchJasSequence(in, {&path}) == 1) {
      if (path.Target() == nullptr) return -1;
      value_ = path.Target()->GetNumber();
      return 1;
    }
  }
  CJasCallElement call(scope_);
  // The type is known only after the call has run, so a call that returns something else has had
  // its effects although this operand fails.
  if (MatchJasSequence(in, {&call}) != 1 || call.Result().GetType() != kJasNumber) return -1;
  value_ = call.Result().GetNumber();
  return 1;
}

// string_operand -> string | path<String> | call<String>
int CJasStringOperand::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  {
    CJasStringLiteral literal;
    if (MatchJasSequence(in, {&literal}) == 1) {
      text_ = literal.Text();
      return 1;
    }
  }
  {
    CJasPath path(kJasString, kJasPathAllForms, scope_);
    if (MatchJasSequence(in, {&path}) == 1) {
      if (path.Target() == nullptr) return -1;
      text_ = path.Target()->GetString();
      return 1;
    }
  }
  CJasCallElement call(scope_);
  if (MatchJasSequence(in, {&call}) != 1 || call.Result().GetType() != kJasString) return -1;
  text_ = call.Result().GetString();
  return 1;
}

// pointer_operand -> path<Pointer> | '&' path
int CJasPointerOperand::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  {
    CJasPath path(kJasPointer, kJasPathAllForms, scope_);
    if (MatchJasSequence(in, {&path}) == 1) {
      if (path.Target() == nullptr) return -1;
      // A copy of the Pointer: it refers to the same value and goes stale with it.
      pointer_.SetOwnedCopy(*path.Target());
      return 1;
    }
  }
  CJasLiteral ampersand("&");
  CJasPath path(kJasAllTypes, kJasPathAllForms, scope_);
  if (MatchJasSequence(in, {&ampersand, &path}) != 1 || path.Target() == nullptr) return -1;
  // Refers to the located value itself, whatever its type: for a Pointer p, &p yields a Pointer to
  // p, not a copy of p.
  pointer_.SetPointer(path.Target());
  return 1;
}

// vector_operand -> path<Vector> | '{' '}' | '{' operand {',' operand} '}'
int CJasVectorOperand::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  {
    CJasPath path(kJasVector, kJasPathAllForms, scope_);
    if (MatchJasSequence(in, {&path}) == 1) {
      const JasValueVector* elements = path.Target() ? path.Target()->GetVectorElements() : nullptr;
      if (elements == nullptr) return -1;
      elements_ = *elements;
      return 1;
    }
  }
  CJasLiteral open("{"), close("}"), comma(",");
  // The empty form is tried first because the loop below demands an operand after the brace and
  // after each comma; {1,} does not match.
  if (MatchJasSequence(in, {&open, &close}) == 1) return 1;
  if (MatchJasSequence(in, {&open}) != 1) return -1;
  for (;;) {
    CJasOperand element(kJasNone, scope_);
    if (MatchJasSequence(in, {&element}) != 1) return -1;
    elements_.push_back(element.Value());
    if (MatchJasSequence(in, {&comma}) == 1) {
      if (in.AtEnd()) return -1;
      continue;
    }
    return MatchJasSequence(in, {&close});
  }
}

// function_operand -> call | path<Function>
int CJasFunctionOperand::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  {
    // The call goes before the path: for f() the path would match f alone and leave the
    // parentheses unread.
    CJasCallElement call(scope_);
    if (MatchJasSequence(in, {&call}) == 1) {
      // A call that returns no Function still matches: it stands for a Function that does nothing.
      if (const CJasFunction* function = call.Result().GetFunctionRecord()) function_ = *function;
      return 1;
    }
  }
  CJasPath path(kJasFunction, kJasPathAllForms, scope_);
  if (MatchJasSequence(in, {&path}) != 1 || path.Target() == nullptr) return -1;
  const CJasFunction* function = path.Target()->GetFunctionRecord();
  if (function == nullptr) return -1;
  function_ = *function;
  return 1;
}

// call -> path<Function> '(' [operand {',' operand}] ')'
int CJasCallElement::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  CJasPath function(kJasFunction, kJasPathAllForms, scope_);
  if (MatchJasSequence(in, {&function}) != 1) return -1;
  CJasLiteral open("("), close(")"), comma(",");
  if (MatchJasSequence(in, {&open}) != 1) return -1;
  if (MatchJasSequence(in, {&close}) == 1) {
    Invoke(function);
    return 1;
  }
  for (;;) {
    CJasOperand argument(kJasNone, scope_);
    if (MatchJasSequence(in, {&argument}) != 1) return -1;
    // Arguments are evaluated from left to right; if a later one fails, the effects of the earlier
    // ones remain.
    call_.args.push_back(argument.Value());
    if (MatchJasSequence(in, {&comma}) == 1) {
      if (in.AtEnd()) return -1;
      continue;
    }
    if (MatchJasSequence(in, {&close}) != 1) return -1;
    // The match succeeds even if an argument removed the Function; Result() then keeps its initial
    // value.
    Invoke(function);
    return 1;
  }
}

void CJasCallElement::Invoke(const CJasPath& function) {
  // The Function is read now, after the arguments ran: whatever they did to it, only a Function that
  // still exists is invoked, through a copy of its record, so the built-in may replace it freely.
  CJasValue* value = function.Target();
  const CJasFunction* record = value != nullptr ? value->GetFunctionRecord() : nullptr;
  if (record == nullptr) return;
  CJasFunction copy = *record;
  copy.Invoke(&call_);
}

// operand -> number_operand | string_operand | path<Container> | call<Container> | pointer_operand
//          | vector_operand | function_operand
int CJasOperand::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  // With kind_ at kJasNone the types are tried in this order, and each attempt that reads a call
  // runs it again, arguments included. A call returning a String runs for the Number attempt and
  // again for the String attempt; one returning a Container runs three times.
  static constexpr std::uint32_t kOrder[] = {kJasNumber, kJasString, kJasContainer,
                                             kJasPointer, kJasVector, kJasFunction};
  for (std::uint32_t code : kOrder) {
    if (kind_ != kJasNone && kind_ != code) continue;
    if (MatchKind(in, code) == 1) {
      // Nested operands are charged too: {1,2} costs 8 for each Number and 24 for the Vector, 40
      // in total. Running out fails the operand even though its text matched.
      in.Spend(JasValueWeight(value_));
      return in.Exhausted() ? -1 : 1;
    }
    if (kind_ == code) return -1;
  }
  return -1;
}

// Writes value_ only after the alternative for this type has matched, so a failed attempt leaves
// no partial value for the next one.
int CJasOperand::MatchKind(CJasInput& in, std::uint32_t code) {
  switch (code) {
    case kJasNumber: {
      CJasNumberOperand number(scope_);
      if (MatchJasSequence(in, {&number}) != 1) return -1;
      value_.SetNumber(number.Value());
      return 1;
    }
    case kJasString: {
      CJasStringOperand text(scope_);
      if (MatchJasSequence(in, {&text}) != 1) return -1;
      value_.SetString(text.Text());
      return 1;
    }
    case kJasContainer: {
      {
        CJasPath path(kJasContainer, kJasPathAllForms, scope_);
        if (MatchJasSequence(in, {&path}) == 1) {
          const JasVarMap* map = path.Target() ? path.Target()->GetContainerMap() : nullptr;
          if (map == nullptr) return -1;
          value_.SetContainer(*map);
          return 1;
        }
      }
      // MatchKind is called directly, not through MatchJasSequence, so a call that matched but
      // returned the wrong type would stay consumed unless the position is restored here.
      std::size_t at = in.Tell();
      CJasCallElement call(scope_);
      if (MatchJasSequence(in, {&call}) != 1) return -1;
      if (call.Result().GetType() != kJasContainer) {
        in.Seek(at);  // the call has run; the next alternative reads it again
        return -1;
      }
      value_.SetOwnedCopy(call.Result());
      return 1;
    }
    case kJasPointer: {
      CJasPointerOperand pointer(scope_);
      if (MatchJasSequence(in, {&pointer}) != 1) return -1;
      value_.SetOwnedCopy(pointer.Pointer());
      return 1;
    }
    case kJasVector: {
      CJasVectorOperand vector(scope_);
      if (MatchJasSequence(in, {&vector}) != 1) return -1;
      value_.SetVector(vector.Elements());
      return 1;
    }
    case kJasFunction: {
      CJasFunctionOperand function(scope_);
      if (MatchJasSequence(in, {&function}) != 1) return -1;
      value_.SetFunction(function.Function());
      return 1;
    }
    default:
      return -1;
  }
}

// Lengths are divided as integers: a String of 20 bytes weighs 8 + 2 = 10, and a Container with
// one Number under an 8-byte name weighs 8 + 1 + 8 = 17. The recursion does not follow Pointers,
// so a Container holding a Pointer to itself still has a finite weight.
std::size_t JasValueWeight(const CJasValue& value) {
  std::size_t weight = 8;
  switch (value.GetType()) {
    case kJasString:
      weight += value.GetString().size() / 8;
      break;
    case kJasContainer:
      if (const JasVarMap* map = value.GetContainerMap()) {
        for (const auto& [name, variable] : *map) weight += name.size() / 8 + JasValueWeight(variable.Value());
      }
      break;
    case kJasVector:
      if (const JasValueVector* elements = value.GetVectorElements()) {
        for (const CJasValue& element : *elements) weight += JasValueWeight(element);
      }
      break;
    default:
      break;
  }
  return weight;
}

}  // namespace jasref
