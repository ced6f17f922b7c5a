/*
 * Plays music through the audio system into memory and judges it by the level of the rendered
 * sound. Rendering is what moves the music on, so the RenderLevel calls in a test add up to its
 * timeline, and dropping or reordering one shifts each later measurement. Levels are compared as
 * ratios to a full level measured in the same test. Errors are read from the recorded message
 * boxes, a list shared by the whole program, which is why tests clear it before they count.
 */
#include "platform/music_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/audio_system.h"
#include "platform/message_box.h"
#include "platform/sys/fluid_music.h"
#include "tests/platform/audio_mix.h"
#include "tests/platform/audio_wave_builder.h"
#include "tests/platform/music_midi_builder.h"

using audiotest::RenderLevel;

namespace {

constexpr const char* kNoSuchId = "Could not play given musicID, because musicID does not exist.";

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    dir_ = audiotest::TestDir();
    ASSERT_TRUE(audio_.Init(nullptr, SoundOutput::Memory));
    // Two seconds of a steady tone: its level shows the fades exactly.
    tone_ = File("tone.wav", wavetest::PcmWave(2, 22050, 16, wavetest::Sine16(2, 22050, 441, 2.0)));
    // A held organ chord and a short arpeggio after it.
    tune_ = File("tune.mid", miditest::Tune(19, {{0, 2400, 60}, {0, 2400, 64}, {0, 2400, 67},
                                                 {2400, 240, 72}, {2640, 240, 76}, {2880, 240, 79}}));
  }
  void TearDown() override { msgbox::ClearRecorded(); }

  // Writes under dir_, so SetUp has to choose the folder before it makes the first file.
  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir_ / name).string();
    wavetest::WriteFile(path, bytes);
    return path;
  }

  std::filesystem::path dir_;
  std::string tone_, tune_;
  CAudioSystem audio_;
};

// The level a fade from full to silence over one second leaves in [a, b] seconds after it began, relative
// to full: the level is heard as channel volume, a gain of (1 - t)^2, and RMS averages its square.
double FadeOutRms(double a, double b) {
  // F(a) - F(b) is the integral of (1 - t)^4 from a to b. For the first tenth of a second that is
  // (1 - 0.59049) / 5 = 0.0819; divided by 0.1 and rooted it gives 0.905. Capping t at 1 keeps the
  // time after the fade silent.
  auto F = [](double t) { return std::pow(1 - std::min(t, 1.0), 5) / 5; };
  return std::sqrt((F(a) - F(b)) / (b - a));
}

}  // namespace

TEST_F(MusicTest, MidiTunePlaysAndEnds) {
  short id = audio_.LoadMusic(tune_, true);
  ASSERT_EQ(id, 0);
  EXPECT_FALSE(audio_.IsMusicPlaying(id));
  audio_.PlayMusic(id, 0, false, 0);
  EXPECT_TRUE(audio_.IsMusicPlaying(id));
  audiotest::Level level = RenderLevel(audio_, 1.0);
  EXPECT_GT(level.both(), 300.0);
  // The tune lasts 3.25 s; the last notes die away after it.
  RenderLevel(audio_, 5.5);
  EXPECT_FALSE(audio_.IsMusicPlaying(id));
  EXPECT_LT(RenderLevel(audio_, 0.2).both(), 1.0);
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(MusicTest, FadeOutFollowsTheChannelVolumeCurve) {
  short id = audio_.LoadMusic(tone_, false);
  ASSERT_GE(id, 0);
  audio_.PlayMusic(id, 0, true, 0);
  // The first stretch is thrown away, so that the start of the sound does not lower the reference
  // level.
  RenderLevel(audio_, 0.2);
  double full = RenderLevel(audio_, 0.2).both();
  ASSERT_GT(full, 5000.0);
  audio_.StopMusic(id, 1.0f);
  // With a fade time the piece goes on playing until the fade has run out.
  EXPECT_TRUE(audio_.IsMusicPlaying(id));
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    double got = RenderLevel(audio_, 0.1).both() / full;
    EXPECT_NEAR(got, FadeOutRms(0.1 * k, 0.1 * (k + 1)), 0.03);
  }
  // The ten windows above end right at one second; this short extra stretch takes the time past
  // the end of the fade.
  RenderLevel(audio_, 0.05);
  EXPECT_FALSE(audio_.IsMusicPlaying(id));
  EXPECT_LT(RenderLevel(audio_, 0.2).both(), 1.0);
  // Played again without a fade it is at full level at once.
  audio_.PlayMusic(id, 0, true, 0);
  RenderLevel(audio_, 0.1);
  EXPECT_NEAR(RenderLevel(audio_, 0.2).both() / full, 1.0, 0.03);
}

TEST_F(MusicTest, MidiFadeOutFallsToSilence) {
  short id = audio_.LoadMusic(tune_, true);
  ASSERT_GE(id, 0);
  audio_.PlayMusic(id, 0, false, 0);
  RenderLevel(audio_, 0.5);
  // The chord is held for 2400 of the tune's 3120 ticks, which is 2.5 of its 3.25 seconds. The
  // fade runs from 0.8 to 1.8 seconds, so it ends before the arpeggio could disturb the ratios.
  double before = RenderLevel(audio_, 0.3).both();
  ASSERT_GT(before, 300.0);
  audio_.StopMusic(id, 1.0f);
  double first = RenderLevel(audio_, 0.2).both() / before;
  // Skips 0.2 to 0.4 seconds of the fade, so the next two windows start at 0.4 and 0.6.
  RenderLevel(audio_, 0.2);
  double middle = RenderLevel(audio_, 0.2).both() / before;
  double last = RenderLevel(audio_, 0.2).both() / before;
  // A chord is not a steady tone: the curve holds within a wider margin.
  EXPECT_NEAR(first, FadeOutRms(0.0, 0.2), 0.06);
  EXPECT_NEAR(middle, FadeOutRms(0.4, 0.6), 0.06);
  EXPECT_NEAR(last, FadeOutRms(0.6, 0.8), 0.06);
  RenderLevel(audio_, 0.25);
  EXPECT_FALSE(audio_.IsMusicPlaying(id));
  EXPECT_LT(RenderLevel(audio_, 0.2).both(), 1.0);
}

TEST_F(MusicTest, FadeInAndVolume) {
  short id = audio_.LoadMusic(tone_, false);
  ASSERT_GE(id, 0);
  audio_.PlayMusic(id, 0, true, 0);
  RenderLevel(audio_, 0.1);
  double full = RenderLevel(audio_, 0.2).both();
  audio_.StopMusic(id, 0);
  EXPECT_FALSE(audio_.IsMusicPlaying(id));
  RenderLevel(audio_, 0.05);  // the mixer's short fade after a stop
  EXPECT_LT(RenderLevel(audio_, 0.1).both(), 1.0);

  audio_.PlayMusic(id, 0, true, 2.0f);
  // After a tenth of a second the two-second fade has reached 0.05, a gain of 0.05^2 = 0.0025,
  // well below the limit.
  EXPECT_LT(RenderLevel(audio_, 0.1).both() / full, 0.01);
  // Brings the time to 0.95 seconds, so the next window is centred on the middle of the fade.
  RenderLevel(audio_, 0.85);
  EXPECT_NEAR(RenderLevel(audio_, 0.1).both() / full, 0.25, 0.03);  // half way: (1/2)^2
  RenderLevel(audio_, 1.0);
  EXPECT_NEAR(RenderLevel(audio_, 0.2).both() / full, 1.0, 0.03);

  // The volume counts hundredths of a decibel: -600 is -6 dB, a gain of 10^(-6/20) = 0.501.
  audio_.PlayMusic(id, -600, true, 0);
  RenderLevel(audio_, 0.1);
  EXPECT_NEAR(RenderLevel(audio_, 0.2).both() / full, 0.501, 0.03);
}

TEST_F(MusicTest, LoopingRepeatsAndStays) {
  std::string blip = File("blip.wav", wavetest::PcmWave(1, 22050, 16, wavetest::Sine16(1, 22050, 441, 0.2)));
  short id = audio_.LoadMusic(blip, false);
  audio_.PlayMusic(id, 0, false, 0);
  // Longer than the 0.2-second blip, so a single play has ended.
  RenderLevel(audio_, 0.5);
  EXPECT_FALSE(audio_.IsMusicPlaying(id));
  audio_.PlayMusic(id, 0, true, 0);
  RenderLevel(audio_, 1.0);
  EXPECT_TRUE(audio_.IsMusicPlaying(id));
  EXPECT_GT(RenderLevel(audio_, 0.3).both(), 1000.0);
  // Once set to repeat, a piece keeps repeating in later plays.
  audio_.PlayMusic(id, 0, false, 0);
  RenderLevel(audio_, 1.0);
  EXPECT_TRUE(audio_.IsMusicPlaying(id));
}

TEST_F(MusicTest, SlotsAreNumberedAndReused) {
  std::string blip = File("blip.wav", wavetest::PcmWave(1, 22050, 8, wavetest::Ramp(64)));
  for (int i = 0; i < DMusicEngine::kSlots; ++i) ASSERT_EQ(audio_.LoadMusic(blip, false), i);
  EXPECT_EQ(audio_.LoadMusic(blip, false), -1);
  // Unloading a slot in the middle shows that the next load takes the freed number; a second
  // unload finds nothing there.
  EXPECT_TRUE(audio_.UnloadMusic(17));
  EXPECT_FALSE(audio_.UnloadMusic(17));
  EXPECT_EQ(audio_.LoadMusic(tune_, true), 17);
  EXPECT_EQ(audio_.GetMusicEngine()->GetPiece(17)->GetKind(), CMusicPiece::Kind::Midi);
  // Running out of slots is told by the -1 alone, without a box.
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(MusicTest, BadIdsAndBadArguments) {
  DMusicEngine* engine = audio_.GetMusicEngine();
  // Zero is a valid slot number, but nothing has been loaded into it; the engine treats it like
  // the numbers out of range.
  for (short id : {short(300), short(-1), short(255), short(0)}) {
    SCOPED_TRACE(id);
    msgbox::ClearRecorded();
    audio_.PlayMusic(id, 0, false, 0);
    std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "DMusicEngine Error");
    EXPECT_EQ(boxes[0].text, kNoSuchId);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
    msgbox::ClearRecorded();
    // Only playing a missing piece reports an error. Stopping, with or without a fade, unloading
    // and asking stay silent.
    audio_.StopMusic(id, 0);
    audio_.StopMusic(id, 1.0f);
    EXPECT_FALSE(audio_.UnloadMusic(id));
    EXPECT_FALSE(audio_.IsMusicPlaying(id));
    EXPECT_EQ(engine->GetPiece(id), nullptr);
    EXPECT_TRUE(msgbox::Recorded().empty());
  }
}

TEST_F(MusicTest, FilesThatCannotPlayFailAndFreeTheirSlot) {
  std::vector<uint8_t> segment = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'D', 'M', 'S', 'G'};
  std::vector<uint8_t> cut = miditest::Tune(0, {{0, 100, 60}});
  // Cuts a well-formed tune short, so the file starts as MIDI but lacks its end.
  cut.resize(30);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string text;
    bool folder = false;
  };
  std::vector<Case> cases = {
      {"folder.mid", {}, "\nCould not load music file.", true},
      {"level.sgt", segment, "\nMusic segments are not supported; use a MIDI or WAVE file."},
      {"missing.mid", {}, "\nCould not load music file."},
      {"noise.mid", wavetest::Ramp(300), "\nNot a MIDI file or a PCM WAVE file."},
      {"cut.mid", cut, "\nNot a MIDI file or a PCM WAVE file."},
      {"adpcm.wav", wavetest::Riff({wavetest::Fmt(2, 1, 22050, 4, 0), wavetest::Data(wavetest::Ramp(64))}),
       "\nNot a MIDI file or a PCM WAVE file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msgbox::ClearRecorded();
    std::string path = (dir_ / c.name).string();
    // No bytes means no file is written: "missing.mid" stays absent, and "folder.mid" becomes a
    // directory instead.
    if (!c.bytes.empty()) wavetest::WriteFile(path, c.bytes);
    if (c.folder) std::filesystem::create_directories(path);
    // Starts as a valid slot number, so the -1 below can only come from the load.
    int id = 0;
    EXPECT_NO_THROW(id = audio_.LoadMusic(path, true));
    EXPECT_EQ(id, -1);
    std::vector<RecordedMsgBox> boxes = msgbox::Recorded();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "DMusicEngine Error");
    EXPECT_EQ(boxes[0].text, path + c.text);
  }
  // Slot 0 is still free after six failed loads, so none of them kept its slot.
  EXPECT_EQ(audio_.LoadMusic(tone_, false), 0);
}

TEST(MusicEngineAlone, WithoutADeviceNothingLoads) {
  msgbox::ClearRecorded();
  DMusicEngine engine(nullptr);
  std::filesystem::path dir = audiotest::TestDir();
  std::string tone = (dir / "t.wav").string();
  wavetest::WriteFile(tone, wavetest::PcmWave(1, 22050, 16, wavetest::Ramp(64)));
  EXPECT_EQ(engine.Load(tone, false), -1);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text, tone + "\nMusic cannot play without a sound device.");
  // Shutdown must also work on an engine that never had a device, and loading afterwards still
  // fails.
  engine.Shutdown();
  EXPECT_EQ(engine.Load(tone, false), -1);
  msgbox::ClearRecorded();
}
