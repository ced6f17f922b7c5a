#pragma once
// Named lights that a level stores: a level object whose whole content is a light holder and a name.
// Scripts (the light_* built-ins) and the level editor's light tool make them, find them by name, tune
// and delete them; the world's light-spirit manager places and switches their lamps every frame.
//
// Record in the level body, after the class tag: the holder record (138 bytes), the name and its NUL,
// one byte 0.
#include <string>
#include <vector>

#include "effects/light_spirits.h"
#include "world/level_object.h"

class CActionWorld;

class CLightObject : public TClassObject<CLightObject>, public CLightSpiritSet {
 public:
  // The holder at its defaults (a spot lamp pointing down, max light 100, light 0, range 25) and no name.
  CLightObject() = default;
  // The holder leaves the light-spirit manager (its lamp the scene), then the object its class list and
  // world.
  ~CLightObject() override = default;

  // Registers the holder with the world's light spirits.
  void AttachToLightSpirits(CLightSpiritManager* manager) override { manager->Enter(this); }
  bool Save(std::ostream& out) override;
  // False when the holder record or the name is cut short, or the end byte is not 0.
  bool Load(std::istream& in) override;
  // The level editor's lamp symbol.
  void DrawIcon2D() override { lamp.DrawIcon2D(); }

  // Places the light as scripts and the editor's light tool do: at (x, y) on a base 4 units up, its lamp
  // at `lampHeight`, full light, the diffuse colour with a white highlight.
  void PlaceAt(float x, float y, float lampHeight, const CColorRGBA& colour);

  // Compared exactly, bytes and length.
  std::string name;
};

class CLightObjectFactory {
 public:
  // The creator of light objects: made and registered by the first call with a GUID (at static
  // initialisation), then returned by every call; null before that.
  static CClassCreator* Instance(const GUID* guid) { return TClassFactory<CLightObject>::Instance(guid); }
};

// The world's list of light objects; for a null world, or a world without one, a static empty list.
TClassObjectList<CLightObject>& GetLightObjectList(CActionWorld* world);
// The light objects of the current world named exactly `name`, in list order (the vector is cleared
// first).
void FindLightObjects(const std::string& name, std::vector<CLightObject*>& found);
