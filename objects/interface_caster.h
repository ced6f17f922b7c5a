#pragma once
// Interfaces that world objects of several classes implement (taking damage, collision-damage values,
// interaction, factions) are found from a collidable met in the collision world through casters: one
// list per interface, one caster per implementing class, registered the first time an object of the class
// is made. A caster recognises its class by the collidable's mask and answers the owner's interface part,
// or null.
#include <vector>

class CCollidable;

template <class Interface>
class CInterfaceCaster {
 public:
  virtual ~CInterfaceCaster() = default;
  virtual Interface* Cast(CCollidable* c) = 0;
};

template <class Interface>
using CInterfaceCasterList = std::vector<CInterfaceCaster<Interface>*>;

// The first answer of the interface's casters, in list order; null when none knows the collidable.
template <class Interface>
Interface* CastInterface(CCollidable* c) {
  if (c == nullptr) return nullptr;
  for (CInterfaceCaster<Interface>* caster : Interface::GetCasters())
    if (Interface* found = caster->Cast(c)) return found;
  return nullptr;
}

// A caster that answers Convert(c), for a class whose recognition is one function.
template <class Interface, Interface* (*Convert)(CCollidable*)>
class TFunctionCaster : public CInterfaceCaster<Interface> {
 public:
  Interface* Cast(CCollidable* c) override { return Convert(c); }
};

// Appends the caster to the interface's list once per process (the first call wins). The caster lives as
// long as the program.
template <class Interface, Interface* (*Convert)(CCollidable*)>
void RegisterCasterOnce() {
  static TFunctionCaster<Interface, Convert> caster;
  static const bool registered = [] {
    Interface::GetCasters().push_back(&caster);
    return true;
  }();
  (void)registered;
}
