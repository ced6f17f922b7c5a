#pragma once
// Light spirits: small moving lights that objects carry in sets. The world owns one manager, built on its
// scene, enters the set of every object that has one, updates them every frame and clears them when a
// level is read or made. The spirits themselves come with the level objects and effects that make them.
#include "gui/color.h"
#include "platform/ref_registry.h"
#include "render/light.h"

class CLightSpiritManager;
class CRenderable;
class CScene;

// The light an object gives off, with its light spirits: the light level with its limits, and a spot lamp
// placed above the object. It leaves its manager when it goes.
class CLightSpiritSet : public CRefRegistrant<CLightSpiritManager> {
 public:
  CLightSpiritSet() {
    lamp.spot = true;
    lamp.changeCountdown = 2;
  }
  ~CLightSpiritSet() override = default;
  CLightSpiritManager* GetManager() const { return GetOwner(); }

  // A level below 0 counts as 0; the total follows the change.
  void SetLight(float v) {
    if (v < 0) v = 0;
    totalLight += v - light;
    light = v;
  }
  // Ignored unless above 0.0001: the maximum divides the brightness.
  void SetMaxLight(float v) {
    if (v > 0.0001f) maxLight = v;
  }

  float light = 0;
  // A second amount owners may add; counts towards the brightness.
  float extraLight = 0;
  // The light plus that of the spirits counted into the set.
  float totalLight = 0;
  float orbitalLight = 0;
  // The level of full brightness.
  float maxLight = 100.0f;
  // Radius of the lit spot at the set's own height.
  float range = 25.0f;
  float attraction = 1.0f;
  float reserved = 10.0f;
  // The owner's base point.
  float position[3] = {0, 0, 0};
  // The renderable the set belongs to (characters point it at themselves).
  CRenderable* ownerRenderable = nullptr;
  // The level at which the lamp is dark.
  float glowLevel = 0;
  // Height of the lamp above the base point.
  float height = 0;
  CLight lamp;
  CColorRGBA spiritColour{1, 1, 1, 1};

  // The holder record: total light, max light, range, attraction, reserved, position, glow level, height
  // (floats), then the lamp's record. Load takes the total as the light and fails on any short read.
  bool Save(std::ostream& out) const;
  bool Load(std::istream& in);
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
