#include "terrain/land_type.h"

#include "jas/bindings.h"
#include "jas/builtins_core.h"
#include "jas/errors.h"
#include "jas/globals.h"
#include "jas/served_value.h"
#include "platform/audio_system.h"
#include "platform/file_handler.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/texture.h"
#include "render/random.h"
#include "world/resource_list.h"

namespace {

// Voices of each footstep sound, so that several walkers on one ground are heard at once.
constexpr int kFootstepVoices = 6;

// A colour as colorRGB packs it: red in the low byte, green in the next, blue in the third.
void UnpackRGB(std::int32_t packed, CColorRGBA& colour) {
  colour.r = static_cast<float>(packed & 255) / 255.0f;
  colour.g = static_cast<float>((packed >> 8) & 255) / 255.0f;
  colour.b = static_cast<float>((packed >> 16) & 255) / 255.0f;
}

// Drops entry i of a list loaded in step with its names: the last entry takes its place, so the order of
// the later entries changes, and the caller takes position i again.
template <class Entry>
void DropInPlace(std::vector<std::string>& names, std::vector<Entry>& list, std::size_t i) {
  if (i + 1 < list.size()) list[i] = std::move(list.back());
  list.pop_back();
  if (i + 1 < names.size()) names[i] = std::move(names.back());
  names.pop_back();
}

// The splats of a land type, sized between min_rad and max_rad times their base size and strayed by up to
// jitter times their size: at 0 or below a splat covers nothing, and below its base size splats no longer
// meet their neighbours' and the ground shows black between them; a splat many times its base size, or one
// strayed far off its vertex, leaves the ground baked in flat patches or black.
constexpr CServedRange kSplatSize{1, 10, "a splat measures", 1, "times its base size"};
constexpr CServedRange kJitter{0, 1, "a splat strays", 0.1, "times its size"};
// A footstep's loudness: 0 silent, 1 full.
constexpr CServedRange kFootstepVolume{0, 1, "a footstep sounds at", 1, "of its full loudness"};
// What the ground does to what stands on it, as factors: not-a-number takes the places of all that walk or
// lie on it with it (the screen went black), and below 0 the ground drives them backwards, lifts them or
// heals what lands on it.
constexpr CServedRange kSpeed{0, 100, "a land type's speed is", 1};
constexpr CServedRange kTraction{0, 100, "a land type's traction is", 1};
constexpr CServedRange kGravity{0, 100, "a land type's gravity factor is", 1};
constexpr CServedRange kHardness{0, 1000, "a land type's hardness is", 1};
constexpr CServedRange kDig{0, 100, "an explosion digs", 1, "times its depth"};

}  // namespace

CLandType::~CLandType() { DeleteFootstepSounds(); }

void CLandType::DeleteFootstepSounds() {
  while (!footstep_sounds.empty()) footstep_sounds.pop_back();
}

bool CLandType::Load(const std::string& landTypeName, CAudioSystem* audio) {
  name = landTypeName;
  const std::string* folder = JasGlobalStore.GetString("path_land_type");
  if (folder == nullptr) return false;
  const std::string path = *folder + name + ".jas";
  footstep_volume = 1.0f;
  if (!IsBareFileName(name)) {
    ReportJasError("Could Not Open " + path + ".");
    return false;
  }

  std::vector<std::int32_t> packedColours;
  std::int32_t packedFootprint = 0;
  std::vector<std::string> textureNames;
  std::vector<std::string> specularNames;
  std::vector<std::string> soundNames;
  std::string attributeText;
  CJasBindings bindings;
  BindJasIntVector(bindings, "colors", &packedColours);
  BindJasLong(bindings, "footprint_color", &packedFootprint);
  BindJasStringVector(bindings, "textures", &textureNames);
  BindJasStringVector(bindings, "spec_textures", &specularNames);
  BindJasStringVector(bindings, "particles", &particles);
  BindJasFloatVector(bindings, "spec_intensities", &spec_intensities);
  BindJasFloat(bindings, "height_offset", &height_offset);
  BindJasFloat(bindings, "min_rad", &min_rad);
  BindJasFloat(bindings, "max_rad", &max_rad);
  BindJasLong(bindings, "random_rotation", &random_rotation);
  BindJasFloat(bindings, "jitter", &jitter);
  BindJasLong(bindings, "footprints", &footprints);
  BindJasFloat(bindings, "footprint_opacity", &footprint_color.a);
  BindJasStringVector(bindings, "footstep_sounds", &soundNames);
  BindJasFloat(bindings, "footstep_volume", &footstep_volume);
  BindJasFloat(bindings, "speed", &speed);
  BindJasFloat(bindings, "traction", &traction);
  BindJasFloat(bindings, "grav_mult", &grav_mult);
  BindJasFloat(bindings, "damage", &damage);
  BindJasFloat(bindings, "hardness", &hardness);
  BindJasFloat(bindings, "absorbency", &absorbency);
  BindJasFloat(bindings, "dig_mult", &dig_mult);
  BindJasFloat(bindings, "temperature", &temperature);
  BindJasLong(bindings, "paintable", &paintable);
  BindJasString(bindings, "attributes", &attributeText);

  CJasFramework framework;
  framework.AddFunction(JasColorRGB, "colorRGB");
  if (!framework.RunFile(path, bindings, "")) return false;
  ServeValues(path);
  // Ground given no texture (an empty file's, say) is drawn as plain pale splats, and nothing else says why.
  if (textureNames.empty() && !framework.LastRunFailed())
    LogLineOnce(ReadableText(path) + ": no *textures are given: the ground of this type is drawn without one.");

  colors.resize(packedColours.size());
  for (std::size_t i = 0; i < packedColours.size(); ++i) {
    colors[i] = CColorRGBA(0, 0, 0, 1.0f);
    UnpackRGB(packedColours[i], colors[i]);
  }
  UnpackRGB(packedFootprint, footprint_color);
  LoadTextures(textureNames, textures);
  LoadTextures(specularNames, spec_textures);
  LoadFootstepSounds(soundNames, audio);
  attributes = ParseAttributes(attributeText);
  return true;
}

void CLandType::ServeValues(const std::string& path) {
  static const std::string kCaption = "JAS Parsing Error";
  ServeField(kCaption, path, "min_rad", min_rad, kSplatSize);
  // A largest size below the smallest would size the splats below it: it is served from the smallest up.
  const CServedRange largest{min_rad, kSplatSize.high, kSplatSize.what, min_rad, kSplatSize.unit};
  ServeField(kCaption, path, "max_rad", max_rad, largest);
  ServeField(kCaption, path, "jitter", jitter, kJitter);
  ServeField(kCaption, path, "footstep_volume", footstep_volume, kFootstepVolume);
  ServeField(kCaption, path, "speed", speed, kSpeed);
  ServeField(kCaption, path, "traction", traction, kTraction);
  ServeField(kCaption, path, "grav_mult", grav_mult, kGravity);
  ServeField(kCaption, path, "hardness", hardness, kHardness);
  ServeField(kCaption, path, "dig_mult", dig_mult, kDig);
}

void CLandType::LoadTextures(std::vector<std::string>& names, std::vector<CTexture*>& list) {
  const std::string* folder = JasGlobalStore.GetString("path_texture");
  list.assign(names.size(), nullptr);
  for (std::size_t i = 0; i < names.size();) {
    // The names come from a data file and become paths below the texture folder.
    if (folder != nullptr && IsPlainRelativeName(names[i])) list[i] = GetTexture((*folder + names[i]).c_str());
    if (list[i] != nullptr) {
      ++i;
      continue;
    }
    ReportJasError("Couldn't load " + names[i] + " texture in " + name + ".jas.");
    DropInPlace(names, list, i);
  }
}

void CLandType::LoadFootstepSounds(std::vector<std::string>& names, CAudioSystem* audio) {
  DeleteFootstepSounds();
  const std::string* folder = JasGlobalStore.GetString("path_sound");
  footstep_sounds.resize(names.size());
  for (std::size_t i = 0; i < names.size();) {
    footstep_sounds[i] = std::make_unique<CSoundEmitter>();
    if (audio != nullptr && folder != nullptr && IsPlainRelativeName(names[i]) &&
        audio->LoadSound(footstep_sounds[i].get(), *folder + names[i], kFootstepVoices, true)) {
      ++i;
      continue;
    }
    ReportJasError("Couldn't load " + names[i] + " sound in " + name + ".jas.");
    footstep_sounds[i].reset();
    DropInPlace(names, footstep_sounds, i);
  }
}

std::int32_t CLandType::ParseAttributes(const std::string& text) {
  static const struct {
    const char* word;
    std::int32_t bit;
  } kWords[] = {{"metal", kMetal}, {"plant", kPlant}, {"dirt", kDirt}, {"stone", kStone}, {"damp", kDamp}};
  std::int32_t bits = 0;
  std::string word;
  auto endWord = [&] {
    for (const auto& entry : kWords) {
      if (word == entry.word) {
        bits |= entry.bit;
        break;
      }
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r')
      endWord();
    else
      word.push_back(c);
  }
  endWord();
  return bits;
}

bool CLandType::PlayFootstep(CSoundInstance* instance) {
  if (footstep_sounds.empty()) return false;
  const unsigned pick = static_cast<unsigned>(GameRandom::Draw()) % static_cast<unsigned>(footstep_sounds.size());
  return footstep_sounds[pick]->AddInstance(instance);
}

void CLandType::AddResources(CResourceList& list) const {
  for (const CTexture* texture : textures)
    if (texture != nullptr) list.Add("texture", CFileHandler::GetFileName(texture->GetName()));
  for (const auto& emitter : footstep_sounds) list.Add("sound", CFileHandler::GetFileName(emitter->GetSoundName()));
}

const std::string& CLandType::GetRandomParticle() const {
  static const std::string kNone;
  if (particles.empty()) return kNone;
  return particles[static_cast<std::size_t>(GameRandom::Draw()) % particles.size()];
}
