// The light_* built-ins: level scripts make, find, move, tune and remove the current world's light
// objects by name. Every match of the name is collected before any is changed or deleted; a name that
// matches nothing is no error (the count is 0).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "effects/light_object.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "world/action_world.h"
#include "world/make_level_object.h"

namespace {

constexpr std::int32_t kAllNumbers[] = {kJasString, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                        kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber};

// The common opening: the arguments (a String, then Numbers), a current world, the lights named by the
// first argument. False when the call fails (reported).
bool OpenLightCall(CJasCall& call, const char* builtIn, int minArgs, int maxArgs, std::vector<CLightObject*>& found) {
  if (CheckJasArgs(call, builtIn, minArgs, maxArgs, kAllNumbers) != 1) return false;
  if (CActionWorld::Current == nullptr) {
    ReportJasError(std::string("JAS ") + builtIn + ": No Vell World Specified.");
    return false;
  }
  FindLightObjects(call.args[0].GetString(), found);
  return true;
}

float Arg(const CJasCall& call, std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); }

void SetCount(CJasCall& call, const std::vector<CLightObject*>& found) {
  call.result.SetNumber(static_cast<double>(found.size()));
}

int LightTotal(CJasCall& call) {
  std::vector<CLightObject*> found;
  if (!OpenLightCall(call, "light_total", 1, 1, found)) return -1;
  SetCount(call, found);
  return 1;
}

// The mean place of the matches, summed as vectors and scaled by 1 / count in single precision: no match
// gives 0 x infinity, not a number.
int LightGetCoordinate(CJasCall& call, const char* builtIn, int axis) {
  std::vector<CLightObject*> found;
  if (!OpenLightCall(call, builtIn, 1, 1, found)) return -1;
  float sum[2] = {0, 0};
  for (const CLightObject* light : found) {
    sum[0] += light->position[0];
    sum[1] += light->position[1];
  }
  const float scale = 1.0f / static_cast<float>(found.size());
  call.result.SetNumber(sum[axis] * scale);
  return 1;
}

int LightGetX(CJasCall& call) { return LightGetCoordinate(call, "light_get_x", 0); }

int LightGetY(CJasCall& call) { return LightGetCoordinate(call, "light_get_y", 1); }

// light_move(name, dx, dy) and light_move_to(name, x, y): z stays.
int LightPlace(CJasCall& call, const char* builtIn, bool relative) {
  std::vector<CLightObject*> found;
  if (!OpenLightCall(call, builtIn, 3, 3, found)) return -1;
  const float x = Arg(call, 1), y = Arg(call, 2);
  for (CLightObject* light : found) {
    light->position[0] = relative ? light->position[0] + x : x;
    light->position[1] = relative ? light->position[1] + y : y;
  }
  SetCount(call, found);
  return 1;
}

int LightMove(CJasCall& call) { return LightPlace(call, "light_move", true); }

int LightMoveTo(CJasCall& call) { return LightPlace(call, "light_move_to", false); }

// The one-number setters, told apart by name. The manager's next update places the lamp again, so none
// needs a change mark.
int LightSetValue(CJasCall& call, const char* builtIn) {
  std::vector<CLightObject*> found;
  if (!OpenLightCall(call, builtIn, 2, 2, found)) return -1;
  const float v = Arg(call, 1);
  const std::string_view field = builtIn;
  for (CLightObject* light : found) {
    if (field == "light_height")
      light->height = v - light->position[2];
    else if (field == "light_range")
      light->range = v;
    else if (field == "light_soft")
      light->lamp.exponent = v;
    else if (field == "light_spot")
      light->lamp.spot = v != 0;
    else
      light->lamp.castsShadows = v != 0;
  }
  SetCount(call, found);
  return 1;
}

int LightHeight(CJasCall& call) { return LightSetValue(call, "light_height"); }

int LightRange(CJasCall& call) { return LightSetValue(call, "light_range"); }

int LightSoft(CJasCall& call) { return LightSetValue(call, "light_soft"); }

int LightSpot(CJasCall& call) { return LightSetValue(call, "light_spot"); }

int LightShadows(CJasCall& call) { return LightSetValue(call, "light_shadows"); }

// light_color(name, r, g, b): unscaled, 1.0 is full; the highlight goes white.
int LightColor(CJasCall& call) {
  std::vector<CLightObject*> found;
  if (!OpenLightCall(call, "light_color", 4, 4, found)) return -1;
  const CColorRGBA colour{Arg(call, 1), Arg(call, 2), Arg(call, 3), 1.0f};
  for (CLightObject* light : found) {
    light->lamp.diffuse = colour;
    light->lamp.highlight = CColorRGBA{1, 1, 1, 1};
  }
  SetCount(call, found);
  return 1;
}

// light_make(name, x, y, height, r, g, b, spot [, range, softness]): a spot light needs all ten; one
// asked for with fewer is still made, at the default range and softness, and the call fails.
int LightMake(CJasCall& call) {
  if (CheckJasArgs(call, "light_make", 8, 10, kAllNumbers) != 1) return -1;
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) {
    ReportJasError("JAS light_make: No Vell World Specified.");
    return -1;
  }
  if (!WorldRoomForMake(*world, EWorldMade::kLight, "light_make")) return -1;
  CLightObject* light = MakeLevelObject<CLightObject>(world, CLightObjectFactory::Instance(nullptr));
  if (light == nullptr) {
    call.result.SetNumber(0);
    return 1;
  }
  light->name = call.args[0].GetString();
  light->PlaceAt(Arg(call, 1), Arg(call, 2), Arg(call, 3), CColorRGBA{Arg(call, 4), Arg(call, 5), Arg(call, 6), 1.0f});
  light->lamp.spot = Arg(call, 7) != 0;
  if (light->lamp.spot) {
    if (call.args.size() != 10) {
      ReportJasError("JAS light_make: Requires Exactly 10 Args For Spot Lights.");
      return -1;
    }
    light->range = Arg(call, 8);
    light->lamp.exponent = Arg(call, 9);
  }
  call.result.SetNumber(1);
  return 1;
}

int LightKill(CJasCall& call) {
  std::vector<CLightObject*> found;
  if (!OpenLightCall(call, "light_kill", 1, 1, found)) return -1;
  for (CLightObject* light : found) CActionWorld::Current->DeleteLevelObject(light);
  SetCount(call, found);
  return 1;
}

// ORDER BUILTINS: the light built-ins, in this order.
const CActionBuiltInRegistrar registrar{
    {LightTotal, "light_total"}, {LightGetX, "light_get_x"},   {LightGetY, "light_get_y"},
    {LightMove, "light_move"},   {LightMoveTo, "light_move_to"}, {LightHeight, "light_height"},
    {LightRange, "light_range"}, {LightSoft, "light_soft"},    {LightSpot, "light_spot"},
    {LightShadows, "light_shadows"}, {LightColor, "light_color"}, {LightMake, "light_make"},
    {LightKill, "light_kill"}};

}  // namespace
