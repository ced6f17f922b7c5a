#pragma once
// Level objects are made from their class tag alone: each class registers one creator under its GUID
// during static initialisation, and the world asks the factory for the creator of a tag read from a level
// file, a script or the editor.
//
// A class Foo registers itself with one line in its source file,
//   static const bool kFooRegistered = TClassFactory<CFoo>::Instance(&kFooClassGuid) != nullptr;
// and reaches its creator (for its GUID) with TClassFactory<CFoo>::Instance(nullptr).
#include <map>

#include "platform/guid.h"

class CClassObjectList;
class CLevelObject;

struct GuidOrder {
  bool operator()(const GUID& a, const GUID& b) const { return GuidLess(a, b); }
};

class CClassCreator {
 public:
  // Enters the creator in the factory under the GUID, replacing any creator there.
  explicit CClassCreator(const GUID& guid);
  CClassCreator(const CClassCreator&) = delete;
  CClassCreator& operator=(const CClassCreator&) = delete;
  // Creators live until the program ends and are never removed from the factory.
  virtual ~CClassCreator() = default;

  // A new object of the class, owned by the caller.
  virtual CLevelObject* CreateObject() = 0;
  // A new, empty list of the class for one world, owned by the caller.
  virtual CClassObjectList* CreateObjectList() = 0;

  const GUID& GetGuid() const { return guid_; }

 private:
  GUID guid_;
};

class CClassFactory {
 public:
  using Map = std::map<GUID, CClassCreator*, GuidOrder>;
  // The program-wide map, made empty at the first call.
  static Map& Instance();
  // The creator registered under the GUID, or null.
  static CClassCreator* Find(const GUID& guid);
};

// The creator of class T (a TClassObject, see world/level_object.h) and its list.
template <class T>
class TClassCreator : public CClassCreator {
 public:
  using CClassCreator::CClassCreator;
  CLevelObject* CreateObject() override { return new T; }
  CClassObjectList* CreateObjectList() override;
};

// The one creator of class T: made (and registered) by the first call with a GUID, returned by every
// call after that whatever its argument; null before it exists.
template <class T>
class TClassFactory {
 public:
  static CClassCreator* Instance(const GUID* guid) {
    static CClassCreator* creator = nullptr;
    if (creator == nullptr && guid != nullptr) creator = new TClassCreator<T>(*guid);
    return creator;
  }
};
