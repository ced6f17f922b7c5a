#pragma once
// Measuring what the audio system mixed into memory.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio_system.h"

namespace audiotest {

struct Level {
  double left = 0;
  double right = 0;
  double both() const { return std::sqrt((left * left + right * right) / 2); }
};

// Renders `seconds` of the mix (22050 Hz stereo) and returns the RMS of each channel.
inline Level RenderLevel(CAudioSystem& audio, double seconds) {
  int frames = static_cast<int>(seconds * 22050);
  std::vector<int16_t> mix(static_cast<size_t>(frames) * 2);
  if (!audio.RenderMix(mix.data(), frames)) return Level{-1, -1};
  double l = 0, r = 0;
  for (int i = 0; i < frames; ++i) {
    l += double(mix[2 * i]) * mix[2 * i];
    r += double(mix[2 * i + 1]) * mix[2 * i + 1];
  }
  return Level{std::sqrt(l / frames), std::sqrt(r / frames)};
}

// A fresh folder under the build tree for the running test's files (tests run in parallel processes).
inline std::filesystem::path TestDir() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(MORVANE_BINARY_DIR) / "test-audio" /
                              (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace audiotest
