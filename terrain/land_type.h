#pragma once
// A land type is the material of the ground at a terrain vertex: how it looks (its splats), how it sounds
// underfoot and how it acts on what touches it. Each is described by a script file path_land_type + name +
// ".jas" that sets the variables below; a key the file leaves alone keeps its default.
//
// Land types live in one program-wide list, where a land type's position is its index and what the terrain
// stores per vertex. The world requests the names a level or the editor needs, then loads them all at once;
// the queue is worked from its end, so names requested a, b, c get the indices c 0, b 1, a 2.
//
// Example file:
//   *textures = {"grass_splat_01.tga", "grass_splat_02.tga"};
//   *colors = {colorRGB(0.35, 0.6, 0.2)};
//   *footstep_sounds = {"step_grass_01.wav"};
//   *traction = 0.9;
//   *attributes = "plant damp";
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/color.h"
#include "platform/sound.h"

class CAudioSystem;
class CResourceList;
class CTexture;

class CLandType {
 public:
  // Bits of the words of `attributes`.
  enum : std::int32_t { kMetal = 1, kPlant = 2, kDirt = 4, kStone = 8, kDamp = 16 };

  CLandType() = default;
  // Deletes the footstep emitters, last first; the textures belong to the texture manager.
  ~CLandType();
  CLandType(const CLandType&) = delete;
  CLandType& operator=(const CLandType&) = delete;

  // Queues the name, lower-cased, for loading; false when it is queued or listed already, or is not a bare
  // file name (names come from level files and become paths).
  static bool Request(std::string name);
  // Loads every queued name, last queued first, and lists each land type whether its file loaded or not.
  static void LoadRequested(CAudioSystem* audio);
  // Deletes every listed land type; the queue stays.
  static void ClearAll();
  // The first listed land type of exactly that name (case matters), or null.
  static CLandType* Find(const std::string& name);
  // The listed land type of that index, or null for kNoLandType and any index not listed.
  static CLandType* AtIndex(int index);
  static int Count();
  // The names waiting to be loaded, in request order.
  static const std::vector<std::string>& Requested();

  // Reads the description file into this land type; false when the file cannot be run (the defaults then
  // stand). Textures and sounds that do not load are reported and left out, the last one taking the place.
  bool Load(const std::string& landTypeName, CAudioSystem* audio);
  // The attribute bits of the blank-, LF- or CR-separated words of the text.
  static std::int32_t ParseAttributes(const std::string& text);
  // Gives the instance to one footstep sound, chosen at random; false when there is none or it has no
  // free voice. The caller sets the volume from footstep_volume.
  bool PlayFootstep(CSoundInstance* instance);
  // Adds the file names of the textures (kind "texture") and footstep sounds (kind "sound") to the list;
  // specular textures are not listed.
  void AddResources(CResourceList& list) const;
  // One name of the particle list, picked with one draw of the game's generator; empty (and no draw)
  // when the list is empty.
  const std::string& GetRandomParticle() const;

  const std::string& GetName() const { return name; }
  int GetIndex() const { return index; }

  std::int32_t index = -1;
  std::vector<CColorRGBA> colors;
  std::vector<CTexture*> textures;
  std::vector<float> spec_intensities;
  std::vector<CTexture*> spec_textures;
  std::vector<std::string> particles;
  float height_offset = 0.0f;
  float min_rad = 1.0f;
  float max_rad = 1.0f;
  std::int32_t random_rotation = 0;
  float jitter = 0.1f;
  std::int32_t footprints = 0;
  CColorRGBA footprint_color{0.3f, 0.15f, 0.0f, 0.5f};
  std::vector<std::unique_ptr<CSoundEmitter>> footstep_sounds;
  float footstep_volume = 1.0f;
  float speed = 1.0f;
  float traction = 1.0f;
  float grav_mult = 1.0f;
  float damage = 0.0f;
  float hardness = 1.0f;
  float absorbency = 0.0f;
  float dig_mult = 1.0f;
  float temperature = 300.0f;
  std::int32_t paintable = 1;
  std::string name;
  std::int32_t attributes = 0;

 private:
  void DeleteFootstepSounds();
  // Brings each value of the file at `path` that the game cannot serve to the nearest it can, saying so once.
  void ServeValues(const std::string& path);
  void LoadTextures(std::vector<std::string>& names, std::vector<CTexture*>& list);
  void LoadFootstepSounds(std::vector<std::string>& names, CAudioSystem* audio);
};
