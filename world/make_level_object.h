#pragma once
// Making a level object of a known class in a world from the class's creator, for the code that sets up
// items, explosions, push circles, projectiles and the like right after making them while the world runs.
#include "world/action_world.h"
#include "world/class_factory.h"

// A new object of class T made in the world by the creator registered under the creator's GUID, counted
// against its kind's bound (world/world_bounds.h) for as long as it lives; null when there is no world or
// creator, no class is registered under it, the world refuses the object, or what it made is not a T (which
// is deleted again). The bound is the callers' to keep: a built-in or debris asks the world for room first,
// while the game's own makes (a strike's blast, a turret's shot) are made all the same.
template <class T>
T* MakeLevelObject(CActionWorld* world, CClassCreator* creator) {
  if (world == nullptr || creator == nullptr) return nullptr;
  const EWorldMade* kind = WorldMadeKindOfClass(creator->GetGuid());
  CLevelObject* made = world->CreateObject(creator->GetGuid());
  auto* object = dynamic_cast<T*>(made);
  if (made != nullptr && object == nullptr) world->DeleteLevelObject(made);
  if (object != nullptr && kind != nullptr) object->madeTicket = world->TakeTicket(*kind);
  return object;
}
