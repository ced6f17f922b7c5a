// indicator_pos_make, indicator_char_make and indicator_kill: scripts make and remove the current world's
// screen indicators.
#include <cstdint>
#include <string>

#include "world/indicator_manager.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "runtime/builtin_registry.h"
#include "runtime/number_limits.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "world/action_world.h"

namespace {

// The current world's indicators, or none after "JAS <name>: No Action World Specified.".
CIndicatorManager* CurrentIndicators(const char* builtin) {
  CActionWorld* world = CActionWorld::Current.Get();
  if (world == nullptr) {
    ReportJasError(std::string("JAS ") + builtin + ": No Action World Specified.");
    return nullptr;
  }
  return &world->GetIndicators();
}

// The current world's indicators for a make under the call's name: a name in use is made anew, a new one
// only while the world has room for another group; none after the report that fails the call.
CIndicatorManager* IndicatorsToMake(const CJasCall& call, const char* builtin) {
  CIndicatorManager* indicators = CurrentIndicators(builtin);
  if (indicators == nullptr || indicators->FindGroup(call.args[0].GetString()) != nullptr ||
      WorldRoomForMake(*CActionWorld::Current.Get(), EWorldMade::kIndicator, builtin))
    return indicators;
  return nullptr;
}

float Arg(const CJasCall& call, std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); }

// A packed colour as light_set_ambient reads one: any number saturates to 64 bits, of which the low 32
// hold red, green and blue from the lowest byte up; the alpha comes from its own argument.
CColorRGBA PackedColour(double packed, double alpha) {
  const auto bits = static_cast<std::uint32_t>(SaturateToInt<std::int64_t>(packed));
  CColorRGBA colour = UnpackColorRGB(static_cast<std::int32_t>(bits));
  colour.a = static_cast<float>(alpha);
  return colour;
}

// The optional picture argument: path_texture + the name, for a plain relative name only; an empty or
// missing name, another name or a texture that does not load gives none.
CTexture* PictureArg(const CJasCall& call, std::size_t i) {
  if (call.args.size() <= i) return nullptr;
  const std::string name = call.args[i].GetString();
  if (name.empty() || !IsPlainRelativeName(name)) return nullptr;
  const std::string* folder = JasGlobalStore.GetString("path_texture");
  if (folder == nullptr) return nullptr;
  return GetTexture((*folder + name).c_str());
}

int IndicatorPosMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasString};
  if (CheckJasArgs(call, "indicator_pos_make", 10, 11, masks) != 1) return -1;
  CIndicatorManager* indicators = IndicatorsToMake(call, "indicator_pos_make");
  if (indicators == nullptr) return -1;
  CTexture* picture = PictureArg(call, 10);
  const bool made = indicators->MakeAtPosition(
      call.args[0].GetString(), Arg(call, 1), Arg(call, 2), CVector3D(Arg(call, 3), Arg(call, 4), Arg(call, 5)),
      PackedColour(call.args[6].GetNumber(), call.args[7].GetNumber()), call.args[8].GetNumber() != 0.0,
      Arg(call, 9), picture);
  call.result.SetNumber(made ? 1 : 0);
  return 1;
}

int IndicatorCharMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber, kJasString, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasString};
  if (CheckJasArgs(call, "indicator_char_make", 9, 10, masks) != 1) return -1;
  CIndicatorManager* indicators = IndicatorsToMake(call, "indicator_char_make");
  if (indicators == nullptr) return -1;
  CTexture* picture = PictureArg(call, 9);
  const bool made = indicators->MakeOverCharacter(
      call.args[0].GetString(), Arg(call, 1), Arg(call, 2), call.args[3].GetString(), call.args[4].GetNumber() != 0.0,
      PackedColour(call.args[5].GetNumber(), call.args[6].GetNumber()), call.args[7].GetNumber() != 0.0,
      Arg(call, 8), picture);
  call.result.SetNumber(made ? 1 : 0);
  return 1;
}

int IndicatorKill(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber};
  if (CheckJasArgs(call, "indicator_kill", 2, 2, masks) != 1) return -1;
  CIndicatorManager* indicators = CurrentIndicators("indicator_kill");
  if (indicators == nullptr) return -1;
  call.result.SetNumber(indicators->Kill(call.args[0].GetString(), Arg(call, 1)) ? 1 : 0);
  return 1;
}

const CActionBuiltInRegistrar RegisterIndicatorBuiltins{{IndicatorPosMake, "indicator_pos_make"},
                                                        {IndicatorCharMake, "indicator_char_make"},
                                                        {IndicatorKill, "indicator_kill"}};

}  // namespace
