#pragma once
// The demo tune as a standard MIDI file (format 0).
#include <cstdint>
#include <vector>

namespace soundgen {

// "Morning Walk": sixteen bars for flute, strummed guitar chords and a walking bass, made for the demo.
std::vector<uint8_t> MorningWalk();

}  // namespace soundgen
