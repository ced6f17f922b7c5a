#pragma once
// What reading costs where the outcome follows from the text: the work a copy of a value charges, and
// the closed forms of the units, characters and nesting levels that trying every form of a variable
// path costs at a plain name, or at a '*' before a name that holds a Pointer. The reader charges them
// at once instead of trying the forms one by one; they are exactly what trying them would charge.
#include <cstddef>
#include <cstdint>

#include "jas/value.h"

// Which forms a variable path may try.
enum : std::uint32_t {
  kJasPathGroup = 0x02,
  kJasPathDeref = 0x04,
  kJasPathMember = 0x08,
  kJasPathIndex = 0x10,
  kJasPathName = 0x40,
  kJasPathAllForms = 0xffffffff,
};

// The work a copy of the value costs a run: eight units per value and one per 8 bytes of text, nested
// values included (a Pointer's target is not its content). Charging copies bounds the memory a script
// can build by doubling a value statement after statement.
std::size_t JasValueWeight(const CJasValue& value);

// What trying forms costs, and whether they matched.
struct CJasPathCost {
  std::size_t spent = 0;
  std::size_t read = 0;
  int peak = 0;
  bool matched = false;
  bool settled = false;  // (the forms at a '*') the deref form decides the outcome
};

// The low five bits of a cost key: the forms a path may try.
inline std::uint32_t JasFormBits(std::uint32_t forms) {
  return ((forms & kJasPathGroup) ? 1u : 0u) | ((forms & kJasPathDeref) ? 2u : 0u) | ((forms & kJasPathMember) ? 4u : 0u) |
         ((forms & kJasPathIndex) ? 8u : 0u) | ((forms & kJasPathName) ? 16u : 0u);
}

// The cost of the forms at a plain name (one not followed by '.', '[' or '/') or at a character that
// begins no form depends on a few facts about the place (the bits of a key, above the form bits) and
// grows with the characters of the name and of the blanks after it.
enum CJasCostFact : std::uint32_t {
  kJasFactFirst = 1u << 5,      // a character is there (not the end of the text)
  kJasFactName = 1u << 6,       // a plain name begins there
  kJasFactFound = 1u << 7,      // it names a value
  kJasFactNextIn = 1u << 8,     // the blanks after the name end before the end of the text
  kJasFactMatches = 1u << 9,    // the value's type is one the caller's mask takes
  kJasFactContainer = 1u << 10, // a Container mask takes its type
  kJasFactVector = 1u << 11,    // a Vector mask takes its type
};
constexpr std::size_t kJasCostKeys = 1u << 12;
struct CJasCostForm {
  std::uint32_t spent = 0, read = 0, perNameRead = 0, perBlankRead = 0;
  int peak = 0;
  bool matched = false;
};
const CJasCostForm* JasBuildCostForms();
inline const CJasCostForm& JasCostForm(std::uint32_t key) {
  static const CJasCostForm* const table = JasBuildCostForms();
  return table[key];
}

// What the forms at a '*' before a plain name that holds a Pointer cost depends on the forms, on
// whether a character follows the name's blanks and on which masks take the Pointer's target (the
// caller's, a Container's, a Vector's).
enum CJasDerefFact : std::uint32_t {
  kJasDerefNextIn = 1u << 5,
  kJasDerefMatches = 1u << 6,
  kJasDerefContainer = 1u << 7,
  kJasDerefVector = 1u << 8,
};
constexpr std::size_t kJasDerefKeys = 1u << 9;
// Constants, and how many times the name's own path and the blanks after the '*' are paid; the deepest
// attempt is the name's path under the last deref form, so its levels add to `peak`.
struct CJasDerefForm {
  std::uint32_t spent = 0, read = 0, perInner = 0;
  int peak = 0;
  bool matched = false;
  bool settled = false;  // the deref form is tried wherever the '*' is (else it may be read as a name)
};
const CJasDerefForm* JasBuildDerefForms();
inline const CJasDerefForm& JasDerefForm(std::uint32_t key) {
  static const CJasDerefForm* const table = JasBuildDerefForms();
  return table[key];
}
