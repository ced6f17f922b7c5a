#include "characters/sensors.h"

#include <cmath>

#include "jas/globals.h"

CSensorObject::CSensorObject(float radius) {
  SetMask(kSensorMask);
  AttachCircle(0.0f, 0.0f, radius);
  SetDeleteOnRemove(false);
}

float CInteractSensor::DetectRange() {
  // A float setting exactly; the store reports a missing or mistyped one.
  const float* range = JasGlobalStore.Get<float>("ch_int_detect_range");
  return range != nullptr && std::isfinite(*range) && *range > 0 ? *range : 1.0f;
}
