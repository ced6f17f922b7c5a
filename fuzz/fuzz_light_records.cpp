// Arbitrary bytes as a light object's level record, read as the level body reads it, then light built-ins
// drawn from the bytes after it, with the light-spirit manager's updates between them. A record that
// reads is written again and, once read back, writes the same bytes; one that does not leaves nothing in
// the world; no light's lamp stays in the scene after the lights are gone.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "effects/light_object.h"
#include "fuzz/fuzz_world_setup.h"
#include "runtime/context.h"
#include "world/class_guids.h"

namespace {

using fuzzworld::Check;

CActionWorld& TheWorld() {
  static CActionWorld* world = [] {
    CActionWorld* w = fuzzworld::MakeSeedWorld("light_records", "seed");
    msgbox::ClearRecorded();
    return w;
  }();
  return *world;
}

std::string Saved(CLightObject& light) {
  std::ostringstream out;
  Check(light.Save(out));
  return out.str();
}

CLightObject* NewLight(CActionWorld& world) {
  auto* light = dynamic_cast<CLightObject*>(world.CreateObject(kLightObjectClassGuid));
  Check(light != nullptr);
  return light;
}

// A number from one byte: small steps around 0, with a few that are far out or not numbers.
std::string NumberText(std::uint8_t b) {
  switch (b) {
    case 0xFF: return "div(0, 0)";
    case 0xFE: return "div(1, 0)";
    case 0xFD: return "1e30";
    default: return std::to_string((static_cast<int>(b) - 100) / 4.0);
  }
}

// One built-in call drawn from the bytes.
std::string CallText(const std::uint8_t*& p, const std::uint8_t* end, const std::string& name) {
  static const struct {
    const char* builtIn;
    int numbers;
  } kCalls[] = {{"light_total", 0}, {"light_get_x", 0},  {"light_get_y", 0},   {"light_move", 2},
                {"light_move_to", 2}, {"light_height", 1}, {"light_range", 1},   {"light_soft", 1},
                {"light_spot", 1},  {"light_shadows", 1}, {"light_color", 3},   {"light_make", 7},
                {"light_make", 9},  {"light_kill", 0},    {"light_make", 10}};
  const auto& call = kCalls[*p++ % std::size(kCalls)];
  std::string text = std::string(call.builtIn) + "(\"" + name + "\"";
  for (int i = 0; i < call.numbers; ++i) text += ", " + NumberText(p < end ? *p++ : 0);
  return text + ");";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  CActionWorld& world = TheWorld();
  CActionWorld::Current = &world;
  // The first two bytes (little-endian) say how many of the following bytes are the record.
  const std::size_t recordSize = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
  const std::string record(reinterpret_cast<const char*>(data) + 2, recordSize);
  const int before = world.GetLevelObjectCount();

  CLightObject* light = NewLight(world);
  std::istringstream in(record);
  std::string name = "a";
  if (!light->Load(in)) {
    world.DeleteLevelObject(light);
    Check(world.GetLevelObjectCount() == before);
    Check(GetLightObjectList(&world).GetSize() == 0);
  } else {
    const std::string first = Saved(*light);
    Check(first.size() == CLightSpiritSet::kRecordSize + light->name.size() + 2);
    CLightObject* again = NewLight(world);
    std::istringstream reread(first);
    Check(again->Load(reread));
    const std::string second = Saved(*again);
    CLightObject* third = NewLight(world);
    std::istringstream rereread(second);
    Check(third->Load(rereread));
    Check(Saved(*third) == second);
    world.DeleteLevelObject(third);
    world.DeleteLevelObject(again);
    name = light->name.find_first_of("\"\\") == std::string::npos ? light->name : "a";
  }

  // Built-ins on the light's name, with the manager placing the lamps between them.
  const std::uint8_t* p = data + 2 + recordSize;
  const std::uint8_t* end = data + size;
  for (int steps = 0; p < end && steps < 16; ++steps) {
    CJasContext context;
    std::istringstream script(CallText(p, end, name));
    context.Run(script);
    world.GetLightSpirits().Update(0.02f);
  }
  msgbox::ClearRecorded();

  TClassObjectList<CLightObject>& lights = GetLightObjectList(&world);
  while (lights.GetSize() > 0) world.DeleteLevelObject(lights.GetMember(0));
  Check(world.GetLightSpirits().GetSize() == 0);
  Check(world.GetScene().GetLightManager().LightCount() == 0);
  return 0;
}
