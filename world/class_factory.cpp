/*
 * The map is built on first use and never freed, so creators can register during static
 * initialisation in any order.
 */
#include "world/class_factory.h"

CClassCreator::CClassCreator(const GUID& guid) : guid_(guid) { CClassFactory::Instance()[guid] = this; }

CClassFactory::Map& CClassFactory::Instance() {
  static auto* map = new Map;
  return *map;
}

CClassCreator* CClassFactory::Find(const GUID& guid) {
  const Map& map = Instance();
  auto it = map.find(guid);
  return it == map.end() ? nullptr : it->second;
}
