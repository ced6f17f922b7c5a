#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_order.h"

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small fixed-seed generator, so the noise is the same on every run and every machine.
class Noise {
 public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(state_) / 2147483648.0);
  }

 private:
  uint32_t state_ = 0x2545F491u;
};

}  // namespace

std::vector<float> Click() {
  // A short knock: a 1.8 kHz ping and a little noise, gone in 40 ms.
  const int n = kRate * 40 / 1000;
  std::vector<float> out(n);
  Noise noise;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::exp(-t * 160.0);
    out[i] = static_cast<float>(env * (0.6 * std::sin(2 * kPi * 1800 * t) + 0.3 * noise.Next()));
  }
  return out;
}

std::vector<float> Whoosh() {
  // Noise through a low-pass filter whose corner sweeps up and down while the level swells and fades.
  const int n = kRate * 7 / 10;
  std::vector<float> out(n);
  Noise noise;
  double low = 0, band = 0;
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>(i) / n;
    double corner = 300 + 2500 * std::sin(kPi * x);
    double f = 2 * std::sin(kPi * corner / kRate);
    // State-variable filter: the band-pass output sounds most like moving air.
    double high = noise.Next() - low - 0.5 * band;
    band += f * high;
    low += f * band;
    double env = std::pow(std::sin(kPi * x), 2);
    out[i] = static_cast<float>(0.9 * env * band);
  }
  return out;
}

std::vector<float> Chime() {
  // A small bell: inharmonic partials over A5, the higher ones dying sooner.
  const int n = kRate * 16 / 10;
  std::vector<float> out(n);
  struct Partial {
    double ratio, amplitude, decay;
  };
  const Partial partials[] = {{1.0, 0.5, 2.5}, {2.76, 0.25, 4.0}, {5.40, 0.12, 6.5}, {8.93, 0.06, 9.0}};
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = std::min(1.0, t / 0.003);
    double v = 0;
    for (const Partial& p : partials) v += p.amplitude * std::exp(-t * p.decay) * std::sin(2 * kPi * 880 * p.ratio * t);
    out[i] = static_cast<float>(attack * v);
  }
  return out;
}

std::vector<uint8_t> WaveFile(const std::vector<float>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  AppendLe32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  AppendLe32(out, 16);
  AppendLe16(out, 1);  // PCM
  AppendLe16(out, 1);  // mono
  AppendLe32(out, kRate);
  AppendLe32(out, kRate * 2);
  AppendLe16(out, 2);
  AppendLe16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  AppendLe32(out, dataBytes);
  for (float s : samples) {
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    AppendLe16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return out;
}

}  // namespace soundgen
