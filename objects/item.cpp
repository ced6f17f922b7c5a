#include "objects/item.h"

#include "collision/collision_world.h"
#include "world/action_world.h"

namespace {

CClassCreator*& ItemCreator() {
  static CClassCreator* creator = nullptr;
  return creator;
}

}  // namespace

CItem::CItem() {
  if (CClassCreator* creator = CItemFactory::Instance()) classGuid_ = creator->GetGuid();
  AttachCircle(0.0f, 0.0f, 0.25f);
  AddRigidBody();
}

CItem* CItem::Cast(CCollidable* c) {
  if (c == nullptr) return nullptr;
  if (auto* item = dynamic_cast<CItem*>(c)) return item;
  if (auto* circle = dynamic_cast<CAttachedCircle*>(c)) return dynamic_cast<CItem*>(circle->GetOwner());
  if (auto* polygon = dynamic_cast<CAttachedPolygon*>(c)) return dynamic_cast<CItem*>(polygon->GetOwner());
  return nullptr;
}

void CItem::AttachToCollisionWorld(CCollisionWorld* world) {
  if (GetShape() != nullptr) world->AddObject(GetShape());
}

CClassCreator* CItemFactory::Instance() { return ItemCreator(); }

void CItemFactory::Register(CClassCreator* creator) { ItemCreator() = creator; }
