#pragma once
// The pictures the texture generator makes, each a function of nothing: the same bytes on every run.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_data.h"

namespace texgen {

// How one brush differs from another: the band's soft edge, how much bristles vary, how frayed the ends
// are, the grain, and the seed of its streaks.
struct Brush {
  float bandStart, bandEnd;
  float bristleVariation;
  float fray;
  float grain;
  std::uint32_t seed;
};

// A brush stroke drawn along silhouette edges: white, its shape in alpha.
DecodedImage Stroke(const Brush& brush);
// A round glow fading to nothing at the rim, with brighter motes: the outline highlight's layers.
DecodedImage MagicDust();
// The sky the water reflects, as a sphere map: zenith in the middle, horizon at the rim, soft clouds.
DecodedImage Sky();
// Tileable ripple and sparkle layers of the water: white, the pattern in alpha.
DecodedImage WaterRipple();
DecodedImage WaterSparkle();
// Splats of the demo land types: light detail inside a ragged round blob in alpha, coloured with Tinted
// (the editor's land palettes show a land type by its texture alone; its colours then only vary the
// splats); the specular splats are grey levels of shine in the same kind of blob.
DecodedImage GrassSplat(int variant);
DecodedImage DirtSplat(int variant);
// Sand with wind ripples; cracked slabs of bare rock; mud with puddles; snow with frost glitter; the
// water's bank of wet silt, pebbles and reed; cobbles in their joints. The flowers' splat keeps its own
// colours (green blades, white, pink, violet and blue heads) for a pale tint.
DecodedImage SandSplat(int variant);
DecodedImage RockSplat(int variant);
DecodedImage MudSplat(int variant);
DecodedImage SnowSplat(int variant);
DecodedImage FlowerSplat(int variant);
DecodedImage BankSplat(int variant);
DecodedImage CobbleSplat(int variant);
DecodedImage ShineSplat(int variant);
// The image with its red, green and blue multiplied by r, g and b (0..1); alpha kept.
DecodedImage Tinted(DecodedImage image, float r, float g, float b);

// The particle kinds' shapes, 64 x 64: white with the shape in alpha for the kinds to tint (a soft glow, a
// lumpy puff of dust or steam, a beam segment, a four-pointed spark), and a flame with its own colours.
DecodedImage ParticleGlow();
DecodedImage ParticlePuff();
DecodedImage ParticleFlame();
DecodedImage ParticleBeam();
DecodedImage ParticleSpark();
// The demo's screen-indicator picture: a gold five-pointed star with a dark rim, 64 x 64.
DecodedImage IndicatorStar();
// A dark red stain with drops around it, for the ground marks hurt characters leave: 64 x 64.
DecodedImage LeakStain();
// A round blot of black ink with a ragged rim, for the trail the painting hand leaves.
DecodedImage InkBlot();
// A splat of green slime with lobes around it, the trail a rolling ball leaves: 64 x 64.
DecodedImage GooBlob();
// A burnt patch with soot in rays, black at the heart and browner at a ragged rim, that explosions leave:
// 64 x 64.
DecodedImage ScorchMark();

struct NamedImage {
  std::string fileName;
  DecodedImage image;
};

// Every texture the generator writes, with its file name in the texture folder (sub-folders included).
std::vector<NamedImage> AllTextures();

// The intro's logo layers (three 512 x 128 strips stacked) and its two nuts; the splash picture and its
// text; the menu backdrop's eyes (variant 0 the common one, 1 to 3 the rare ones).
DecodedImage IntroBlot();
DecodedImage IntroNut(int variant);
DecodedImage SplashPicture();
DecodedImage SplashText();
DecodedImage MenuEye(int variant);

}  // namespace texgen
