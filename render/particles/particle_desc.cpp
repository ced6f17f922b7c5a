// Reading a particle kind from its script.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "jas/served_value.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "render/particles/particle.h"

namespace {

// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31, each channel clamped to 0..1 and truncated.
std::int32_t PackColour(const CColorRGBA& colour) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  const std::uint32_t packed = byte(colour.r) | byte(colour.g) << 8 | byte(colour.b) << 16 | byte(colour.a) << 24;
  return static_cast<std::int32_t>(packed);
}

// The sizes and lives a particle kind may give its particles. The drawing fills every particle each frame:
// with the demo's kinds five units wide (the demo's are half a unit) the meadow drew at half its frame rate,
// ten wide at less, and a hundred wide covered the screen many times over and held the clock; so did its
// particles drawn twenty times their size, where ten kept more than half the frame rate. A negative size
// turns the particle inside out. Lives of 0 or below keep a particle until the level goes, as ever; a longer
// one than ten minutes only piles particles up.
constexpr CServedRange kSize{0, 4, "a particle measures", 0, "units"};
constexpr CServedRange kScaleFactor{0, 10, "a particle's size factor reaches", 1};
constexpr CServedRange kLife{-std::numeric_limits<double>::infinity(), 600, "a particle lives", 1, "seconds"};

// What a kind's script asks for that the game cannot serve is brought to the nearest that it can, and said
// once.
void ServeKind(CParticleDesc& kind, const std::string& path) {
  static const std::string kCaption = "JAS Parsing Error";
  ServeField(kCaption, path, "width", kind.width, kSize);
  ServeField(kCaption, path, "height", kind.height, kSize);
  ServeField(kCaption, path, "random_scale_factor", kind.randomScaleFactor, kScaleFactor);
  ServeField(kCaption, path, "min_life", kind.minLife, kLife);
  ServeField(kCaption, path, "max_life", kind.maxLife, kLife);
}

}  // namespace

bool CParticleDesc::Load(const std::string& kindName) {
  name = kindName;
  const std::string* folder = JasGlobalStore.GetString("path_particle");
  if (folder == nullptr) return false;
  const std::string path = *folder + name + ".jas";
  if (!IsPlainRelativeName(name)) {
    ReportJasError("Could Not Open " + path + ".");
    return false;
  }

  std::string textureName;
  std::int32_t colAmbient = PackColour(ambient);
  std::int32_t colEmission = PackColour(emission);
  std::int32_t colDiffuse = PackColour(diffuse);
  CJasFramework framework;
  CJasBindings bindings;
  BindJasLong(bindings, "random_rotation", &randomRotation);
  BindJasFloat(bindings, "width", &width);
  BindJasFloat(bindings, "height", &height);
  BindJasFloat(bindings, "random_scale_factor", &randomScaleFactor);
  BindJasFloat(bindings, "min_life", &minLife);
  BindJasFloat(bindings, "max_life", &maxLife);
  BindJasFloat(bindings, "fade_in_time", &fadeInTime);
  BindJasFloat(bindings, "fade_out_time", &fadeOutTime);
  BindJasFloat(bindings, "curvature", &curvature);
  BindJasLong(bindings, "lit", &lit);
  BindJasLong(bindings, "additive", &additive);
  BindJasString(bindings, "texture", &textureName);
  BindJasFloat(bindings, "tex_left", &texLeft);
  BindJasFloat(bindings, "tex_right", &texRight);
  BindJasFloat(bindings, "tex_top", &texTop);
  BindJasFloat(bindings, "tex_bottom", &texBottom);
  BindJasLong(bindings, "col_ambient", &colAmbient);
  BindJasLong(bindings, "col_emission", &colEmission);
  BindJasLong(bindings, "col_diffuse", &colDiffuse);
  framework.AddFunction(JasColorRGB, "colorRGB");
  if (!framework.RunFile(path, bindings, "")) return false;
  ServeKind(*this, path);

  const std::string* textureFolder = JasGlobalStore.GetString("path_texture");
  if (textureFolder == nullptr) return false;
  // The name comes from a data file: only a plain name inside the texture folder is looked up.
  texture = IsPlainRelativeName(textureName) ? GetTexture((*textureFolder + textureName).c_str()) : nullptr;
  if (texture == nullptr) ReportJasError("Couldn't load " + textureName + " texture in " + name + ".jas.");

  // The script's alpha byte is ignored: particle colours are opaque, the fade lives in the diffuse alpha.
  ambient = UnpackColorRGB(colAmbient);
  emission = UnpackColorRGB(colEmission);
  diffuse = UnpackColorRGB(colDiffuse);
  return true;
}
