#pragma once
// What the skills' level objects share. A level object and a collidable both have an update of one
// signature; these parts give the collidable's update a name of its own (UpdateObject, UpdateCircle), so
// a class acts in the collision world's update pass while its level-object update stays the default.
//
// Two shapes of skill object: a world object drawn as a model standing on the ground (bomb, flare, flare
// demon), and a circle that is its own collision shape, drawn in world coordinates (blast, doofus). The
// records of all of them are empty.
#include <iosfwd>

#include "collision/circle_shape.h"
#include "collision/collision_world.h"
#include "collision/world_object.h"
#include "render/model/model.h"
#include "render/renderable.h"
#include "render/scene.h"
#include "world/level_object.h"

class CDrawParams;
class CTerrainMaps;
class CColorRGBA;

// A world object whose per-frame work, called by its attached shape, is UpdateObject.
class CSkillWorldObject : public CWorldObject {
 public:
  void Update(float dt) override { UpdateObject(dt); }
  virtual void UpdateObject(float dt) { UpdateMotion(dt); }
  // Sets the remove flag of the object and of its shape.
  void RemoveSelf();
};

// A collidable circle that is its own object; its per-frame work is UpdateCircle.
class CSkillCircle : public CCircleShape {
 public:
  void Update(float dt) override { UpdateCircle(dt); }
  virtual void UpdateCircle(float dt) { CCollidable::Update(dt); }
};

// Ground height at (x, y) of the terrain (0 without one).
float SkillGroundHeight(const CTerrainMaps* terrain, float x, float y);

// The matrix of a model standing on the ground: translated by (x, y, z), turned by heading times
// -57.2957763671875 degrees about z and by 90 degrees about x; column order.
void StandingModelMatrix(float x, float y, float z, float heading, float out[16]);

// The colours of the untextured flickering skill effects: the emission (scaled by the pass, alpha 1)
// when the pass has one, then two random parts (rgb indices first and second, drawn in that order) of the
// diffuse colour when it has one, each unless the pass overrides it; then the pass's blending.
void SetFlickerColours(const CDrawParams& params, const CColorRGBA& emission, int first, int second);

// Requests, loads and links the named model; a model that cannot be had leaves the instance empty.
void LinkNamedModel(const std::string& name, CModel& model);

// A level object of class T that is a world object drawn as its model, standing `height` above the ground.
template <class T>
class TSkillModelObject : public TClassObject<T>, public CRenderable, public CSkillWorldObject {
 public:
  using CSkillWorldObject::Draw;

  void AttachToCollisionWorld(CCollisionWorld* world) override {
    if (CCollidable* shape = GetShape()) world->AddObject(shape);
  }
  void AttachToScene(CScene* scene) override { scene->AddRenderable(this); }
  bool Save(std::ostream&) override { return true; }
  bool Load(std::istream&) override { return true; }

  void Draw(CDrawParams& params) override { model.Draw(params); }
  void DrawStrokes(CVector3D eye) override { model.DrawStrokes(eye); }
  void DrawShadowVolume(CVector3D light, bool depthPass) override { model.DrawShadowVolume(light, depthPass); }
  const float* CalcMatrix(float scratch[16]) override {
    const float x = GetX(), y = GetY();
    StandingModelMatrix(x, y, SkillGroundHeight(this->GetTerrain(), x, y) + height, GetHeading(), scratch);
    return scratch;
  }
  void GetLocalBounds(CVector3D& min, CVector3D& max) override { model.GetLocalBounds(min, max); }
  bool IntersectsSegment(const CVector3D& a, const CVector3D& b) override { return model.IntersectsSegment(a, b); }

  // The frame's marks: a new matrix and world box, and the model kept animating.
  void MarkDrawnMoved() {
    CRenderable::MarkMoved();
    renderCountdown = 2;
  }

  float height = 0;
  CModel model;
};

// A level object of class T that is its own collision circle, drawn in world coordinates and casting no
// shadow. One read from a level record ends at its first update.
template <class T>
class TSkillCircleObject : public TClassObject<T>, public CRenderable, public CSkillCircle {
 public:
  using CSkillCircle::Draw;

  TSkillCircleObject() { castsShadows = false; }

  void AttachToCollisionWorld(CCollisionWorld* world) override { world->AddObject(this); }
  void AttachToScene(CScene* scene) override { scene->AddRenderable(this); }
  bool Save(std::ostream&) override { return true; }
  bool Load(std::istream&) override {
    fromRecord = true;
    return true;
  }
  void UpdateCircle(float dt) override {
    if (fromRecord) {
      SetRemove(true);
      return;
    }
    UpdateLive(dt);
  }
  virtual void UpdateLive(float dt) = 0;

  void DrawStrokes(CVector3D) override {}
  void DrawShadowVolume(CVector3D, bool) override {}
  const float* CalcMatrix(float scratch[16]) override {
    for (int i = 0; i < 16; ++i) scratch[i] = i % 5 == 0 ? 1.0f : 0.0f;
    return scratch;
  }
  bool IntersectsSegment(const CVector3D&, const CVector3D&) override { return false; }
  float GroundHeight() const { return SkillGroundHeight(this->GetTerrain(), GetCX(), GetCY()); }

  bool fromRecord = false;
};
