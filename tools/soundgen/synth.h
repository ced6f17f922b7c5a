#pragma once
// The demo sound effects: mono 16-bit PCM at 22050 Hz (mono, so the game can place them in 3-D).
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 22050;

std::vector<float> Click();
std::vector<float> Whoosh();
std::vector<float> Chime();
// A character's level-up: three bright rising notes, the last held.
std::vector<float> LevelUp();
// Footsteps of the demo land types; each variant differs a little, so that a walk does not repeat.
std::vector<float> StepGrass(int variant);
std::vector<float> StepDirt(int variant);
std::vector<float> StepSand(int variant);
std::vector<float> StepStone(int variant);
std::vector<float> StepMud(int variant);
std::vector<float> StepSnow(int variant);
// A close-combat blow landing; two variants.
std::vector<float> Strike(int variant);
// Obstacles taking damage: a hollow knock of wood, and the rustle of leaves.
std::vector<float> WoodKnock();
std::vector<float> Rustle();
// A shot leaving a turret: a crack of noise over a falling zip.
std::vector<float> Shot();
// The player falling: three soft notes stepping down a minor chord over a low hum that fades.
std::vector<float> Fallen();

// The intro's wind under the logo, its two pops as the nuts spring in (the second higher), and the
// splash's soft chord.
std::vector<float> IntroWind();
std::vector<float> IntroPop(int variant);
std::vector<float> SplashChord();

// A RIFF WAVE file of the samples (-1..1), 16-bit mono.
std::vector<uint8_t> WaveFile(const std::vector<float>& samples);

}  // namespace soundgen
