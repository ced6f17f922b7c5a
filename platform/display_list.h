#pragma once
// Display lists die with the GL context, and the window (with its context) can be made again at any frame.
// Every object that owns display lists derives from CDisplayList and adds itself to the one registry after
// construction; the window code deletes all registered lists when the window goes and has every object
// compile its lists again when a new window is made.
#include "platform/ref_registry.h"

class CDisplayListRegistry;

class CDisplayList : public CRefRegistrant<CDisplayListRegistry> {
 public:
  CDisplayList() = default;
  CDisplayList(const CDisplayList&) = delete;
  CDisplayList& operator=(const CDisplayList&) = delete;
  // Deletes the lists, then leaves the registry (the last member moves into the slot).
  ~CDisplayList() override;

  // Compiles the object's lists and reports the first list name and the number of lists.
  virtual void Build(int& listBase, int& count) = 0;

  // Deletes the lists when they live in the current context; forgets them either way.
  void DeleteLists();
  // DeleteLists, then Build into this object's own base and count. Nothing without a context.
  void Rebuild();

  // Whether the object holds lists that live in the current context.
  bool HasLiveLists() const;

  int GetListBase() const { return listBase_; }
  int GetCount() const { return count_; }

 private:
  int listBase_ = 0;
  int count_ = 0;
  unsigned generation_ = 0;  // the context the lists were compiled in
};

class CDisplayListRegistry : public CRefRegistry<CDisplayList, CDisplayListRegistry> {
 public:
  // The one registry of the program.
  static CDisplayListRegistry& Instance();

  // DeleteLists on every member, in vector order.
  static void DeleteAll();
  // Rebuild on every member, in vector order.
  static void RebuildAll();
};
