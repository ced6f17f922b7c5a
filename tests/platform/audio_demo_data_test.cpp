// The demo sounds and music in Data/ load and sound, and are what their generator makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio_system.h"
#include "platform/message_box.h"
#include "tests/platform/audio_mix.h"
#include "tests/platform/generator_output.h"

namespace fs = std::filesystem;
using audiotest::RenderLevel;

namespace {
// Checks the shipped audio in two ways: by playing it through CAudioSystem into memory and
// measuring the level, and by comparing the files with the generator's output. The playing tests
// empty the message box record first, so that boxes left by an earlier test in the same process
// cannot fail their closing check.
const fs::path kData = fs::path(MORVANE_SOURCE_DIR) / "Data";
}  // namespace

TEST(AudioDemoData, SoundsLoadFor3DAndAreHeard) {
  msgbox::ClearRecorded();
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  struct Sound {
    const char* name;
    double seconds;  // the loud part
  };
  // Names are relative to Data/sounds. The window starts with playback and should end with the
  // loud part, since trailing silence lowers the RMS: 0.02 s is 441 frames at 22050 Hz.
  for (Sound sound : {Sound{"click.wav", 0.02}, Sound{"whoosh.wav", 0.5}, Sound{"chime.wav", 0.3},
                      Sound{"step_grass_01.wav", 0.02}, Sound{"step_grass_02.wav", 0.02},
                      Sound{"step_dirt_01.wav", 0.02}, Sound{"step_dirt_02.wav", 0.02}, Sound{"shot_01.wav", 0.1},
                      Sound{"fallen.wav", 1.0},
                      Sound{"step_sand_01.wav", 0.02}, Sound{"step_sand_02.wav", 0.02},
                      Sound{"step_stone_01.wav", 0.02}, Sound{"step_stone_02.wav", 0.02},
                      Sound{"step_mud_01.wav", 0.02}, Sound{"step_mud_02.wav", 0.02},
                      Sound{"step_snow_01.wav", 0.02}, Sound{"step_snow_02.wav", 0.02},
                      Sound{"intro/wind.wav", 0.3}, Sound{"intro/pop1.wav", 0.05}, Sound{"intro/pop2.wav", 0.05},
                      Sound{"intro/splash.wav", 1.0}}) {
    const char* name = sound.name;
    SCOPED_TRACE(name);
    // Both are local to the pass, so the sound is released before the next one is measured and its
    // tail cannot add to that level.
    CSoundEmitter emitter;
    CSoundInstance instance;
    // Loading for 3-D also demands mono PCM data; a stereo file would be refused here. A failed
    // ASSERT ends the whole test, leaving later sounds unchecked.
    ASSERT_TRUE(audio.LoadSound(&emitter, (kData / "sounds" / name).string(), 2, true));
    ASSERT_TRUE(emitter.AddInstance(&instance));
    ASSERT_TRUE(instance.Play(false));
    // A failed render gives -1 per channel, which both() turns into 1, so it fails this limit too.
    EXPECT_GT(RenderLevel(audio, sound.seconds).both(), 300.0);
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST(AudioDemoData, TuneIsHeard) {
  msgbox::ClearRecorded();
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  // LoadMusic returns -1 on failure, hence the signed id.
  short id = audio.LoadMusic((kData / "music" / "morning_walk.mid").string(), true);
  ASSERT_GE(id, 0);
  audio.PlayMusic(id, 0, true, 0);
  EXPECT_GT(RenderLevel(audio, 2.0).both(), 300.0);
  EXPECT_TRUE(audio.IsMusicPlaying(id));
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST(AudioDemoData, GeneratorMakesTheCommittedFiles) {
  // Paths here start at Data/, unlike the names in the first test.
  ExpectGeneratorMakesCommittedFiles("soundgen", kData,
                                     {"sounds/click.wav", "sounds/whoosh.wav", "sounds/chime.wav", "sounds/level_up.wav",
                                      "sounds/step_grass_01.wav", "sounds/step_grass_02.wav", "sounds/step_dirt_01.wav",
                                      "sounds/step_dirt_02.wav", "sounds/step_sand_01.wav", "sounds/step_sand_02.wav",
                                      "sounds/step_stone_01.wav", "sounds/step_stone_02.wav", "sounds/step_mud_01.wav",
                                      "sounds/step_mud_02.wav", "sounds/step_snow_01.wav", "sounds/step_snow_02.wav",
                                      "sounds/knock_wood_01.wav", "sounds/rustle_01.wav",
                                      "sounds/shot_01.wav", "sounds/fallen.wav", "sounds/intro/wind.wav", "sounds/intro/pop1.wav",
                                      "sounds/intro/pop2.wav", "sounds/intro/splash.wav", "music/morning_walk.mid"});
}
