// sound_play, sound_stop, music_play and music_stop through the game's audio system: mixed into memory,
// and once through OpenAL Soft's wave-file output in a process of its own.
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/wave_reader.h"
#include "runtime/action_state.h"
#include "runtime/builtins.h"
#include "tests/platform/audio_mix.h"
#include "tests/platform/audio_wave_builder.h"
#include "tests/runtime/runtime_test_support.h"

namespace {

using runtime_test::EvalNumber;
using runtime_test::RunScript;

// A folder of its own with a sound "tone.wav" and a music piece "tune.wav", which the sound and music
// folders then name; returns the folder.
std::filesystem::path WriteSoundFolder() {
  const std::filesystem::path dir = audiotest::TestDir();
  wavetest::WriteFile((dir / "tone.wav").string(), wavetest::PcmWave(1, 22050, 16, wavetest::Sine16(1, 22050, 441, 0.4)));
  wavetest::WriteFile((dir / "tune.wav").string(), wavetest::PcmWave(1, 22050, 16, wavetest::Sine16(1, 22050, 330, 0.4)));
  runtime_test::SetGlobalString("path_sound", dir.string() + "/");
  runtime_test::SetGlobalString("path_music", dir.string() + "/");
  return dir;
}

class ScriptAudio : public runtime_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    WriteSoundFolder();
    ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
    ActionScripts::SetSoundHandler(&audio);
  }
  void TearDown() override {
    ActionScripts::Reset();  // the runtime's sounds go before the audio system
    ActionScripts::SetSoundHandler(nullptr);
  }
  static std::map<double, std::unique_ptr<CScriptSound>>& Sounds() { return ActionScripts::State().sounds; }

  CAudioSystem audio;
};

TEST_F(ScriptAudio, SoundPlayMixesTheSoundUnderAFreshKey) {
  const double a = EvalNumber("sound_play(\"tone.wav\")");
  const double b = EvalNumber("sound_play(\"tone.wav\", 0)");
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, 1.0);
  EXPECT_NE(a, b);
  EXPECT_EQ(Sounds().size(), 2u);
  EXPECT_GT(audiotest::RenderLevel(audio, 0.1).both(), 1000.0);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(ScriptAudio, AllBuffersBusyPlaysNothingAndAnswersMinusOne) {
  for (int i = 0; i < 3; ++i) EXPECT_GE(EvalNumber("sound_play(\"tone.wav\")"), 0.0);
  EXPECT_EQ(EvalNumber("sound_play(\"tone.wav\")"), -1.0);
  EXPECT_EQ(Sounds().size(), 3u);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(ScriptAudio, StoppedSoundsAreDroppedOnceASecondOld) {
  const double looping = EvalNumber("avar(\"key\", sound_play(\"tone.wav\", 1))");
  EXPECT_EQ(EvalNumber("sound_stop(0.5)"), 0.0);
  ActionScripts::Update(0.6f);
  ActionScripts::Update(0.6f);
  EXPECT_EQ(Sounds().size(), 1u);  // still looping
  EXPECT_EQ(EvalNumber("sound_stop(avar(\"key\"))"), looping);
  ActionScripts::Update(0.1f);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(ScriptAudio, PositionedSoundsAndTheirDefaults) {
  EXPECT_GE(EvalNumber("sound_play(\"tone.wav\", 1, 2, 3)"), 0.0);
  EXPECT_GE(EvalNumber("sound_play(\"tone.wav\", 1, 2, 3, 5, 1)"), 0.0);
  ActionScripts::PlaySoundAt("tone.wav", CVector3D{4, 5, 6});
  ASSERT_EQ(Sounds().size(), 3u);
  for (const auto& [key, sound] : Sounds()) EXPECT_NE(sound->instance.Get3DBuffer(), nullptr);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(ScriptAudio, RefusedSoundAndMusicCalls) {
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"sound_play(\"tone.wav\", 1, 2)", "JAS sound_play: Requires Exactly 1, 2, 4, 5, Or 6 Args."},
      {"sound_play(\"missing.wav\")", "JAS sound_play: Failed Loading Sound: missing.wav."},
      {"sound_play(1)", "JAS sound_play: Arg 1 Must Be A String."},
      {"sound_stop(\"a\")", "JAS sound_stop: Arg 1 Must Be A Number."},
      {"music_play()", "JAS music_play: Requires 1 To 4 Args."},
      {"music_stop(1, 2, 3)", "JAS music_stop: Requires 1 To 2 Args."},
  };
  for (const Case& c : cases) {
    msgbox::ClearRecorded();
    RunScript(std::string(c.call) + ";");
    const auto texts = TakeBoxTexts();
    ASSERT_FALSE(texts.empty()) << c.call;
    EXPECT_EQ(texts.back(), c.message) << c.call;
  }
  EXPECT_TRUE(Sounds().empty());
  ActionScripts::SetSoundHandler(nullptr);
  for (const char* builtin : {"sound_play(\"tone.wav\")", "sound_stop(1)", "music_play(\"a.mid\")", "music_stop(1)"}) {
    msgbox::ClearRecorded();
    RunScript(std::string(builtin) + ";");
    const std::string name = std::string(builtin).substr(0, std::string(builtin).find('('));
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS " + name + ": No Sound Handler Specified."});
  }
}

TEST_F(ScriptAudio, MusicPlaysAsWaveOrMidiByItsName) {
  const double id = EvalNumber("music_play(\"tune.WAV\", 0, 1)");
  ASSERT_GE(id, 0.0);
  EXPECT_TRUE(audio.IsMusicPlaying(static_cast<short>(id)));
  EXPECT_EQ(ActionScripts::State().music.count(static_cast<short>(id)), 1u);
  EXPECT_EQ(EvalNumber("music_stop(" + std::to_string(id) + ")"), 1.0);
  EXPECT_FALSE(audio.IsMusicPlaying(static_cast<short>(id)));
  ActionScripts::Update(0.5f);
  EXPECT_EQ(ActionScripts::State().music.size(), 1u);  // not yet a second old
  ActionScripts::Update(0.6f);
  ActionScripts::Update(0.1f);
  EXPECT_TRUE(ActionScripts::State().music.empty());
  EXPECT_EQ(EvalNumber("music_stop(1e9, 1)"), 1.0);  // no such slot: nothing happens
}

TEST(ScriptMusicVolume, LevelsToHundredthsOfADecibel) {
  const std::pair<double, short> cases[] = {{1, 0}, {0.5, -4800}, {0, -9600}, {2, 0}, {-1, -9600},
                                            {1e300, 0}, {-1e300, -9600}, {0.99999, 0}};
  for (const auto& [level, volume] : cases) EXPECT_EQ(ScriptMusicVolume(level), volume) << level;
}

// In a fresh process that reads an OpenAL configuration writing the mix to a wave file: a script plays
// a tone and a wave music piece; the file must hold both.
int PlayThroughWaveOutput(const std::string& capture) {
  {
    CAudioSystem audio;
    if (!audio.Init()) return 10;
    ActionScripts::SetSoundHandler(&audio);
    if (!runtime_test::RunScript("sound_play(\"tone.wav\"); music_play(\"tune.wav\", 0, 0.8);")) return 11;
    if (ActionScripts::State().sounds.size() != 1 || ActionScripts::State().music.size() != 1) return 12;
    for (int i = 0; i < 100 && !(ActionScripts::State().sounds.empty() && ActionScripts::State().music.empty()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      audio.Update(0.02f);
      ActionScripts::Update(0.02f);
    }
    if (!ActionScripts::State().sounds.empty() || !ActionScripts::State().music.empty()) return 13;
    ActionScripts::Reset();
    ActionScripts::SetSoundHandler(nullptr);
  }
  CWaveReader reader;
  if (reader.Open(capture) != AudioResult::Ok) return 20;
  std::vector<uint8_t> bytes(reader.GetSize());
  unsigned n = 0;
  reader.Read(bytes.data(), static_cast<unsigned>(bytes.size()), &n);
  // The device writes silence from its opening to the play and from the end of the sounds to its closing,
  // as long as a busy machine takes over them: the loud tenths of a second are counted, not the whole file's
  // mean. The two sounds play together for 0.4 s, which covers at least three whole tenths.
  constexpr unsigned kTenth = 22050 / 10 * 2 * 2;  // bytes: stereo, two bytes a sample
  int loud = 0;
  for (unsigned start = 0; start + kTenth <= n; start += kTenth) {
    double energy = 0;
    for (unsigned i = start; i < start + kTenth; i += 2) energy += std::abs(LoadLeS16(bytes.data() + i));
    if (energy / (kTenth / 2) > 500) ++loud;
  }
  return loud >= 3 ? 0 : 21;
}

// Not a fixture test: OpenAL reads its configuration once, so nothing may open it before the child does.
TEST(ScriptAudioDeathTest, PlaysThroughTheWaveFileOutput) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  ActionScripts::Reset();
  const std::filesystem::path dir = WriteSoundFolder();
  const std::string capture = (dir / "capture.wav").string();
  const std::string conf = (dir / "alsoft.conf").string();
  std::ofstream(conf) << "drivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 22050\n"
                      << "hrtf = false\n[wave]\nfile = " << capture << "\n";
  const char* oldDrivers = std::getenv("ALSOFT_DRIVERS");
  const std::string savedDrivers = oldDrivers ? oldDrivers : "";
  unsetenv("ALSOFT_DRIVERS");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  EXPECT_EXIT(std::exit(PlayThroughWaveOutput(capture)), ::testing::ExitedWithCode(0), "");
  unsetenv("ALSOFT_CONF");
  if (oldDrivers) setenv("ALSOFT_DRIVERS", savedDrivers.c_str(), 1);
}

}  // namespace
