#pragma once
// A level-object class taken out of the class factory for a scope and put back at its end, for tests of
// what a maker does when the world cannot make the object.
#include "world/class_factory.h"

class ScopedClassUnregistered {
 public:
  explicit ScopedClassUnregistered(const GUID& guid) : guid_(guid), creator_(CClassFactory::Find(guid)) {
    CClassFactory::Instance().erase(guid);
  }
  ~ScopedClassUnregistered() {
    if (creator_ != nullptr) CClassFactory::Instance()[guid_] = creator_;
  }
  ScopedClassUnregistered(const ScopedClassUnregistered&) = delete;
  ScopedClassUnregistered& operator=(const ScopedClassUnregistered&) = delete;

 private:
  GUID guid_;
  CClassCreator* creator_;
};
