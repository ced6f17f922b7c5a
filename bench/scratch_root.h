#pragma once
// Benchmarks that make their own game root: folder settings and the least a fresh level reads.
#include <fstream>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "terrain/land_type.h"

inline void SetBenchFolder(const std::string& name, const std::string& value) {
  JasGlobalStore.Remove(name);
  JasGlobalStore.DeclareString(name, 0);
  *JasGlobalStore.GetString(name) = value;
}

// Into a root whose Data/textures/ and Data/land_types/ exist: one-pixel sky and water pictures and a plain
// "grass" land type, loaded.
inline void WriteBareLevelData(const std::string& root) {
  const std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\x40\x80\xC0", 21);
  for (const char* name : {"sky_01.tga", "water_ripple.tga", "water_sparkle.tga"})
    std::ofstream(root + "/Data/textures/" + name, std::ios::binary) << tga;
  std::ofstream(root + "/Data/land_types/grass.jas");
  CLandType::Request("grass");
  CLandType::LoadRequested(nullptr);
  msgbox::ClearRecorded();
}
