/*
 * Stores the built-ins in one vector that is created on first use. Callers get a reference to it,
 * so a later registration may invalidate iterators and element pointers they hold.
 */
#include "runtime/builtin_registry.h"

namespace {

std::vector<ActionBuiltIn>& Registry() {
  static std::vector<ActionBuiltIn> registry;
  return registry;
}

}  // namespace

const std::vector<ActionBuiltIn>& GetActionBuiltInList() { return Registry(); }

void AddActionBuiltIn(JasBuiltin handler, std::string name) { Registry().push_back({handler, std::move(name)}); }

CActionBuiltInRegistrar::CActionBuiltInRegistrar(std::initializer_list<ActionBuiltIn> entries) {
  for (const ActionBuiltIn& entry : entries) AddActionBuiltIn(entry.handler, entry.name);
}
