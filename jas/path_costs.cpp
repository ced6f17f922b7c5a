#include "jas/path_costs.h"

#include <algorithm>
#include <memory>

#include "jas/framework.h"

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

namespace {

std::uint32_t FormsOfBits(std::uint32_t bits) {
  return ((bits & 1) ? kJasPathGroup : 0u) | ((bits & 2) ? kJasPathDeref : 0u) | ((bits & 4) ? kJasPathMember : 0u) |
         ((bits & 8) ? kJasPathIndex : 0u) | ((bits & 16) ? kJasPathName : 0u);
}

// Trying each form in turn: `which` is the mask the forms are tried with (0 the caller's, 1 Container,
// 2 Vector), nameRead and blanksRead the characters of the name and of its blanks.
CJasPathCost CostOfForms(std::uint32_t facts, int which, std::uint32_t forms, std::size_t nameRead, std::size_t blanksRead) {
  CJasPathCost cost;
  const std::size_t first = (facts & kJasFactFirst) ? 1 : 0;  // a character read and left by blanks or a fixed text
  for (const std::uint32_t form : {kJasPathMember, kJasPathIndex}) {
    if (!(forms & form)) continue;
    const CJasPathCost left = CostOfForms(facts, form == kJasPathMember ? 1 : 2, forms & ~form, nameRead, blanksRead);
    cost.spent += 1 + left.spent;
    cost.read += first + left.read;
    // The left part matched and ends after the name's blanks: blanks again, then the '.' or '[' fails.
    if (left.matched) cost.read += 2 * ((facts & kJasFactNextIn) ? 1 : 0);
    cost.peak = std::max(cost.peak, 1 + left.peak);
  }
  for (const std::uint32_t form : {kJasPathGroup, kJasPathDeref}) {
    if (!(forms & form)) continue;
    cost.spent += 1;
    cost.read += 2 * first;
    cost.peak = std::max(cost.peak, 1);
  }
  if (forms & kJasPathName) {
    cost.spent += 1;
    cost.read += first + ((facts & kJasFactName) ? nameRead : first);
    if (facts & kJasFactFound) {
      cost.read += blanksRead;
      cost.matched = (facts & (which == 0 ? kJasFactMatches : which == 1 ? kJasFactContainer : kJasFactVector)) != 0;
    }
    cost.peak = std::max(cost.peak, 1);
  }
  return cost;
}

// The forms at such a '*' in turn: `inner` is what the Pointer's name costs as a path (the blanks after
// the '*' are paid as often as it is), `which` the mask the forms are tried with (0 the caller's,
// 1 Container, 2 Vector).
CJasPathCost DerefForms(const CJasPathCost& inner, std::uint32_t facts, int which, std::uint32_t forms) {
  const std::size_t nextIn = (facts & kJasDerefNextIn) ? 1 : 0;
  CJasPathCost cost;
  for (const std::uint32_t form : {kJasPathMember, kJasPathIndex}) {
    if (!(forms & form)) continue;
    const CJasPathCost left = DerefForms(inner, facts, form == kJasPathMember ? 1 : 2, forms & ~form);
    if (!left.settled) return left;
    cost.spent += 1 + left.spent;
    // The left part matched and ends after the name's blanks: blanks again, then the '.' or '[' fails.
    cost.read += 1 + left.read + (left.matched ? 2 * nextIn : 0);
    cost.peak = std::max(cost.peak, 1 + left.peak);
  }
  if (forms & kJasPathGroup) {
    cost.spent += 1;
    cost.read += 2;
    cost.peak = std::max(cost.peak, 1);
  }
  if (!(forms & kJasPathDeref)) return cost;
  // Blanks and the '*', the blanks after it, the name as a Pointer path, the blanks after that.
  cost.spent += 1 + inner.spent;
  cost.read += 2 + inner.read + nextIn;
  cost.peak = std::max(cost.peak, 1 + inner.peak);
  cost.matched = (facts & (which == 0 ? kJasDerefMatches : which == 1 ? kJasDerefContainer : kJasDerefVector)) != 0;
  cost.settled = true;
  return cost;
}

}  // namespace

const CJasCostForm* JasBuildCostForms() {
  static const std::unique_ptr<CJasCostForm[]> table = [] {
    auto forms = std::make_unique<CJasCostForm[]>(kJasCostKeys);
    for (std::uint32_t key = 0; key < kJasCostKeys; ++key) {
      const std::uint32_t pathForms = FormsOfBits(key);
      const CJasPathCost base = CostOfForms(key, 0, pathForms, 0, 0);
      const CJasPathCost name = CostOfForms(key, 0, pathForms, 1, 0);
      const CJasPathCost blanks = CostOfForms(key, 0, pathForms, 0, 1);
      CJasCostForm& form = forms[key];
      form.spent = static_cast<std::uint32_t>(base.spent);
      form.read = static_cast<std::uint32_t>(base.read);
      form.perNameRead = static_cast<std::uint32_t>(name.read - base.read);
      form.perBlankRead = static_cast<std::uint32_t>(blanks.read - base.read);
      form.peak = base.peak;
      form.matched = base.matched;
    }
    return forms;
  }();
  return table.get();
}

const CJasDerefForm* JasBuildDerefForms() {
  static const std::unique_ptr<CJasDerefForm[]> table = [] {
    auto forms = std::make_unique<CJasDerefForm[]>(kJasDerefKeys);
    for (std::uint32_t key = 0; key < kJasDerefKeys; ++key) {
      const std::uint32_t pathForms = FormsOfBits(key);
      const CJasPathCost base = DerefForms(CJasPathCost{}, key, 0, pathForms);
      CJasPathCost unit;
      unit.spent = 1;
      const CJasPathCost once = DerefForms(unit, key, 0, pathForms);
      CJasDerefForm& form = forms[key];
      form.spent = static_cast<std::uint32_t>(base.spent);
      form.read = static_cast<std::uint32_t>(base.read);
      form.perInner = static_cast<std::uint32_t>(once.spent - base.spent);
      form.peak = base.peak;
      form.matched = base.matched;
      form.settled = base.settled;
    }
    return forms;
  }();
  return table.get();
}
