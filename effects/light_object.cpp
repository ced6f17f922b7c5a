// Light objects: their level record, their class and the world's list of them.
#include "effects/light_object.h"

#include <istream>
#include <ostream>

#include "platform/binary_stream.h"
#include "world/action_world.h"
#include "world/class_guids.h"

namespace {

// The constant exists for its initialiser: passing the GUID registers the class, so that later
// calls with a null GUID, such as light_make's, get the creator.
const bool kLightObjectRegistered = CLightObjectFactory::Instance(&kLightObjectClassGuid) != nullptr;

}  // namespace

bool CLightObject::Save(std::ostream& out) {
  if (!CLightSpiritSet::Save(out)) return false;
  WriteCString(out, name);
  out.put(0);
  return static_cast<bool>(out);
}

bool CLightObject::Load(std::istream& in) {
  if (!CLightSpiritSet::Load(in)) return false;
  name.clear();
  if (!ReadCString(in, name)) return false;
  // At the end of the stream get gives -1, so a record without its end byte fails too.
  return in.get() == 0;
}

void CLightObject::PlaceAt(float x, float y, float lampHeight, const CColorRGBA& colour) {
  position[0] = x;
  position[1] = y;
  position[2] = 4.0f;
  SetMaxLight(100.0f);
  SetLight(100.0f);
  // Height is kept relative to the base, and the holder's Update adds the two again: a lampHeight
  // of 10 stores 6, and the lamp goes to z 4 + 6 = 10.
  height = lampHeight - 4.0f;
  lamp.diffuse = colour;
  lamp.highlight = CColorRGBA{1, 1, 1, 1};
}

TClassObjectList<CLightObject>& GetLightObjectList(CActionWorld* world) {
  if (world != nullptr)
    if (auto* list = dynamic_cast<TClassObjectList<CLightObject>*>(world->GetClassObjectList(kLightObjectClassGuid)))
      return *list;
  // One empty list is shared by these calls, so a caller loops zero times instead of testing for
  // null.
  static TClassObjectList<CLightObject> empty(kLightObjectClassGuid);
  return empty;
}

void FindLightObjects(const std::string& name, std::vector<CLightObject*>& found) {
  found.clear();
  const TClassObjectList<CLightObject>& lights = GetLightObjectList(CActionWorld::Current);
  for (int i = 0; i < lights.GetSize(); ++i) {
    CLightObject* light = lights.GetMember(i);
    if (light->name == name) found.push_back(light);
  }
}
