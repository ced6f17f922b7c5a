#pragma once
// Shared set-up of the world's fuzz targets: a scratch game root (under /dev/shm when there is one),
// declared as the root that file writes are confined to, with a Data tree holding a land type and the three terrain textures, the
// folder settings pointing into it, the land types loaded and one test class of level objects registered
// (a one-float record), so level bodies can carry level objects.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "jas/globals.h"
#include "platform/binary_stream.h"
#include "platform/confinement.h"
#include "platform/message_box.h"
#include "terrain/land_type.h"
#include "world/action_world.h"

namespace fuzzworld {

inline constexpr GUID kFloatGuid{0xF022A001, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

class CFloatObject : public TClassObject<CFloatObject> {
 public:
  bool Save(std::ostream& out) override {
    WriteLeFloat(out, value);
    return static_cast<bool>(out);
  }
  bool Load(std::istream& in) override { return ReadLeFloat(in, value); }
  float value = 0;
};

inline void Check(bool ok) {
  if (!ok) std::abort();
}

inline void SetFolder(const std::string& name, const std::string& value) {
  JasGlobalStore.Remove(name);
  JasGlobalStore.DeclareString(name, 0);
  *JasGlobalStore.GetString(name) = value;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The scratch root, made once and removed at exit. The working folder stays where libFuzzer keeps its
// corpus; the folder settings name the root's folders by absolute path.
inline std::string EnterScratchRoot(const char* tag) {
  static std::string root;
  if (!root.empty()) return root;
  setenv("MORVANE_HEADLESS", "1", 1);
  std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/" : "/tmp/";
  pattern += std::string("morvane_fuzz_") + tag + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  root = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  SetFileRoot(root);
  const std::string data = root + "/Data/";
  for (const char* sub : {"levels", "saves/slot", "textures", "land_types", "scripts", "sounds", "models",
                          "particles", "obstacles", "events"})
    std::filesystem::create_directories(data + sub);
  const std::pair<const char*, const char*> folders[] = {
      {"path_level", "levels"},       {"path_save", "saves"},           {"path_texture", "textures"},
      {"path_sound", "sounds"},       {"path_model", "models"},         {"path_particle", "particles"},
      {"path_obstacle", "obstacles"}, {"path_land_type", "land_types"}, {"path_script", "scripts"},
      {"path_event", "events"}};
  for (const auto& [global, sub] : folders) SetFolder(global, data + sub + "/");
  // 1 x 1 RGB images are enough for the terrain to hold its three textures.
  const std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\x40\x80\xC0", 21);
  for (const char* name : {"sky_01.tga", "water_ripple.tga", "water_sparkle.tga"})
    WriteFile(data + "textures/" + name, tga);
  for (const char* name : {"grass", "dirt"}) WriteFile(data + "land_types/" + name + ".jas", "");
  for (const char* name : {"grass", "dirt"}) CLandType::Request(name);
  CLandType::LoadRequested(nullptr);
  Check(TClassFactory<CFloatObject>::Instance(&kFloatGuid) != nullptr);
  msgbox::ClearRecorded();
  return root;
}

// A level of the given size with spawn points, ambient light and two float objects, as seeds start from.
inline void MakeSeedLevel(CActionWorld& world, const std::string& name, int cols, int rows) {
  world.NewLevel(name, cols, rows);
  world.AddSpawn(1.5f, 2.5f);
  world.AddSpawn(3.0f, 1.0f);
  world.ambientColour = CColorRGBA{0.25f, 0.5f, 0.75f, 1.0f};
  world.sunWeight = 0.5f;
  world.levelScriptName = name + "_main";
  for (float v : {1.0f, -2.5f}) static_cast<CFloatObject*>(world.CreateObject(kFloatGuid))->value = v;
}

// Every file below the root with its bytes, so a target can see that a load wrote nothing.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string bytes;
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    files[entry.path().string()] = bytes;
  }
  return files;
}

// Character files for the targets that read characters: an NPC "grunt", the "player", a control script,
// and the character folder setting.
inline void AddCharacterData() {
  const std::string data = EnterScratchRoot("characters") + "/Data/";
  std::filesystem::create_directories(data + "characters");
  SetFolder("path_character", data + "characters/");
  // The reach of every character's interaction sensor.
  JasGlobalStore.Remove("ch_int_detect_range");
  JasGlobalStore.DeclareFloat("ch_int_detect_range", 0);
  *JasGlobalStore.Get<float>("ch_int_detect_range") = 2.0f;
  WriteFile(data + "characters/grunt.npc", "#general\n*name = \"grunt\";\n");
  WriteFile(data + "characters/player.npc", "#general\n*name = \"player\";\n#control\n\"human\"\n");
  WriteFile(data + "scripts/patrol.gus", "sequence main {\n}\n");
  msgbox::ClearRecorded();
}

// A world living across a target's inputs: the scratch root under the tag and a seed level of the given
// name, made the current world.
inline CActionWorld* MakeSeedWorld(const char* tag, const std::string& level) {
  EnterScratchRoot(tag);
  auto* world = new CActionWorld(nullptr);
  MakeSeedLevel(*world, level, 6, 4);
  CActionWorld::Current = world;
  return world;
}

// The same for the targets that read characters, with the character files.
inline CActionWorld* MakeCharacterWorld(const char* tag, const std::string& level) {
  EnterScratchRoot(tag);
  AddCharacterData();
  return MakeSeedWorld(tag, level);
}

// The bytes a record writer (a character's Save) gives; a writer that fails stops the target.
template <class Saver>
std::string SavedBytes(Saver& saver) {
  std::ostringstream out;
  Check(saver.Save(out));
  return out.str();
}

// The level body the world writes now.
inline std::string WrittenBody(CActionWorld& world) {
  std::ostringstream out;
  Check(world.WriteLevelBody(out));
  return out.str();
}

}  // namespace fuzzworld
