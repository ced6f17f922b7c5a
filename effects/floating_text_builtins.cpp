// The floating-text built-ins: scripts read the viewport size in pixels to place screen texts, and put
// texts over the current world.
#include <cstdint>
#include <string>
#include <string_view>

#include "effects/floating_text.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "platform/camera.h"
#include "runtime/builtin_registry.h"
#include "runtime/number_limits.h"
#include "world/action_world.h"

namespace {

// get_window_width and get_window_height share one body, told apart by name.
int WindowSize(CJasCall& call, const char* name) {
  if (!call.args.empty()) {
    ReportJasError(std::string("JAS ") + name + ": Requires 0 Args.");
    return -1;
  }
  const bool width = std::string_view(name) == "get_window_width";
  call.result.SetNumber(width ? CCamera3D::GetScreenWidth() : CCamera3D::GetScreenHeight());
  return 1;
}

int GetWindowWidth(CJasCall& call) { return WindowSize(call, "get_window_width"); }

int GetWindowHeight(CJasCall& call) { return WindowSize(call, "get_window_height"); }

// floating_text_make(text, x, y, z, vx, vy, vz, size, colour, duration, fade in, fade out, world)
int FloatingTextMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "floating_text_make", 13, 13, masks) != 1) return -1;
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) {
    ReportJasError("JAS floating_text_make: No Action World Specified.");
    return -1;
  }
  if (!WorldRoomForMake(*world, EWorldMade::kFloatingText, "floating_text_make")) return -1;
  auto number = [&](std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); };
  // Any number is a colour: NaN is 0 and one out of range its nearest end; the low 32 bits hold it.
  const auto bits = static_cast<std::uint32_t>(SaturateToInt<std::int64_t>(call.args[8].GetNumber()));
  const CColorRGBA colour = UnpackColorRGB(static_cast<std::int32_t>(bits));
  world->GetFloatingTexts().Add(call.args[0].GetString(), CVector3D(number(1), number(2), number(3)),
                                CVector3D(number(4), number(5), number(6)), number(7), colour, number(9),
                                number(10), number(11), call.args[12].GetNumber() != 0);
  call.result.SetNumber(1);
  return 1;
}

// ORDER BUILTINS: the floating texts' built-ins, in this order.
const CActionBuiltInRegistrar registrar{{GetWindowWidth, "get_window_width"},
                                        {GetWindowHeight, "get_window_height"},
                                        {FloatingTextMake, "floating_text_make"}};

}  // namespace
