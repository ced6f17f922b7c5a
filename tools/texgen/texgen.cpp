// Writes the textures of the demo data that no artist made: the brush strokes of silhouette edges and the
// outline highlight's glow, the sky and water layers of the terrain, the splats of the demo land types and
// the shapes of the particle kinds.
//
// Usage: texgen [texture folder]   (Data/textures by default; run from the folder that holds it)
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/image_tga_writer.h"
#include "tools/texgen/textures.h"

namespace texgen {

std::vector<NamedImage> AllTextures() {
  // The scene's outline stroke; the highlighted model's companion, narrower and finer; the highlighted
  // model's own, broad and ragged.
  const Brush outline{0.35f, 0.95f, 0.25f, 0.10f, 0.1f, 0};
  const Brush companion{0.20f, 0.70f, 0.35f, 0.06f, 0.2f, 4001};
  const Brush highlighted{0.45f, 1.00f, 0.45f, 0.16f, 0.25f, 9203};
  return {
      {"stroke_01.tga", Stroke(outline)},
      {"stroke_02.tga", Stroke(companion)},
      {"stroke_03.tga", Stroke(highlighted)},
      {"particles/magic_dust_01.tga", MagicDust()},
      {"sky_01.tga", Sky()},
      {"water_ripple.tga", WaterRipple()},
      {"water_sparkle.tga", WaterSparkle()},
      {"grass_splat_01.tga", Tinted(GrassSplat(1), 0.40f, 0.62f, 0.22f)},
      {"grass_splat_02.tga", Tinted(GrassSplat(2), 0.40f, 0.62f, 0.22f)},
      {"dirt_splat_01.tga", Tinted(DirtSplat(1), 0.55f, 0.42f, 0.27f)},
      {"dirt_splat_02.tga", Tinted(DirtSplat(2), 0.55f, 0.42f, 0.27f)},
      {"shine_splat_01.tga", ShineSplat(1)},
      {"sand_splat_01.tga", Tinted(SandSplat(1), 0.9f, 0.81f, 0.58f)},
      {"sand_splat_02.tga", Tinted(SandSplat(2), 0.9f, 0.81f, 0.58f)},
      {"rock_splat_01.tga", Tinted(RockSplat(1), 0.64f, 0.6f, 0.54f)},
      {"rock_splat_02.tga", Tinted(RockSplat(2), 0.64f, 0.6f, 0.54f)},
      {"mud_splat_01.tga", Tinted(MudSplat(1), 0.38f, 0.28f, 0.17f)},
      {"mud_splat_02.tga", Tinted(MudSplat(2), 0.38f, 0.28f, 0.17f)},
      {"snow_splat_01.tga", Tinted(SnowSplat(1), 0.98f, 0.98f, 1.0f)},
      {"snow_splat_02.tga", Tinted(SnowSplat(2), 0.98f, 0.98f, 1.0f)},
      {"flower_splat_01.tga", FlowerSplat(1)},
      {"flower_splat_02.tga", FlowerSplat(2)},
      {"bank_splat_01.tga", Tinted(BankSplat(1), 0.4f, 0.37f, 0.25f)},
      {"bank_splat_02.tga", Tinted(BankSplat(2), 0.4f, 0.37f, 0.25f)},
      {"cobble_splat_01.tga", Tinted(CobbleSplat(1), 0.63f, 0.58f, 0.52f)},
      {"cobble_splat_02.tga", Tinted(CobbleSplat(2), 0.63f, 0.58f, 0.52f)},
      {"particles/glow_01.tga", ParticleGlow()},
      {"particles/puff_01.tga", ParticlePuff()},
      {"particles/flame_01.tga", ParticleFlame()},
      {"particles/beam_01.tga", ParticleBeam()},
      {"particles/spark_01.tga", ParticleSpark()},
      {"decals/leak_01.tga", LeakStain()},
      {"decals/ink_01.tga", InkBlot()},
      {"decals/goo_01.tga", GooBlob()},
      {"decals/explosion.tga", ScorchMark()},
      {"indicator_star.tga", IndicatorStar()},
      {"intro/blot.tga", IntroBlot()},
      {"intro/nut1.tga", IntroNut(1)},
      {"intro/nut2.tga", IntroNut(2)},
      {"intro/splash.tga", SplashPicture()},
      {"intro/splash_text.tga", SplashText()},
      {"menu/eye.tga", MenuEye(0)},
      {"menu/eye_ember.tga", MenuEye(1)},
      {"menu/eye_frost.tga", MenuEye(2)},
      {"menu/eye_moss.tga", MenuEye(3)},
  };
}

}  // namespace texgen

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "Data/textures";
  for (const texgen::NamedImage& texture : texgen::AllTextures()) {
    const std::string path = folder + "/" + texture.fileName;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!SaveTga(path, texture.image, false)) {
      std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("texgen: wrote %s\n", path.c_str());
  }
  return 0;
}
