#include "platform/audio_system.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/message_box.h"
#include "platform/sys/openal_buffer_set.h"
#include "tests/platform/audio_mix.h"
#include "tests/platform/audio_wave_builder.h"

using namespace wavetest;
using audiotest::RenderLevel;

namespace {

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    dir_ = audiotest::TestDir();
    mono_ = File("tone.wav", PcmWave(1, 22050, 16, Sine16(1, 22050, 441, 1.0)));
    ASSERT_TRUE(audio_.Init(nullptr, SoundOutput::Memory));
  }
  void TearDown() override { msgbox::ClearRecorded(); }

  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir_ / name).string();
    WriteFile(path, bytes);
    return path;
  }
  void Commit() { audio_.Update(CAudioSystem::kCommitPeriod + 0.01f); }

  std::filesystem::path dir_;
  std::string mono_;
  CAudioSystem audio_;
};

std::vector<std::pair<std::string, std::string>> Boxes() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const RecordedMsgBox& b : msgbox::Recorded()) out.emplace_back(b.caption, b.text);
  return out;
}

}  // namespace

TEST(AudioSystemIdle, EverythingIsSafeBeforeInit) {
  msgbox::ClearRecorded();
  CAudioSystem audio;
  CSoundEmitter emitter;
  CSoundInstance instance;
  audio.Update(1.0f);
  EXPECT_FALSE(audio.LoadSound(&emitter, "whatever.wav", 1, false));
  audio.SetListener(CVector3D{1, 2, 3}, CVector3D{0, 0, 1}, CVector3D{0, 1, 0}, CVector3D{});
  EXPECT_EQ(audio.LoadMusic("tune.mid", true), -1);
  EXPECT_FALSE(audio.UnloadMusic(0));
  audio.PlayMusic(0, 0, false, 0);
  audio.StopMusic(0, 0);
  EXPECT_FALSE(audio.IsMusicPlaying(0));
  EXPECT_FALSE(emitter.AddInstance(&instance));
  EXPECT_FALSE(instance.Play(false));
  EXPECT_TRUE(audio.Shutdown());
  EXPECT_TRUE(audio.Shutdown());
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST(AudioSystemIdle, InitTwiceAndShutdownTwice) {
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  EXPECT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  EXPECT_TRUE(audio.Shutdown());
  EXPECT_FALSE(audio.IsInitialized());
  EXPECT_TRUE(audio.Shutdown());
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
}

TEST(AudioSystemIdle, DefaultOutputOpens) {
  // The tests run with OpenAL's null output; the game gets a working, silent audio system from it.
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init());
  audio.Update(0.05f);
  EXPECT_EQ(audio.GetCommitCount(), 1);
}

TEST(AudioSystemIdleDeathTest, NoSoundCardStillStartsSilently) {
  // A backend list naming no real driver stands for a machine without a sound card. The check runs in a
  // fresh process, because the library reads its configuration once.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const char* old = std::getenv("ALSOFT_DRIVERS");
  std::string saved = old ? old : "";
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  EXPECT_EXIT(
      {
        bool ok = false;
        {
          CAudioSystem audio;
          CAudioSystem second;
          ok = audio.Init() && second.Init() && msgbox::Recorded().empty();
        }
        std::exit(ok ? 0 : 1);
      },
      // Said exactly once, however often audio opens.
      ::testing::ExitedWithCode(0), "^Audio: no sound device could be opened; running with silent output\\.\n$");
  if (old)
    setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
  else
    unsetenv("ALSOFT_DRIVERS");
}

TEST_F(AudioSystemTest, SoundsAreSharedByExactName) {
  CSoundEmitter a, b, c;
  ASSERT_TRUE(audio_.LoadSound(&a, mono_, 2, false));
  ASSERT_TRUE(audio_.LoadSound(&b, mono_, 5, true));  // count and 3-D flag of the second call are ignored
  EXPECT_EQ(audio_.GetSize(), 1);
  EXPECT_EQ(a.GetSound(), b.GetSound());
  EXPECT_EQ(a.GetSound()->GetBufferCount(), 2);
  EXPECT_EQ(b.GetSoundName(), mono_);
  // The same file under another spelling is another sound.
  std::string upper = (dir_ / "TONE.WAV").string();
  ASSERT_TRUE(audio_.LoadSound(&c, upper, 1, false));
  EXPECT_EQ(audio_.GetSize(), 2);
  EXPECT_NE(c.GetSound(), a.GetSound());
  // Rebinding leaves the old sound, which goes when its last emitter left.
  ASSERT_TRUE(audio_.LoadSound(&c, mono_, 1, false));
  EXPECT_EQ(audio_.GetSize(), 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AudioSystemTest, ThreeBuffersServeThreeInstances) {
  CSoundEmitter emitter;
  ASSERT_TRUE(audio_.LoadSound(&emitter, mono_, 3, true));
  CSoundInstance i1, i2, i3, i4;
  ASSERT_TRUE(emitter.AddInstance(&i1));
  ASSERT_TRUE(emitter.AddInstance(&i2));
  ASSERT_TRUE(emitter.AddInstance(&i3));
  EXPECT_FALSE(emitter.AddInstance(&i4));
  EXPECT_EQ(i4.GetBuffer(), nullptr);
  EXPECT_NE(i1.GetBuffer(), i2.GetBuffer());
  EXPECT_NE(i2.GetBuffer(), i3.GetBuffer());
  EXPECT_TRUE(i1.Play(false));
  EXPECT_TRUE(i2.Play(true));
  EXPECT_TRUE(i3.Play(false));
  EXPECT_TRUE(i2.IsPlaying());
  CSoundVoice* freed = i2.GetBuffer();
  ASSERT_TRUE(emitter.RemoveInstance(&i2));
  EXPECT_FALSE(i2.IsPlaying());
  EXPECT_EQ(i2.GetBuffer(), nullptr);
  ASSERT_TRUE(emitter.AddInstance(&i4));
  EXPECT_EQ(i4.GetBuffer(), freed);
  EXPECT_FALSE(i4.IsPlaying());  // the voice was stopped and rewound when it was taken back
  EXPECT_FALSE(emitter.RemoveInstance(&i2));
  // An instance moving between emitters of one sound keeps the count right.
  CSoundEmitter other;
  ASSERT_TRUE(audio_.LoadSound(&other, mono_, 3, true));
  EXPECT_FALSE(other.AddInstance(&i1));  // all three voices are held
  ASSERT_TRUE(emitter.RemoveInstance(&i3));
  ASSERT_TRUE(other.AddInstance(&i1));
  EXPECT_EQ(i1.GetEmitter(), &other);
  EXPECT_EQ(emitter.GetSize(), 1);
}

TEST_F(AudioSystemTest, LastEmitterTakesTheSoundAway) {
  CSoundInstance instance;
  {
    CSoundEmitter emitter;
    ASSERT_TRUE(audio_.LoadSound(&emitter, mono_, 1, false));
    ASSERT_TRUE(emitter.AddInstance(&instance));
    ASSERT_TRUE(instance.Play(true));
    EXPECT_EQ(audio_.GetSize(), 1);
  }
  EXPECT_EQ(audio_.GetSize(), 0);
  EXPECT_EQ(instance.GetEmitter(), nullptr);
  EXPECT_EQ(instance.GetBuffer(), nullptr);
  EXPECT_FALSE(instance.Play(false));
  // Loading it again reads the file again.
  WriteFile(mono_, PcmWave(1, 11025, 8, Ramp(100)));
  CSoundEmitter again;
  ASSERT_TRUE(audio_.LoadSound(&again, mono_, 1, false));
  EXPECT_EQ(again.GetSound()->GetBufferSet()->GetSize(), 100u);
}

TEST_F(AudioSystemTest, ShutdownUnbindsEmittersThatLiveOn) {
  CSoundEmitter emitter;
  CSoundInstance instance;
  ASSERT_TRUE(audio_.LoadSound(&emitter, mono_, 1, false));
  ASSERT_TRUE(emitter.AddInstance(&instance));
  ASSERT_TRUE(audio_.Shutdown());
  EXPECT_EQ(audio_.GetSize(), 0);
  EXPECT_EQ(emitter.GetSound(), nullptr);
  EXPECT_EQ(emitter.GetSoundName(), "");
  EXPECT_EQ(instance.GetBuffer(), nullptr);
  EXPECT_FALSE(instance.Play(false));
  EXPECT_TRUE(msgbox::Recorded().empty());
}

// A file the game cannot play shows one box in its own words, which names it, and before it the terminal
// says which file it is and what is wrong with it. Asked for again (another emitter, another script call),
// it shows no second box: its line counts the repeats.
TEST_F(AudioSystemTest, RejectedFilesShowOneBoxAndTellWhatIsWrong) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool is3D;
    std::string text;  // the file name in front of it, or behind it when it ends in a line break
    std::string fault;
  };
  std::vector<Case> cases = {
      {"stereo.wav", PcmWave(2, 22050, 16, Sine16(2, 22050, 300, 0.1)), true, "\nMust be mono for 3D playback.",
       "it has 2 channels, where a sound placed in the world has one"},
      {"adpcm.wav", Riff({Fmt(2, 1, 22050, 4, 2, {0, 0}), Data(Ramp(100))}), true, "\nMust PCM format for 3D playback.",
       "its samples are in format 2, where a sound placed in the world has PCM (format 1)"},
      {"garbage.wav", Ramp(100), false, "\nInvalid wave file format.", "it does not begin as a RIFF WAVE file does"},
      {"missing.wav", {}, false, "\nInvalid wave file format.", "the file could not be opened"},
      {"nofmt.wav", Riff({Data(Ramp(100))}), false, "\nInvalid wave file format.", "it has no \"fmt \" chunk"},
      {"nodata.wav", Riff({Fmt(1, 1, 22050, 16)}), false, "Could not create CSound object for\n",
       "it has no \"data\" chunk"},
      {"adpcm2d.wav", Riff({Fmt(2, 1, 22050, 4, 2, {0, 0}), Data(Ramp(100))}), false,
       "Could not create CSound object for\n",
       "its samples are in a form the game does not play (format 2, 1 channel of 4 bits, 22050 a second)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msgbox::ClearRecorded();
    msgbox::ResetOnceKeys();
    std::string path = (dir_ / c.name).string();
    if (!c.bytes.empty()) WriteFile(path, c.bytes);
    const std::string line = "Sound " + path + ": " + c.fault + ".";
    for (int time = 0; time < 2; ++time) {
      CSoundEmitter emitter;
      testing::internal::CaptureStderr();
      EXPECT_FALSE(audio_.LoadSound(&emitter, path, 2, c.is3D));
      const std::string text = c.text.back() == '\n' ? c.text + path : path + c.text;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), time == 0 ? line + "\nAudio Error: " + text + "\n" : "");
      EXPECT_EQ(audio_.GetSize(), 0);
      EXPECT_EQ(emitter.GetSound(), nullptr);
      EXPECT_EQ(Boxes(), (std::vector<std::pair<std::string, std::string>>{{"Audio Error", text}}));
    }
    for (const RecordedMsgBox& b : msgbox::Recorded()) EXPECT_EQ(b.icon, MsgIcon::Error);
    EXPECT_EQ(msgbox::RepeatReport(), std::vector<std::string>{line + " (repeated 1 more time)"});
  }
  msgbox::ResetOnceKeys();
}

// A file cut short inside its samples plays what it holds, without a box; the terminal says so once.
TEST_F(AudioSystemTest, AFileCutShortPlaysWhatItHoldsAndSaysSo) {
  msgbox::ResetOnceKeys();
  std::vector<uint8_t> whole = PcmWave(1, 22050, 16, Sine16(1, 22050, 441, 0.1));
  const std::size_t samples = whole.size() - 44;
  whole.resize(whole.size() - 1000);
  const std::string path = File("cut.wav", whole);
  testing::internal::CaptureStderr();
  CSoundEmitter emitter;
  EXPECT_TRUE(audio_.LoadSound(&emitter, path, 2, true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Sound " + path + ": its sample data is cut short: " + std::to_string(samples - 1000) + " of its " +
                std::to_string(samples) + " bytes are in the file; what is there plays.\n");
  EXPECT_TRUE(msgbox::Recorded().empty());
  testing::internal::CaptureStderr();
  CSoundEmitter whole2;
  EXPECT_TRUE(audio_.LoadSound(&whole2, mono_, 2, true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  msgbox::ResetOnceKeys();
}

TEST_F(AudioSystemTest, UnboundOrEmptyOperationsFailQuietly) {
  CSoundEmitter unbound;
  CSoundInstance instance;
  EXPECT_FALSE(unbound.AddInstance(&instance));
  EXPECT_FALSE(unbound.AddInstance(nullptr));
  EXPECT_FALSE(instance.Play(false));
  EXPECT_FALSE(instance.Stop());
  EXPECT_FALSE(instance.Rewind());
  EXPECT_FALSE(instance.SetVolume(0));
  EXPECT_FALSE(instance.SetPosition(CVector3D{1, 0, 0}));
  EXPECT_FALSE(instance.IsPlaying());
  EXPECT_FALSE(unbound.FillBuffer(nullptr));
  EXPECT_FALSE(audio_.LoadSound(nullptr, mono_, 1, false));
  EXPECT_EQ(audio_.GetSize(), 0);
  // A 2-D sound has no 3-D settings.
  CSoundEmitter emitter;
  ASSERT_TRUE(audio_.LoadSound(&emitter, mono_, 1, false));
  ASSERT_TRUE(emitter.AddInstance(&instance));
  EXPECT_EQ(instance.Get3DBuffer(), nullptr);
  EXPECT_FALSE(instance.SetPosition(CVector3D{1, 0, 0}));
  EXPECT_FALSE(instance.SetMaxDistance(10));
  EXPECT_TRUE(emitter.FillBuffer(instance.GetBuffer()));
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(AudioSystemTest, CommitsOnlyAfterThePeriod) {
  audio_.Update(0.02f);
  EXPECT_EQ(audio_.GetCommitCount(), 0);
  EXPECT_FLOAT_EQ(audio_.GetCommitTimer(), 0.02f);
  audio_.Update(0.02f);
  EXPECT_EQ(audio_.GetCommitCount(), 1);
  EXPECT_EQ(audio_.GetCommitTimer(), 0.0f);
}

TEST_F(AudioSystemTest, VolumeIsInHundredthsOfADecibel) {
  CSoundEmitter emitter;
  CSoundInstance instance;
  ASSERT_TRUE(audio_.LoadSound(&emitter, mono_, 1, false));
  ASSERT_TRUE(emitter.AddInstance(&instance));
  ASSERT_TRUE(instance.Play(true));
  double full = RenderLevel(audio_, 0.2).both();
  ASSERT_GT(full, 1000);
  struct Step {
    long volume;
    double ratio;
  };
  for (Step s : {Step{-600, 0.501}, Step{-2000, 0.1}, Step{-10000, 0.0}, Step{-20000, 0.0}, Step{500, 1.0}}) {
    SCOPED_TRACE(s.volume);
    ASSERT_TRUE(instance.SetVolume(s.volume));
    RenderLevel(audio_, 0.05);  // let the gain settle
    EXPECT_NEAR(RenderLevel(audio_, 0.2).both() / full, s.ratio, 0.02);
  }
  // Stop holds the place, Play goes on; Rewind moves back to the start.
  ASSERT_TRUE(instance.Stop());
  EXPECT_FALSE(instance.IsPlaying());
  RenderLevel(audio_, 0.05);
  EXPECT_LT(RenderLevel(audio_, 0.1).both(), 1.0);
  ASSERT_TRUE(instance.Rewind());
  ASSERT_TRUE(instance.Play(false));
  EXPECT_TRUE(instance.IsPlaying());
  RenderLevel(audio_, 1.1);
  EXPECT_FALSE(instance.IsPlaying());  // a one-second sound played once has ended
}

TEST_F(AudioSystemTest, ThreeDimensionalPlacement) {
  CSoundEmitter emitter;
  CSoundInstance instance;
  ASSERT_TRUE(audio_.LoadSound(&emitter, mono_, 1, true));
  ASSERT_TRUE(emitter.AddInstance(&instance));
  ASSERT_NE(instance.Get3DBuffer(), nullptr);
  audio_.SetListener(CVector3D{0, 0, 0}, CVector3D{0, 0, 1}, CVector3D{0, 1, 0}, CVector3D{});
  ASSERT_TRUE(instance.SetPosition(CVector3D{4, 0, 0}));
  ASSERT_TRUE(instance.SetMaxDistance(10));
  ASSERT_TRUE(instance.Play(true));

  // Not committed yet: the sound still sits on the listener, both ears alike.
  audiotest::Level centre = RenderLevel(audio_, 0.2);
  EXPECT_NEAR(centre.left / centre.right, 1.0, 0.05);

  Commit();
  RenderLevel(audio_, 0.05);
  audiotest::Level right = RenderLevel(audio_, 0.2);
  EXPECT_GT(right.right, 2 * right.left) << right.left << " " << right.right;

  // Turning the listener round (facing -z) puts the sound on the left.
  audio_.SetListener(CVector3D{0, 0, 0}, CVector3D{0, 0, -1}, CVector3D{0, 1, 0}, CVector3D{});
  Commit();
  RenderLevel(audio_, 0.05);
  audiotest::Level left = RenderLevel(audio_, 0.2);
  EXPECT_GT(left.left, 2 * left.right) << left.left << " " << left.right;

  // Ahead of a listener facing +z means louder than four units off: the distance counts from min distance.
  audio_.SetListener(CVector3D{0, 0, 0}, CVector3D{0, 0, 1}, CVector3D{0, 1, 0}, CVector3D{});
  ASSERT_TRUE(instance.SetPosition(CVector3D{0, 0, 1}));
  Commit();
  RenderLevel(audio_, 0.05);
  audiotest::Level near = RenderLevel(audio_, 0.2);
  EXPECT_NEAR(near.left / near.right, 1.0, 0.1);  // straight ahead, not behind: z is not mirrored twice
  ASSERT_TRUE(instance.SetPosition(CVector3D{0, 0, 2}));
  Commit();
  RenderLevel(audio_, 0.05);
  EXPECT_NEAR(RenderLevel(audio_, 0.2).both() / near.both(), 0.5, 0.05);

  // Beyond the max distance the sound is silent, and comes back inside it.
  ASSERT_TRUE(instance.SetPosition(CVector3D{10.5f, 0, 0}));
  Commit();
  RenderLevel(audio_, 0.05);
  EXPECT_LT(RenderLevel(audio_, 0.2).both(), 1.0);
  audio_.SetListener(CVector3D{1, 0, 0}, CVector3D{0, 0, 1}, CVector3D{0, 1, 0}, CVector3D{});
  Commit();
  RenderLevel(audio_, 0.05);
  EXPECT_GT(RenderLevel(audio_, 0.2).both(), 100.0);
  EXPECT_TRUE(instance.IsPlaying());
}
