#pragma once
// Small types shared by the audio classes and the layer below them.
#include <algorithm>
#include <cmath>

#include "platform/vector3d.h"

// Results of the low-level audio layer. The classes above it turn these into bool results and
// "Audio Error" boxes; only the layer below needs to tell the failures apart.
enum class AudioResult {
  Ok,
  Fail,            // the operation itself failed (bad file, device refused)
  InvalidArg,      // a missing or out-of-range argument
  NotInitialized,  // the object was not opened or set up first
};

inline bool AudioSucceeded(AudioResult result) { return result == AudioResult::Ok; }

// A volume in hundredths of a decibel (0 = full, negative = quieter, clamped to -10000..0) as the linear
// gain the mixer takes.
inline float GainFromVolume(long volume) {
  return static_cast<float>(std::pow(10.0, static_cast<double>(std::clamp(volume, -10000L, 0L)) / 2000.0));
}

// Where the mix goes: the default output (a silent one when the machine has no sound card), or memory
// that the caller renders on demand (tests).
enum class SoundOutput { Device, Memory };
