// Makes the demo sounds and music of the game: synthesised WAVE effects in Data/sounds/ and a short MIDI
// tune in Data/music/. The output is the same on every run.
//   soundgen <Data folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/soundgen/midi_writer.h"
#include "tools/soundgen/synth.h"

namespace fs = std::filesystem;

namespace {

// Written under a temporary name and renamed, so a failed run leaves no half-written file.
bool WriteAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <Data folder>\n");
    return 2;
  }
  fs::path data = argv[1];
  std::error_code ec;
  fs::create_directories(data / "sounds", ec);
  fs::create_directories(data / "music", ec);
  struct Output {
    fs::path path;
    std::vector<uint8_t> bytes;
  };
  std::vector<Output> outputs = {
      {data / "sounds" / "click.wav", soundgen::WaveFile(soundgen::Click())},
      {data / "sounds" / "whoosh.wav", soundgen::WaveFile(soundgen::Whoosh())},
      {data / "sounds" / "chime.wav", soundgen::WaveFile(soundgen::Chime())},
      {data / "music" / "morning_walk.mid", soundgen::MorningWalk()},
  };
  for (const Output& o : outputs) {
    if (!WriteAtomically(o.path, o.bytes)) {
      std::fprintf(stderr, "soundgen: could not write %s\n", o.path.string().c_str());
      return 1;
    }
    std::printf("%s (%zu bytes)\n", o.path.string().c_str(), o.bytes.size());
  }
  return 0;
}
