#pragma once
// A character's named stats ("health", "level", "exp", "skill", speeds, whatever its .npc file declares).
// A stat has a base value, set by scripts, the .npc reader, levelling up and the skills window, and a
// current value: the base passed through the stat's modifiers in the order they were attached. Skills make
// the modifiers: a skill keeps a handle (TStatModifierRef) on a modifier it created and attaches it to the
// stats it affects; each stat then holds a link of its own to the modifier. A modifier has no single owner:
// it goes when a handle deletes it or when its last handle lets go, and every stat that carried it falls
// back at its next read.
//
// The current value is cached: stats are read every frame, bases and modifiers change rarely.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/ref_registry.h"

class TStat;
class TStatModifier;

// A handle on a modifier: a skill's own (stat null, owned by the skill) or a stat's link (owned by it).
class TStatModifierRef : public CRefRegistrant<TStatModifier> {
 public:
  TStatModifierRef() = default;
  TStatModifierRef(const TStatModifierRef&) = delete;
  TStatModifierRef& operator=(const TStatModifierRef&) = delete;
  // Lets go of the target, deleting it when this was its last handle.
  ~TStatModifierRef() override;

  // Makes the handle refer to m (null: to nothing). Leaving an old target that no other handle refers to
  // deletes it.
  void SetTarget(TStatModifier* m);
  // A new modifier v * mul + add, which the handle then refers to.
  void CreateModifier(double mul, double add);
  // Deletes the target (every handle of it is detached and every stat carrying it goes dirty); nothing
  // without a target.
  void DeleteModifier();
  // v through the target; unchanged without one.
  void Apply(double& v) const;
  TStatModifier* GetTarget() const { return GetOwner(); }

  // The stat holding this handle as a link; null for a skill's handle.
  TStat* stat = nullptr;
};

class TStatModifier : public CRefRegistry<TStatModifierRef, TStatModifier> {
 public:
  TStatModifier(double mulValue, double addValue) : mul(mulValue), add(addValue) {}
  // Every stat linked to it goes dirty; every handle is detached (none is deleted).
  ~TStatModifier() override;

  void Apply(double& v) const {
    v = v * mul;
    v = v + add;
  }

  const double mul;
  const double add;
};

class TStat {
 public:
  TStat() = default;
  // A copy takes the base and value but no links (links belong to the stat that holds them), so it is
  // dirty and reads its unmodified base until modifiers are attached to it.
  TStat(const TStat& other);
  TStat& operator=(const TStat& other);
  // Deletes the links, last first.
  ~TStat();

  void SetBase(double v) {
    base = v;
    dirty = true;
  }
  // The cached value, recomputed first when dirty; links whose modifier died are dropped on the way.
  double GetValue();
  // Links the modifier the source refers to; false, and the stat unchanged, when it refers to none.
  bool AddModifier(const TStatModifierRef& source);
  std::size_t GetLinkCount() const { return modifiers.size(); }

  double base = 0;
  double value = 0;
  bool dirty = false;
  std::list<TStatModifierRef*> modifiers;

 private:
  void DeleteLinks();
};

// One spendable attribute that the character's .npc file declares, shown by the skills window.
struct TAttributeDesc {
  TAttributeDesc(std::string n, double b, double s, std::string h)
      : name(std::move(n)), base(b), step(s), help(std::move(h)) {}
  std::string name;
  double base;
  double step;
  std::string help;
};

class TStatTracker {
 public:
  TStatTracker() = default;
  TStatTracker(const TStatTracker& other) = default;
  TStatTracker& operator=(const TStatTracker& other) = default;

  // The stat of that name; a missing one is made (base 0) after the "TStatTracker Warning" box while
  // warnOnCreate is set.
  TStat& Get(const std::string& name);
  // The stat of that name, or null; never makes one.
  TStat* Find(const std::string& name);
  // Makes the stat silently when it is missing (the .npc reader's attribute blocks).
  TStat& GetOrCreateQuietly(const std::string& name) { return stats[name]; }

  std::map<std::string, TStat> stats;
  bool warnOnCreate = true;
  std::vector<TAttributeDesc> attributes;

  // The stat table of the character record: a 32-bit count, then per stat in name order its name and
  // base value (a double). Load replaces every stat (current value 0, dirty, no links) and fails on any
  // short read or a count beyond the bytes left; the attribute list is not touched.
  bool Save(std::ostream& out) const;
  bool Load(std::istream& in);
};
