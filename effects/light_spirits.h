#pragma once
// Light spirits: small moving lights that objects carry in sets. The world owns one manager, built on its
// scene, enters the set of every object that has one, updates them every frame and clears them when a
// level is read or made. The spirits themselves come with the level objects and effects that make them.
#include "platform/ref_registry.h"

class CLightSpiritManager;
class CScene;

// The set of light spirits one object carries; it leaves its manager when it goes.
class CLightSpiritSet : public CRefRegistrant<CLightSpiritManager> {
 public:
  CLightSpiritSet() = default;
  ~CLightSpiritSet() override = default;
  CLightSpiritManager* GetManager() const { return GetOwner(); }
};

class CLightSpiritManager : public CRefRegistry<CLightSpiritSet, CLightSpiritManager> {
 public:
  explicit CLightSpiritManager(CScene* scene) : scene_(scene) {}

  // Lists the set here, taking it out of any other manager first.
  void Enter(CLightSpiritSet* set) {
    if (set == nullptr || Contains(set)) return;
    if (CLightSpiritManager* other = set->GetManager()) other->Remove(set);
    Add(set);
  }
  // Deletes every light spirit of the world.
  void Clear() {}
  // Once a frame: every set of spirits moves on.
  void Update(float dt) {}

  CScene* GetScene() const { return scene_; }

 private:
  CScene* scene_;
};
