#pragma once
// The deformable-model part of characters, items and obstacles. The world keeps a registry of them, which
// projectiles ray-test; each object's body joins it when the world enters the object. The body's geometry
// comes with the characters and objects that carry one.
#include "platform/ref_registry.h"

class CModelBodyRegistry;

class CModelBody : public CRefRegistrant<CModelBodyRegistry> {
 public:
  CModelBody() = default;
  ~CModelBody() override = default;

  // The registry this body is listed in, or null.
  CModelBodyRegistry* GetBodyRegistry() const { return CRefRegistrant<CModelBodyRegistry>::GetOwner(); }
};

// The world's model bodies in the order they joined; a body that goes leaves by itself, and the registry
// detaches those still listed when it goes.
class CModelBodyRegistry : public CRefRegistry<CModelBody, CModelBodyRegistry> {
 public:
  // Lists the body here, taking it out of any other registry first.
  void Enter(CModelBody* body) {
    if (body == nullptr || Contains(body)) return;
    if (CModelBodyRegistry* other = body->GetBodyRegistry()) other->Remove(body);
    Add(body);
  }
};
