#pragma once
// The editor walks the level's regions (and the other classes it edits) through the world's list of the
// class. A world hands out a list for every class that has a creator; while a class has none, the editor
// walks one empty list of that class instead, made on first use and kept to the program's end.
#include "objects/region.h"
#include "world/action_world.h"
#include "world/level_object.h"

// The world's list of class T (null world: none), else the shared empty one. Factory::Instance(nullptr)
// gives the class's creator, or null while it has none.
template <class T, class Factory>
TClassObjectList<T>& EditorClassList(CActionWorld* world) {
  CClassCreator* creator = Factory::Instance(nullptr);
  const GUID guid = creator != nullptr ? creator->GetGuid() : GUID{};
  if (world != nullptr && creator != nullptr) {
    if (auto* list = dynamic_cast<TClassObjectList<T>*>(world->GetClassObjectList(guid))) return *list;
  }
  static TClassObjectList<T> empty(guid);
  return empty;
}

inline TClassObjectList<CRegion>& EditorRegionList(CActionWorld* world) {
  return EditorClassList<CRegion, CRegionFactory>(world);
}
