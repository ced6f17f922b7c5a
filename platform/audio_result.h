#pragma once
// Results of the low-level audio layer. The classes above it turn these into bool results and
// "Audio Error" boxes; only the layer below needs to tell the failures apart.

enum class AudioResult {
  Ok,
  Fail,            // the operation itself failed (bad file, device refused)
  InvalidArg,      // a missing or out-of-range argument
  NotInitialized,  // the object was not opened or set up first
};

inline bool AudioSucceeded(AudioResult result) { return result == AudioResult::Ok; }
