// Makes the demo sounds and music of the game: synthesised WAVE effects and footsteps in Data/sounds/ and a short MIDI
// tune in Data/music/. The output is the same on every run.
//   soundgen <Data folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_handler.h"
#include "tools/soundgen/midi_writer.h"
#include "tools/soundgen/synth.h"

namespace fs = std::filesystem;

// Exit status tells a calling script what happened: 2 for a wrong command line, 1 when a file
// could not be saved, 0 when the whole list was written.
int main(int argc, char** argv) {
  // argc counts the program's own name, so exactly one argument gives 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <Data folder>\n");
    return 2;
  }
  fs::path data = argv[1];
  // With an error_code the calls below report failure through ec instead of throwing. A folder
  // that already exists is no error, so the tool can run again over its earlier output.
  std::error_code ec;
  fs::create_directories(data / "sounds", ec);
  fs::create_directories(data / "music", ec);
  fs::create_directories(data / "sounds" / "intro", ec);
  struct Output {
    fs::path path;
    std::vector<uint8_t> bytes;
  };
  // The whole list is built in memory before the first save. WaveFile turns each synthesised sound
  // into the bytes of a file, while MorningWalk's result is stored as it comes. The number passed
  // to a step, strike or pop matches the one in its file name: StepGrass(2) becomes
  // step_grass_02.wav. Character files made by npcmaker name level_up.wav, fallen.wav and both
  // strikes, so a rename here needs one there too.
  std::vector<Output> outputs = {
      {data / "sounds" / "click.wav", soundgen::WaveFile(soundgen::Click())},
      {data / "sounds" / "whoosh.wav", soundgen::WaveFile(soundgen::Whoosh())},
      {data / "sounds" / "chime.wav", soundgen::WaveFile(soundgen::Chime())},
      {data / "sounds" / "level_up.wav", soundgen::WaveFile(soundgen::LevelUp())},
      {data / "sounds" / "step_grass_01.wav", soundgen::WaveFile(soundgen::StepGrass(1))},
      {data / "sounds" / "step_grass_02.wav", soundgen::WaveFile(soundgen::StepGrass(2))},
      {data / "sounds" / "step_dirt_01.wav", soundgen::WaveFile(soundgen::StepDirt(1))},
      {data / "sounds" / "step_dirt_02.wav", soundgen::WaveFile(soundgen::StepDirt(2))},
      {data / "sounds" / "step_sand_01.wav", soundgen::WaveFile(soundgen::StepSand(1))},
      {data / "sounds" / "step_sand_02.wav", soundgen::WaveFile(soundgen::StepSand(2))},
      {data / "sounds" / "step_stone_01.wav", soundgen::WaveFile(soundgen::StepStone(1))},
      {data / "sounds" / "step_stone_02.wav", soundgen::WaveFile(soundgen::StepStone(2))},
      {data / "sounds" / "step_mud_01.wav", soundgen::WaveFile(soundgen::StepMud(1))},
      {data / "sounds" / "step_mud_02.wav", soundgen::WaveFile(soundgen::StepMud(2))},
      {data / "sounds" / "step_snow_01.wav", soundgen::WaveFile(soundgen::StepSnow(1))},
      {data / "sounds" / "step_snow_02.wav", soundgen::WaveFile(soundgen::StepSnow(2))},
      {data / "sounds" / "strike_01.wav", soundgen::WaveFile(soundgen::Strike(1))},
      {data / "sounds" / "strike_02.wav", soundgen::WaveFile(soundgen::Strike(2))},
      {data / "sounds" / "knock_wood_01.wav", soundgen::WaveFile(soundgen::WoodKnock())},
      {data / "sounds" / "rustle_01.wav", soundgen::WaveFile(soundgen::Rustle())},
      {data / "sounds" / "shot_01.wav", soundgen::WaveFile(soundgen::Shot())},
      {data / "sounds" / "fallen.wav", soundgen::WaveFile(soundgen::Fallen())},
      {data / "sounds" / "intro" / "wind.wav", soundgen::WaveFile(soundgen::IntroWind())},
      {data / "sounds" / "intro" / "pop1.wav", soundgen::WaveFile(soundgen::IntroPop(1))},
      {data / "sounds" / "intro" / "pop2.wav", soundgen::WaveFile(soundgen::IntroPop(2))},
      {data / "sounds" / "intro" / "splash.wav", soundgen::WaveFile(soundgen::SplashChord())},
      {data / "music" / "morning_walk.mid", soundgen::MorningWalk()},
  };
  // Saves in list order and stops at the first failure: files before it are already replaced,
  // those after it are left untouched.
  for (const Output& o : outputs) {
    // Saved under a temporary name and renamed, so a failed run leaves no half-written file.
    if (!CFileHandler::SaveFile(o.path.string(), std::string(o.bytes.begin(), o.bytes.end()))) {
      std::fprintf(stderr, "soundgen: could not write %s\n", o.path.string().c_str());
      return 1;
    }
    // Reached only after a successful save, so the printed lines list just the files written.
    std::printf("%s (%zu bytes)\n", o.path.string().c_str(), o.bytes.size());
  }
  return 0;
}
