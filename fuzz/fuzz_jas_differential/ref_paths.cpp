/*
 * Resolves variable paths to stored values, kept as CJasLocated references that are asked afresh
 * on each use. CJasScope decides which map a name is looked up in, and CJasPath tries its forms in
 * turn, with the plain name last. The path to the left of a dot or bracket starts at the same text
 * with one form fewer, which is what ends the recursion. The mask limits the types the final value
 * may have.
 */
#include "fuzz/fuzz_jas_differential/ref_paths.h"

#include "fuzz/fuzz_jas_differential/ref_framework.h"
#include "jas/numeric.h"
#include "fuzz/fuzz_jas_differential/ref_operands.h"
#include "fuzz/fuzz_jas_differential/ref_reader.h"

namespace jasref {

CJasScope CJasScope::OfContainer(CJasValue* container) {
  CJasScope scope;
  scope.container_.Set(container);
  return scope;
}

JasVarMap* CJasScope::Map() const {
  if (root_ != nullptr) return root_;
  CJasValue* container = container_.Get();
  return container != nullptr ? container->GetContainerMap() : nullptr;
}

CJasValue* CJasScope::Find(const std::string& name) const {
  JasVarMap* map = Map();
  if (map == nullptr) return nullptr;
  // Shared tables back the root map only, so b in a.b is not taken from them.
  if (root_ != nullptr && shared_ != nullptr) return shared_->Materialize(*map, name);
  return JasFindValue(*map, name);
}

// Unlike Find, this does not materialize a shared variable in the map.
bool CJasScope::Holds(const std::string& name) const {
  JasVarMap* map = Map();
  if (map == nullptr) return false;
  if (map->count(name) != 0) return true;
  return root_ != nullptr && shared_ != nullptr && shared_->Find(name) != nullptr;
}

// name -> identifier   (that names a variable of the map)
int CJasNameLookup::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  CJasIdentifier name;
  if (name.Match(in) != 1) return -1;
  CJasValue* value = scope_.Find(name.Name());
  if (value == nullptr) return -1;
  result_.Set(value);
  return 1;
}

// path -> path<Container> '.' path | path<Vector> '[' number_operand ']' | '(' path ')' | '*' path<Pointer>
//       | name
int CJasPath::Match(CJasInput& in) {
  if (scope_.Map() == nullptr) return -1;
  // A form sets decided once its own tokens have been read, and its failure is then final.
  // Otherwise a.x with no x in a would fall through to the name form, match a alone and leave .x
  // unread. In v[f()] the member attempt reads the index before the index form does, so f can run
  // twice.
  bool decided = false;
  if (forms_ & kJasPathMember) {
    int r = MatchMember(in, decided);
    if (decided) return r;
  }
  if (forms_ & kJasPathIndex) {
    int r = MatchIndex(in, decided);
    if (decided) return r;
  }
  if ((forms_ & kJasPathGroup) && MatchGroup(in) == 1) return 1;
  // Tried before the name form because * may also begin a name: *p is a dereference if p leads to
  // a Pointer, else it is looked up as the name *p.
  if (forms_ & kJasPathDeref) {
    int r = MatchDeref(in, decided);
    if (decided) return r;
  }
  if (forms_ & kJasPathName) return MatchName(in);
  return -1;
}

// member -> path<Container> '.' path
int CJasPath::MatchMember(CJasInput& in, bool& decided) {
  CJasPath left(kJasContainer, forms_ & ~kJasPathMember, scope_);
  CJasLiteral dot(".");
  if (MatchJasSequence(in, {&left, &dot}) != 1) return -1;
  decided = true;
  // The right path keeps a reference to inner, so inner must outlive it. In a.b.c, left matches a
  // and right matches b.c in the map of a.
  CJasScope inner = CJasScope::OfContainer(left.Target());
  CJasPath right(mask_, kJasPathAllForms, inner);
  if (MatchJasSequence(in, {&right}) != 1) return -1;
  result_.Set(right.Target());
  return right.Target() != nullptr ? 1 : -1;
}

// index -> path<Vector> '[' number_operand ']'
int CJasPath::MatchIndex(CJasInput& in, bool& decided) {
  CJasPath left(kJasVector, forms_ & ~kJasPathIndex, scope_);
  CJasLiteral open("["), close("]");
  CJasNumberOperand index(scope_);
  if (MatchJasSequence(in, {&left, &open, &index, &close}) != 1) return -1;
  decided = true;
  // The Vector is taken after the index was evaluated: a built-in in the index may have grown, moved
  // or replaced it, and only what is there now may be touched.
  CJasValue* vector = left.Target();
  JasValueVector* elements = vector != nullptr ? vector->GetVectorElements() : nullptr;
  if (elements == nullptr) return -1;
  std::int64_t i = JasTruncToInt64(index.Value());
  // An index outside the Vector fails the path and does not grow it: with two elements, 0 and 1
  // pass, 2 and -1 do not.
  if (i < 0 || static_cast<std::uint64_t>(i) >= elements->size()) return -1;
  CJasValue& element = (*elements)[static_cast<std::size_t>(i)];
  if (!JasTypeAccepted(mask_, element)) return -1;
  result_.Set(&element);
  return 1;
}

// group -> '(' path ')'
int CJasPath::MatchGroup(CJasInput& in) {
  CJasLiteral open("("), close(")");
  // All forms are allowed again because the parenthesis has been consumed, so the recursion moves
  // forward in the text.
  CJasPath inner(mask_, kJasPathAllForms, scope_);
  if (MatchJasSequence(in, {&open, &inner, &close}) != 1) return -1;
  result_.Set(inner.Target());
  return inner.Target() != nullptr ? 1 : -1;
}

// deref -> '*' path<Pointer>
int CJasPath::MatchDeref(CJasInput& in, bool& decided) {
  CJasLiteral star("*");
  CJasPath pointer(kJasPointer, kJasPathAllForms, scope_);
  if (MatchJasSequence(in, {&star, &pointer}) != 1) return -1;
  decided = true;
  CJasValue* holder = pointer.Target();
  CJasValue* target = holder != nullptr ? holder->GetPointerTarget() : nullptr;
  if (target == nullptr || !JasTypeAccepted(mask_, *target)) return -1;
  result_.Set(target);
  return 1;
}

// name -> identifier
int CJasPath::MatchName(CJasInput& in) {
  CJasNameLookup lookup(scope_);
  if (MatchJasSequence(in, {&lookup}) != 1) return -1;
  CJasValue* value = lookup.Target();
  if (value == nullptr || !JasTypeAccepted(mask_, *value)) return -1;
  result_.Set(value);
  return 1;
}

}  // namespace jasref
