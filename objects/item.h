#pragma once
// Items lying in the world. What the world and the characters need of them so far: recognising an item
// from its shape, and setting a made item up from an inventory entry. The items' own subsystem registers
// the item class with the factory; until it does, nothing makes items, so a dying character drops
// nothing.
#include "collision/world_object.h"
#include "objects/item_desc.h"
#include "world/level_object.h"

class CClassCreator;

class CItem : public TClassObject<CItem>, public CWorldObject {
 public:
  // A round shape with a body, so that a dropped item can be placed and thrown.
  CItem();
  ~CItem() override = default;

  // The item that owns the shape (or is the object), or null.
  static CItem* Cast(CCollidable* c);
  // Takes the entry's looks and physics.
  virtual void SetupFromDesc(const CItemDesc& desc) {}

  // No record yet: a level holding an item cannot be written or read.
  bool Save(std::ostream& out) override { return false; }
  bool Load(std::istream& in) override { return false; }
  void AttachToCollisionWorld(CCollisionWorld* world) override;

  // What the item is.
  CItemDesc desc;
};

class CItemFactory {
 public:
  // The creator of the item class, or null while none is registered.
  static CClassCreator* Instance();
  // Makes `creator` the item class's creator (null: none).
  static void Register(CClassCreator* creator);
};
