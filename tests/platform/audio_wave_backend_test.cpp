// The real output path (the device's own mixing thread and the music pump beside it), captured through
// OpenAL Soft's wave-file backend. The check runs in a fresh process, which reads the configuration
// that points the library at the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio_system.h"
#include "platform/byte_order.h"
#include "platform/wave_reader.h"
#include "tests/platform/audio_mix.h"
#include "tests/platform/audio_wave_builder.h"

namespace {

// Plays a 3-D tone on the listener's right and a music piece, waits (at most 5 s) until both ended, then
// reads the captured file: the right channel must be the louder one, and the music must be in it.
int PlayAndMeasure(const std::string& capture, const std::string& tone, const std::string& music) {
  {
    CAudioSystem audio;
    if (!audio.Init()) return 10;
    CSoundEmitter emitter;
    CSoundInstance instance;
    if (!audio.LoadSound(&emitter, tone, 1, true) || !emitter.AddInstance(&instance)) return 11;
    audio.SetListener(CVector3D{0, 0, 0}, CVector3D{0, 0, 1}, CVector3D{0, 1, 0}, CVector3D{});
    instance.SetPosition(CVector3D{3, 0, 0});
    audio.Update(1.0f);
    short id = audio.LoadMusic(music, false);
    if (id < 0) return 12;
    audio.PlayMusic(id, -2000, false, 0);  // quiet, so that the tone decides which side is louder
    if (!instance.Play(false)) return 13;
    for (int i = 0; i < 250 && (instance.IsPlaying() || audio.IsMusicPlaying(id)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (instance.IsPlaying() || audio.IsMusicPlaying(id)) return 14;
  }
  CWaveReader reader;
  if (reader.Open(capture) != AudioResult::Ok) return 20;
  const WaveFormat* f = reader.GetFormat();
  if (f->channels != 2 || f->bitsPerSample != 16) return 21;
  std::vector<uint8_t> bytes(reader.GetSize());
  unsigned n = 0;
  reader.Read(bytes.data(), static_cast<unsigned>(bytes.size()), &n);
  double left = 0, right = 0;
  for (unsigned i = 0; i + 3 < n; i += 4) {
    double l = LoadLeS16(bytes.data() + i);
    double r = LoadLeS16(bytes.data() + i + 2);
    left += l * l;
    right += r * r;
  }
  if (right < 2 * left) return 22;
  if (left < 1e6) return 23;  // the music (centred) is in the left channel too
  return 0;
}

}  // namespace

TEST(AudioWaveBackendDeathTest, MixesOnTheDevicesOwnThread) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  std::filesystem::path dir = audiotest::TestDir();
  std::string capture = (dir / "capture.wav").string();
  std::string tone = (dir / "tone.wav").string();
  std::string music = (dir / "music.wav").string();
  wavetest::WriteFile(tone, wavetest::PcmWave(1, 22050, 16, wavetest::Sine16(1, 22050, 441, 0.3)));
  wavetest::WriteFile(music, wavetest::PcmWave(1, 22050, 16, wavetest::Sine16(1, 22050, 330, 0.3)));
  std::string conf = (dir / "alsoft.conf").string();
  std::ofstream(conf) << "drivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 22050\n"
                      << "hrtf = false\n[wave]\nfile = " << capture << "\n";

  const char* oldDrivers = std::getenv("ALSOFT_DRIVERS");
  std::string savedDrivers = oldDrivers ? oldDrivers : "";
  unsetenv("ALSOFT_DRIVERS");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  EXPECT_EXIT(std::exit(PlayAndMeasure(capture, tone, music)), ::testing::ExitedWithCode(0), "");
  unsetenv("ALSOFT_CONF");
  if (oldDrivers) setenv("ALSOFT_DRIVERS", savedDrivers.c_str(), 1);
}
