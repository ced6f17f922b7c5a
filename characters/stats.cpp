/*
 * Keeps cached stat values right while modifiers come and go. A stat owns its links, and each link
 * is registered with a modifier that other handles may share. A dying modifier marks the linked
 * stats dirty but leaves the detached links in their lists, and the next recomputation removes
 * them.
 */
#include "characters/stats.h"

#include "platform/message_box.h"

TStatModifierRef::~TStatModifierRef() { SetTarget(nullptr); }

void TStatModifierRef::SetTarget(TStatModifier* m) {
  TStatModifier* old = GetTarget();
  // Without this return, setting a sole handle's target again would delete the modifier and then
  // register with the dead object.
  if (m == old) return;
  if (old != nullptr) {
    old->Remove(this);
    if (old->GetSize() == 0) delete old;
  }
  if (m != nullptr) m->Add(this);
}

void TStatModifierRef::CreateModifier(double mul, double add) { SetTarget(new TStatModifier(mul, add)); }

void TStatModifierRef::DeleteModifier() { delete GetTarget(); }

void TStatModifierRef::Apply(double& v) const {
  if (const TStatModifier* target = GetTarget()) target->Apply(v);
}

TStatModifier::~TStatModifier() {
  // The stats are reachable only through the registered handles, so they are marked before
  // DetachAll empties the registry.
  for (int i = 0; i < GetSize(); ++i)
    if (TStat* stat = GetMember(i)->stat) stat->dirty = true;
  DetachAll();
}

TStat::TStat(const TStat& other) : base(other.base), value(other.value), dirty(true) {}

TStat& TStat::operator=(const TStat& other) {
  if (this == &other) return *this;
  DeleteLinks();
  base = other.base;
  value = other.value;
  dirty = true;
  return *this;
}

TStat::~TStat() { DeleteLinks(); }

void TStat::DeleteLinks() {
  while (!modifiers.empty()) {
    TStatModifierRef* link = modifiers.back();
    modifiers.pop_back();
    delete link;
  }
}

double TStat::GetValue() {
  if (!dirty) return value;
  double v = base;
  for (auto it = modifiers.begin(); it != modifiers.end();) {
    TStatModifierRef* link = *it;
    if (link->GetTarget() != nullptr) {
      // Order matters: base 10 through (x2, +1) then (x1, +5) gives 26, the other way round 31.
      link->Apply(v);
      ++it;
    } else {
      it = modifiers.erase(it);
      delete link;
    }
  }
  value = v;
  dirty = false;
  return value;
}

bool TStat::AddModifier(const TStatModifierRef& source) {
  TStatModifier* target = source.GetTarget();
  if (target == nullptr) return false;
  auto* link = new TStatModifierRef;
  link->SetTarget(target);
  // The modifier's destructor finds the stat to mark dirty through this pointer.
  link->stat = this;
  modifiers.push_back(link);
  dirty = true;
  return true;
}

TStat& TStatTracker::Get(const std::string& name) {
  auto it = stats.find(name);
  if (it != stats.end()) return it->second;
  if (warnOnCreate)
    ShowMessageBox("TStatTracker Warning", name + " created from Get() call.", MsgButtons::Ok, MsgIcon::Warning);
  return stats[name];
}

TStat* TStatTracker::Find(const std::string& name) {
  auto it = stats.find(name);
  return it != stats.end() ? &it->second : nullptr;
}
