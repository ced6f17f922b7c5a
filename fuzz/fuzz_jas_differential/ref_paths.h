#pragma once
// Variable paths: the part of an operand or a statement that names a value (to read it, assign to it,
// take its address or call it).
#include <cstdint>

#include "fuzz/fuzz_jas_differential/ref_framework.h"
#include "fuzz/fuzz_jas_differential/ref_grammar.h"
#include "jas/value.h"

namespace jasref {

// Which forms a path may try.
enum : std::uint32_t {
  kJasPathGroup = 0x02,
  kJasPathDeref = 0x04,
  kJasPathMember = 0x08,
  kJasPathIndex = 0x10,
  kJasPathName = 0x40,
  kJasPathAllForms = 0xffffffff,
};

// True when the value's type is in the mask.
inline bool JasTypeAccepted(std::uint32_t mask, const CJasValue& value) {
  return (mask & value.GetType()) == value.GetType();
}

// A located value: held through a Pointer and fetched again on every use, so it is valid until the
// value's storage goes away and null afterwards.
class CJasLocated {
 public:
  void Set(CJasValue* value) { ref_.SetPointer(value); }
  CJasValue* Get() const { return ref_.GetPointerTarget(); }

 private:
  CJasValue ref_;
};

// The variable map an element resolves names in: the environment's own map, or the map of a Container
// value located earlier. A built-in that runs in the meantime and frees or moves that Container leaves
// the scope empty (no map: the element does not match) instead of dangling.
// The environment's own map falls back on the tables shared with the run (see CJasSharedLayers).
class CJasScope {
 public:
  CJasScope() = default;
  explicit CJasScope(JasVarMap* root, const CJasSharedLayers* shared = nullptr) : root_(root), shared_(shared) {}
  static CJasScope OfContainer(CJasValue* container);
  // The map, or null when there is none (never set, or the Container is gone or no longer one).
  JasVarMap* Map() const;
  // The value of `name` in the map (copied there first when only a shared table holds it), or null.
  CJasValue* Find(const std::string& name) const;
  // Whether the name is taken, in the map or in a shared table.
  bool Holds(const std::string& name) const;

 private:
  JasVarMap* root_ = nullptr;
  const CJasSharedLayers* shared_ = nullptr;
  CJasLocated container_;
};

// name -> identifier   (that names a variable of the map)
class CJasNameLookup : public CJasTokenElement {
 public:
  explicit CJasNameLookup(const CJasScope& scope) : scope_(scope) {}
  int Match(CJasInput& in) override;
  CJasValue* Target() const { return result_.Get(); }

 private:
  const CJasScope& scope_;
  CJasLocated result_;
};

// path -> path<Container> '.' path | path<Vector> '[' number_operand ']' | '(' path ')' | '*' path<Pointer>
//       | name
class CJasPath : public CJasRuleElement {
 public:
  CJasPath(std::uint32_t mask, std::uint32_t forms, const CJasScope& scope)
      : mask_(mask), forms_(forms), scope_(scope) {}
  int Match(CJasInput& in) override;
  // The value the path names; null before a match or once that value is gone.
  CJasValue* Target() const { return result_.Get(); }

 private:
  int MatchMember(CJasInput& in, bool& decided);
  int MatchIndex(CJasInput& in, bool& decided);
  int MatchGroup(CJasInput& in);
  int MatchDeref(CJasInput& in, bool& decided);
  int MatchName(CJasInput& in);

  std::uint32_t mask_;
  std::uint32_t forms_;
  const CJasScope& scope_;
  CJasLocated result_;
};

}  // namespace jasref
