#pragma once
// Objects a level stores by class tag (items, regions, explosions, projectiles, push circles, vortices,
// light objects and the world objects of skills). Each class T derives from TClassObject<T>, registers one
// creator under its GUID (world/class_factory.h) and supplies its record, so the level reader can turn a
// stored GUID into a live object. Each world keeps, per class, a list of its objects of that class, made on
// the first request by the class's creator.
//
//   class CVortex : public TClassObject<CVortex> {
//     bool Save(std::ostream& out) override;
//     bool Load(std::istream& in) override;
//   };
//   static const bool kVortexRegistered = TClassFactory<CVortex>::Instance(&kVortexClassGuid) != nullptr;
#include <iosfwd>

#include "platform/guid.h"
#include "platform/object_handle.h"
#include "platform/ref_registry.h"
#include "terrain/terrain_ref.h"
#include "world/class_factory.h"
#include "world/resource_list.h"
#include "world/world_bounds.h"

class CActionWorld;
class CCollisionWorld;
class CLightSpiritManager;
class CModelBodyRegistry;
class CScene;
class CViewHandler;

class CLevelObject : public CTerrainRef, public CRefRegistrant<CActionWorld> {
 public:
  CLevelObject() = default;
  CLevelObject(const CLevelObject&) = delete;
  CLevelObject& operator=(const CLevelObject&) = delete;
  // Leaves its world's list (the last object there takes its place), then its terrain's.
  ~CLevelObject() override = default;

  // Hooks by which the world enters the object in its services; each does nothing unless the class has
  // such a part.
  virtual void AttachToCollisionWorld(CCollisionWorld* world) {}
  virtual void AttachToScene(CScene* scene) {}
  virtual void AttachToLightSpirits(CLightSpiritManager* manager) {}
  virtual void AttachToModelBodies(CModelBodyRegistry* bodies) {}
  virtual void AttachToViewHandler(CViewHandler* handler) {}
  // The object's own record in level files: each reader consumes exactly what its writer wrote.
  virtual bool Save(std::ostream& out) = 0;
  virtual bool Load(std::istream& in) = 0;
  // What a level holding the object needs on disk.
  virtual CResourceList GetRequiredResources() { return {}; }
  // Once a frame while the world runs.
  virtual void Update(float dt) {}
  // The level editor's symbol of the object (a light object draws its light's icon); most have none.
  virtual void DrawIcon2D() {}
  // Enters the object in the world's list of its class; false when the world has none for the class.
  virtual bool JoinClassList(CActionWorld* world) = 0;

  const GUID& GetClassGuid() const { return classGuid_; }
  CActionWorld* GetWorld() const { return CRefRegistrant<CActionWorld>::GetOwner(); }
  int GetWorldIndex() const { return CRefRegistrant<CActionWorld>::GetIndex(); }
  // Reads null once the object is gone (see TObjectRef).
  CObjectHandle GetHandle() const { return handle_.Get(); }

  // Counts the object against its kind's bound when it was made while the world ran (MakeLevelObject).
  CMadeTicket madeTicket;

 protected:
  GUID classGuid_;

 private:
  TObjectHandleSlot<CLevelObject> handle_{this};
};

// A world's list of the objects of one class.
class CClassObjectList {
 public:
  explicit CClassObjectList(const GUID& guid) : guid_(guid) {}
  CClassObjectList(const CClassObjectList&) = delete;
  CClassObjectList& operator=(const CClassObjectList&) = delete;
  virtual ~CClassObjectList() = default;
  const GUID& GetGuid() const { return guid_; }
  virtual int GetObjectCount() const = 0;
  virtual CLevelObject* GetObjectAt(int i) const = 0;

 private:
  GUID guid_;
};

// The objects of class T in one world, in the order they joined; an object leaves by itself when it goes.
template <class T>
class TClassObjectList : public CClassObjectList, public CRefRegistry<T, TClassObjectList<T>> {
 public:
  explicit TClassObjectList(const GUID& guid) : CClassObjectList(guid) {}
  int GetObjectCount() const override { return this->GetSize(); }
  CLevelObject* GetObjectAt(int i) const override { return this->GetMember(i); }
};

// The base of level-object class T: its class tag, copied from its creator, and its entry in the world's
// list of class T.
template <class T>
class TClassObject : public CLevelObject, public CRefRegistrant<TClassObjectList<T>> {
 public:
  TClassObject() {
    if (CClassCreator* creator = TClassFactory<T>::Instance(nullptr)) classGuid_ = creator->GetGuid();
  }

  // Leaves the list it is in and joins the end of the world's list of class T.
  bool JoinClassList(CActionWorld* world) override;

  TClassObjectList<T>* GetClassList() const { return CRefRegistrant<TClassObjectList<T>>::GetOwner(); }
};

template <class T>
CClassObjectList* TClassCreator<T>::CreateObjectList() {
  return new TClassObjectList<T>(GetGuid());
}
