// camera_shake(magnitude, seconds): shakes the current world's camera by up to half the magnitude each
// way for that long, and yields the magnitude.
#include "jas/errors.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "world/camera_controller.h"
#include "world/current_world.h"

namespace {

int CameraShake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "camera_shake", 2, 2, masks) != 1) return -1;
  CCameraController* camera = CurrentWorldParts().camera;
  if (camera == nullptr) {
    ReportJasError("JAS camera_shake: No Action World Specified.");
    return -1;
  }
  camera->Shake(static_cast<float>(call.args[0].GetNumber()), static_cast<float>(call.args[1].GetNumber()));
  call.result.SetNumber(call.args[0].GetNumber());
  return 1;
}

const CActionBuiltInRegistrar registrar{{CameraShake, "camera_shake"}};

}  // namespace
