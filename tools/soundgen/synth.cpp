#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/byte_order.h"

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small fixed-seed generator, so the noise is the same on every run and every machine.
class Noise {
 public:
  Noise() = default;
  explicit Noise(uint32_t seed) : state_(seed) {}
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

namespace {

// Three notes that start one after another and ring on, the last the longest: each a tone with one
// overtone, rising over `attack` seconds and dying away by `decay` each second (`lastDecay` for the last).
struct ThreeNotes {
  double starts[3];
  double pitches[3];
  double attack, decay, lastDecay;
  double level, overtone, overtoneLevel;

  double At(double t) const {
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      const double u = t - starts[k];
      if (u < 0) continue;
      const double envelope = std::min(1.0, u / attack) * std::exp(-u * (k == 2 ? lastDecay : decay));
      const double phase = 2 * kPi * pitches[k] * u;
      v += level * envelope * (std::sin(phase) + overtoneLevel * std::sin(overtone * phase));
    }
    return v;
  }
};

}  // namespace

std::vector<float> LevelUp() {
  const int n = kRate * 12 / 10;
  std::vector<float> out(n);
  // C6, E6, G6 a tenth of a second apart, each a soft square-ish tone that rings on.
  const ThreeNotes notes{{0.0, 0.1, 0.2}, {1046.5, 1318.5, 1568.0}, 0.004, 9.0, 2.5, 0.22, 3, 0.3};
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(notes.At(static_cast<double>(i) / kRate));
  return out;
}

namespace {

// The footsteps' level: the samples scaled to a peak of 0.7.
std::vector<float> ToPeak(std::vector<float> out) {
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (float& v : out) v *= 0.7f / peak;
  return out;
}

// A footstep: heel then toe, each a burst of noise through a band-pass filter around `centre` Hz with a
// quick attack, plus an optional low thump under the heel; scaled to a peak of 0.7.
std::vector<float> Step(uint32_t seed, double centre, double width, double thump, double seconds) {
  const int n = static_cast<int>(kRate * seconds);
  std::vector<float> out(n);
  Noise noise(seed);
  const double toeAt = 0.045 + 0.01 * (seed % 3);
  const double f = 2 * std::sin(kPi * centre / kRate);
  const double q = width;
  double low = 0, band = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    auto burst = [](double dt, double decay) { return dt < 0 ? 0.0 : std::min(1.0, dt / 0.004) * std::exp(-dt * decay); };
    const double env = burst(t, 38.0) + 0.6 * burst(t - toeAt, 45.0);
    const double high = noise.Next() - low - q * band;
    band += f * high;
    low += f * band;
    const double boom = thump * burst(t, 30.0) * std::sin(2 * kPi * 85 * t);
    out[i] = static_cast<float>(env * band + boom);
  }
  return ToPeak(std::move(out));
}

}  // namespace

std::vector<float> StepGrass(int variant) {
  // Leaves brushed aside: bright, airy noise, no thump.
  return Step(0x6A09E667u + static_cast<uint32_t>(variant), 3200 + 400 * variant, 0.9, 0.0, 0.2);
}

std::vector<float> StepDirt(int variant) {
  // A dull crunch over a soft thump.
  return Step(0xBB67AE85u + static_cast<uint32_t>(variant), 900 + 150 * variant, 0.6, 0.35, 0.18);
}

std::vector<float> StepSand(int variant) {
  // A soft, dry hiss of grains giving way, a faint thump under it.
  return Step(0x3C6EF372u + static_cast<uint32_t>(variant), 2200 + 300 * variant, 1.2, 0.15, 0.24);
}

std::vector<float> StepStone(int variant) {
  // A hard, short tap: a narrow band high up and a firm knock of the heel.
  return Step(0xA54FF53Au + static_cast<uint32_t>(variant), 2600 + 350 * variant, 0.25, 0.5, 0.12);
}

std::vector<float> StepMud(int variant) {
  // A squelch: a low, wet band whose centre slides up as the foot pulls free, over a dull thump.
  const int n = kRate * 3 / 10;
  std::vector<float> out(n);
  Noise noise(0x510E527Fu + static_cast<uint32_t>(variant));
  double low = 0, band = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double centre = 260 + 90 * variant + 900 * std::min(1.0, t / 0.25);
    const double f = 2 * std::sin(kPi * centre / kRate);
    const double high = noise.Next() - low - 0.15 * band;
    band += f * high;
    low += f * band;
    const double env = std::min(1.0, t / 0.01) * std::exp(-t * 11.0);
    const double thump = 0.4 * std::min(1.0, t / 0.004) * std::exp(-t * 30.0) * std::sin(2 * kPi * 70 * t);
    out[i] = static_cast<float>(env * band * 0.2 + thump);
  }
  return ToPeak(std::move(out));
}

std::vector<float> StepSnow(int variant) {
  // A crunch: many tiny cracks of packed snow, dense at the heel and thinning out, through a mid band.
  const int n = kRate * 26 / 100;
  std::vector<float> out(n);
  Noise noise(0x9B05688Cu + static_cast<uint32_t>(variant));
  Noise cracks(0x1F83D9ABu + static_cast<uint32_t>(variant));
  const double f = 2 * std::sin(kPi * (1500 + 200 * variant) / kRate);
  double low = 0, band = 0, crack = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double density = std::exp(-t * 14.0);
    if (cracks.Next() * 0.5 + 0.5 < 0.02 * density) crack = 1.0;
    crack *= 0.993;
    const double high = noise.Next() * (0.25 + crack) - low - 0.7 * band;
    band += f * high;
    low += f * band;
    out[i] = static_cast<float>(std::min(1.0, t / 0.005) * band);
  }
  return ToPeak(std::move(out));
}

std::vector<float> Strike(int variant) {
  // A blow landing: a sharp crack of noise over a falling thud, the thud lower for the second variant.
  const int n = kRate * 3 / 10;
  std::vector<float> out(n);
  Noise noise(0x3C6EF372u + static_cast<uint32_t>(variant));
  const double pitch = variant == 1 ? 140.0 : 105.0;
  double phase = 0, low = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.002);
    low += 0.35 * (noise.Next() - low);
    const double crack = attack * std::exp(-t * 60.0) * low;
    // The thud's pitch drops by half over its length.
    phase += 2 * kPi * pitch * (1.0 - 0.5 * t / 0.3) / kRate;
    const double thud = attack * std::exp(-t * 14.0) * std::sin(phase);
    out[i] = static_cast<float>(0.55 * crack + 0.6 * thud);
  }
  return out;
}

std::vector<float> WoodKnock() {
  // Two damped partials of a hollow box over a short click of noise.
  const int n = kRate / 4;
  std::vector<float> out(n);
  Noise noise(0x2545F491u);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.001);
    const double body = std::exp(-t * 30.0) * (0.6 * std::sin(2 * kPi * 190.0 * t) + 0.3 * std::sin(2 * kPi * 433.0 * t));
    const double click = std::exp(-t * 400.0) * noise.Next();
    out[i] = static_cast<float>(attack * (0.8 * body + 0.4 * click));
  }
  return out;
}

std::vector<float> Rustle() {
  // Noise, high-passed by its own difference, in three soft swells.
  const int n = kRate * 2 / 5;
  std::vector<float> out(n);
  Noise noise(0x6A09E667u);
  double previous = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swell = std::max(0.0, std::sin(kPi * t / 0.4)) * (0.6 + 0.4 * std::sin(2 * kPi * 7.5 * t));
    const double x = noise.Next();
    out[i] = static_cast<float>(0.5 * swell * (x - previous));
    previous = x;
  }
  return out;
}

std::vector<float> Shot() {
  // A bolt leaving a launcher: a short burst of bright noise over a tone that zips downward.
  const int n = kRate * 25 / 100;
  std::vector<float> out(n);
  Noise noise(0x9E3779B9u);
  double phase = 0, band = 0, low = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.001);
    // Band-passed noise for the release, fading fast.
    const double f = 2 * std::sin(kPi * 3000.0 / kRate);
    const double high = noise.Next() - low - 0.7 * band;
    band += f * high;
    low += f * band;
    const double burst = attack * std::exp(-t * 45.0) * band;
    // The zip falls from 1400 Hz to 300 Hz.
    phase += 2 * kPi * (1400.0 - 1100.0 * t / 0.25) / kRate;
    const double zip = attack * std::exp(-t * 12.0) * std::sin(phase);
    out[i] = static_cast<float>(0.45 * burst + 0.35 * zip);
  }
  return out;
}

std::vector<float> Fallen() {
  // A4, F4 and D4 a third of a second apart, each a soft tone with a little octave that rings out, over a
  // hum an octave below the last.
  const int n = kRate * 2;
  std::vector<float> out(n);
  const ThreeNotes notes{{0.0, 0.33, 0.66}, {440.0, 349.23, 293.66}, 0.02, 3.5, 1.6, 0.3, 2, 0.2};
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hum = std::min(1.0, t / 0.3) * std::max(0.0, 1.0 - t / 2.0) * std::sin(2 * kPi * 146.83 * t);
    out[i] = static_cast<float>(notes.At(t) + 0.18 * hum);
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

std::vector<float> IntroWind() {
  // Two seconds of band-passed noise whose centre drifts slowly, rising in and dying away.
  const int n = kRate * 2;
  std::vector<float> out(n);
  Noise noise(0x51A7u);
  double low = 0, band = 0;
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / n;
    const double corner = 500 + 700 * std::sin(kPi * x * 1.5) * std::sin(kPi * x * 1.5);
    const double f = 2 * std::sin(kPi * corner / kRate);
    const double high = noise.Next() - low - 0.3 * band;
    band += f * high;
    low += f * band;
    const double env = std::sin(kPi * x) * (1 - 0.3 * x);
    out[i] = static_cast<float>(0.8 * env * band);
  }
  return out;
}

std::vector<float> IntroPop(int variant) {
  // A cork-like pop: a pitch that drops fast under a breath of noise, a fifth higher for the second.
  const int n = kRate * 18 / 100;
  std::vector<float> out(n);
  Noise noise(variant == 1 ? 0x9091u : 0x9092u);
  const double start = variant == 1 ? 900.0 : 1350.0;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double pitch = start * std::exp(-t * 18.0) + 180.0;
    phase += 2 * kPi * pitch / kRate;
    const double env = std::min(1.0, t / 0.002) * std::exp(-t * 28.0);
    out[i] = static_cast<float>(env * (0.75 * std::sin(phase) + 0.15 * noise.Next()));
  }
  return out;
}

std::vector<float> SplashChord() {
  // A major chord that swells in over a second and a half and fades by the fifth.
  const int n = kRate * 5;
  std::vector<float> out(n);
  const double pitches[] = {261.63, 329.63, 392.0, 523.25};
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / 1.5) * std::max(0.0, 1.0 - std::max(0.0, t - 2.5) / 2.5);
    double v = 0;
    for (double p : pitches) v += std::sin(2 * kPi * p * t) + 0.3 * std::sin(4 * kPi * p * t);
    out[i] = static_cast<float>(0.16 * env * v);
  }
  return out;
}

}  // namespace soundgen
