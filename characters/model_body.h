#pragma once
// The deformable-model part of characters, items and obstacles. The world keeps a registry of them, which
// projectiles ray-test; each object's body joins it when the world enters the object. The squash of a
// character that dies flattened is its only deformation; it works on a copy of the model's vertices.
#include "platform/ref_registry.h"
#include "render/model_records.h"

class CDamageTarget;
class CModel;
class CModelBodyRegistry;
class CRenderable;

class CModelBody : public CRefRegistrant<CModelBodyRegistry> {
 public:
  CModelBody() = default;
  ~CModelBody() override = default;

  // Pushes the object from one point toward another.
  virtual void Pull(float fromX, float fromY, float toX, float toY, float maxForce, float time) {}
  // The drawn, ray-tested and deformed model; its renderable part; its damage part. Null for objects
  // whose own subsystem has not given them one yet.
  virtual CModel* GetBodyModel() { return nullptr; }
  virtual CRenderable* GetRenderable() { return nullptr; }
  virtual CDamageTarget* GetDamageTarget() { return nullptr; }

  // The ray parameter t >= 0 of the nearest triangle of the body's model that origin + t direction meets,
  // or -1. A ray that misses the world box costs no triangle test.
  float RayHit(const CVector3D& origin, const CVector3D& direction);
  // The two halves of the per-frame squash, around the model's animation step: the model gets back its
  // undeformed vertices, animates, then is pushed toward a ball and flattened by `squash`.
  void RestoreVertices(float dt);
  void Deform(float dt);
  // The whole per-frame step of a deformable body's model: its undeformed vertices back, the animation,
  // then the squash.
  void AnimateDeformed(CModel& model, float dt);

  // The registry this body is listed in, or null.
  CModelBodyRegistry* GetBodyRegistry() const { return CRefRegistrant<CModelBodyRegistry>::GetOwner(); }

  // Within a frame the undeformed vertices; between frames the vertices last shown deformed.
  CVertexList savedVertices;
  // Strength of the squash, 0..1.
  float squash = 0;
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
