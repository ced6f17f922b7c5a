/*
 * Script calls such as add, less and if are computed here, each handler reading call.args and
 * leaving its answer in call.result. Thin wrappers fix an operator or tag and pass the call to one
 * of two workers, which share CheckOperands and then fold or compare the arguments from left to
 * right. A handler returns 1 on success; on a refusal it reports the reason and returns -1 before
 * call.result is written. Scripts reach the handlers once the two Add functions at the end have
 * registered them under their names.
 */
#include "jas/builtins_math.h"

#if MORVANE_JAS_GAME_EXTRAS

#include <cmath>
#include <string>
#include <string_view>
#include <cstdint>

#include "jas/errors.h"
#include "jas/numeric.h"

namespace {

// The operator character or tag names the complaint; the text is built only when there is one.
void Complain(std::string_view op, const char* problem) { ReportJasError("JAS " + std::string(op) + ": " + problem); }

// Checks shared by both workers: at least two arguments, the first of an admitted type, all alike.
bool CheckOperands(std::string_view op, const CJasCall& call, bool stringsAllowed) {
  if (call.args.size() < 2) {
    Complain(op, "Requires At Least 2 Args.");
    return false;
  }
  const std::uint32_t first = call.args[0].GetType();
  if (first != kJasNumber && !(stringsAllowed && first == kJasString)) {
    Complain(op, "All Args Must Be Strings Or Numbers.");
    return false;
  }
  // Comparing neighbours is enough: if each type equals the one before it, all equal the first,
  // whose type was admitted above. The workers rely on this and look only at args[0] to choose
  // between strings and numbers.
  for (std::size_t i = 1; i < call.args.size(); ++i) {
    if (call.args[i].GetType() != call.args[i - 1].GetType()) {
      Complain(op, "All Args Must Be The Same Type.");
      return false;
    }
  }
  return true;
}

// The integer remainder works on the low 32 bits of each truncated operand, taken as unsigned.
std::uint32_t ModOperand(double x) { return JasWrapToInt<std::uint32_t>(x); }

}  // namespace

// Folds the arguments from the left, so '-' on (10, 3, 2) gives 5. Only '+' admits strings, which
// it joins in argument order.
int JasArithmetic(char op, CJasCall& call) {
  const std::string_view opText(&op, 1);
  if (!CheckOperands(opText, call, op == '+')) return -1;
  if (op == '/' || op == '%') {
    // The divisors are all checked before the fold starts. The first argument is only ever
    // divided, so it may be 0.
    for (std::size_t i = 1; i < call.args.size(); ++i) {
      const double x = call.args[i].GetNumber();
      // A divisor of mod that truncates to 0 in its low 32 bits (0.5, 2^32) would divide by zero.
      if (x == 0 || (op == '%' && ModOperand(x) == 0)) {
        Complain(opText, "All Args But The First Must Be Nonzero.");
        return -1;
      }
    }
  }
  if (call.args[0].GetType() == kJasString) {
    std::string text = call.args[0].GetString();
    for (std::size_t i = 1; i < call.args.size(); ++i) text += call.args[i].GetString();
    call.result.SetString(text);
  } else {
    double value = call.args[0].GetNumber();
    for (std::size_t i = 1; i < call.args.size(); ++i) {
      const double x = call.args[i].GetNumber();
      switch (op) {
        case '+': value += x; break;
        case '-': value -= x; break;
        case '*': value *= x; break;
        case '/': value /= x; break;
        // Both sides are unsigned, so a negative operand wraps first: -1 becomes 4294967295, and
        // -1 mod 10 gives 5. Each remainder is the left operand of the next step: (17, 10, 4) goes
        // to 7, then 3.
        case '%': value = ModOperand(value) % ModOperand(x); break;
        default: break;
      }
    }
    call.result.SetNumber(value);
  }
  return 1;
}

// Tests each argument against the one before it and gives 1 only if every pair holds. For "<", (1,
// 2, 3) gives 1 and (1, 3, 2) gives 0. Pairs further apart are not tested, so "neq" on (1, 2, 1)
// gives 1.
int JasCompare(const char* tag, CJasCall& call) {
  const std::string_view tagText(tag);
  if (!CheckOperands(tagText, call, true)) return -1;
  // The tag "<" has no branch below; it is served by the initial value, as is any tag not listed.
  enum Relation { kLess, kEq, kLeq, kGreater, kNeq, kGeq } relation = kLess;
  if (tagText == "eq") relation = kEq;
  else if (tagText == "<eq") relation = kLeq;
  else if (tagText == ">") relation = kGreater;
  else if (tagText == "neq") relation = kNeq;
  else if (tagText == ">eq") relation = kGeq;

  const bool strings = call.args[0].GetType() == kJasString;
  bool holds = true;
  for (std::size_t i = 1; i < call.args.size() && holds; ++i) {
    int order;  // previous against current: <0, 0, >0
    bool unordered = false;  // a NaN: every ordering is false, "neq" true
    if (strings) {
      // Strings are ordered character by character, not by numeric value: "10" comes before "9".
      const int c = call.args[i - 1].GetString().compare(call.args[i].GetString());
      order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
      const double p = call.args[i - 1].GetNumber();
      const double c = call.args[i].GetNumber();
      unordered = std::isnan(p) || std::isnan(c);
      // A NaN fails both tests and comes out as 0, the same as equality, so the switch must look
      // at unordered as well.
      order = p < c ? -1 : (p > c ? 1 : 0);
    }
    switch (relation) {
      case kLess: holds = !unordered && order < 0; break;
      case kEq: holds = !unordered && order == 0; break;
      case kLeq: holds = !unordered && order <= 0; break;
      case kGreater: holds = !unordered && order > 0; break;
      case kNeq: holds = unordered || order != 0; break;
      case kGeq: holds = !unordered && order >= 0; break;
    }
  }
  call.result.SetNumber(holds ? 1 : 0);
  return 1;
}

int JasSqrt(CJasCall& call) {
  const std::int32_t masks[] = {kJasNumber};
  if (CheckJasArgs(call, "sqrt", 1, 1, masks) != 1) return -1;
  const double x = call.args[0].GetNumber();
  // Written as a negation so that NaN, which fails every comparison, is refused along with
  // negative numbers.
  if (!(x >= 0)) {
    ReportJasError("JAS sqrt: Arg 1 Must Be Nonnegative.");
    return -1;
  }
  call.result.SetNumber(std::sqrt(x));
  return 1;
}

// The choices are already values in call.args, so the condition selects a result and does not keep
// the other choice from being evaluated. The two may differ in type, since only the condition is
// checked.
int JasIf(CJasCall& call) {
  const std::size_t n = call.args.size();
  if (n != 2 && n != 3) {
    ReportJasError("JAS if: Requires 2 Or 3 Args.");
    return -1;
  }
  if (call.args[0].GetType() != kJasNumber) {
    ReportJasError("JAS if: Arg 1 Must Be A Number.");
    return -1;
  }
  // Any number but 0 counts as true, including negatives and NaN. A false condition without a
  // third argument yields the number 0.
  const bool condition = call.args[0].GetNumber() != 0;
  CJasValue result;
  if (condition)
    result.SetOwnedCopy(call.args[1]);
  else if (n == 3)
    result.SetOwnedCopy(call.args[2]);
  else
    result.SetNumber(0);
  call.result.Assign(result);
  return 1;
}

namespace {
// Handlers registered with a framework take only the call, so each wrapper supplies the operator
// or tag its worker needs.
int Add(CJasCall& call) { return JasArithmetic('+', call); }
int Sub(CJasCall& call) { return JasArithmetic('-', call); }
int Mult(CJasCall& call) { return JasArithmetic('*', call); }
int Div(CJasCall& call) { return JasArithmetic('/', call); }
int Mod(CJasCall& call) { return JasArithmetic('%', call); }
int Less(CJasCall& call) { return JasCompare("<", call); }
int Eq(CJasCall& call) { return JasCompare("eq", call); }
int Leq(CJasCall& call) { return JasCompare("<eq", call); }
int Greater(CJasCall& call) { return JasCompare(">", call); }
int Neq(CJasCall& call) { return JasCompare("neq", call); }
int Geq(CJasCall& call) { return JasCompare(">eq", call); }
}  // namespace

// Returns the framework itself so that registrations can be chained.
CJasFramework& CJasFramework::AddMathFunctions() {
  AddFunction(Add, "add");
  AddFunction(Sub, "sub");
  AddFunction(Mult, "mult");
  AddFunction(Div, "div");
  AddFunction(Mod, "mod");
  AddFunction(JasSqrt, "sqrt");
  return *this;
}

// The names "and" and "or" reuse multiplication and addition, so their results are not reduced to
// 0 or 1: and(2, 3) gives 6 and or(1, 1) gives 2, both true to "if". They also need at least two
// arguments, and all of them are evaluated.
CJasFramework& CJasFramework::AddLogicFunctions() {
  AddFunction(Mult, "and");
  AddFunction(Add, "or");
  AddFunction(Less, "less");
  AddFunction(Eq, "eq");
  AddFunction(Leq, "leq");
  AddFunction(Greater, "greater");
  AddFunction(Neq, "neq");
  AddFunction(Geq, "geq");
  AddFunction(JasIf, "if");
  return *this;
}

#endif
