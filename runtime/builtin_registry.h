#pragma once
// The game-wide registry of script built-ins. Source files of any folder register theirs from a static
// registrar, before the entry point runs; every script context then offers all of them.
//
//   static const CActionBuiltInRegistrar registrar{{ObsMake, "obs_make"}, {ObsKill, "obs_kill"}};
//
// A registrar appends its entries in the order written. Where two entries share a name, the first one
// registered is the one scripts reach.
#include <initializer_list>
#include <string>
#include <vector>

#include "jas/value.h"

struct ActionBuiltIn {
  JasBuiltin handler = nullptr;
  std::string name;
};

// The registry in registration order; made empty by the first call of this or AddActionBuiltIn, so it
// is ready whichever registrar runs first during static initialisation. It never shrinks.
const std::vector<ActionBuiltIn>& GetActionBuiltInList();
void AddActionBuiltIn(JasBuiltin handler, std::string name);

struct CActionBuiltInRegistrar {
  CActionBuiltInRegistrar(std::initializer_list<ActionBuiltIn> entries);
};
