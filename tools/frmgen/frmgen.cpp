// Writes the demo models' frame files and textures, which the model scripts in Data/models/intermediate/
// name and the model compiler turns into Data/models/*.dam. Run it from the game's root folder; then run
// model_compiler there and answer "cmplall".
#include <cstdio>
#include <filesystem>

#include "tools/frmgen/models.h"

bool FrameSet::Write(const std::string& pose, const std::vector<Affine>& transforms) {
  const bool written = WriteFrameFile(kFrameFolder + name_ + "_" + pose + ".frm", model_, Pose(model_, transforms), materials_);
  ok_ = ok_ && written;
  return written;
}

FrameMaterial AtlasMaterial(const std::string& modelName, float reflection, const CColorRGBA& emission) {
  FrameMaterial m;
  m.texture = kTextureFolder + modelName + ".tga";
  m.reflection = CColorRGBA(reflection, reflection, reflection, 1);
  m.emission = emission;
  return m;
}

int main() {
  std::error_code error;
  std::filesystem::create_directories(kFrameFolder, error);
  std::filesystem::create_directories(kTextureFolder, error);
  bool ok = true;
  for (bool (*make)() : {MakeHero, MakeHand, MakeCreature, MakeBomb, MakeFlare, MakeGem, MakeObstacles, MakeSack,
                         MakeSign, MakeTurret})
    ok = make() && ok;
  std::printf(ok ? "frmgen: wrote the frames into %s\n" : "frmgen: some files could not be written (%s)\n",
              kFrameFolder.c_str());
  return ok ? 0 : 1;
}
