#pragma once
// Shared set-up of the terrain tests: a folder of land-type files, textures and sounds made by the test,
// the folder globals pointing into it, an empty land-type list and a fresh random generator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/random.h"
#include "terrain/land_type.h"
#include "tests/platform/audio_wave_builder.h"
#include "tests/platform/texture_fixtures.h"
#include "tests/support/box_texts.h"
#include "tests/support/global_settings.h"

namespace terraintest {

using ::SetGlobalString;

class TerrainDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    CLandType::ClearAll();
    GameRandom::ResetForTests();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(MORVANE_BINARY_DIR) / "test-terrain" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir_);
    for (const char* sub : {"land_types", "textures", "sounds"}) std::filesystem::create_directories(dir_ / sub);
    SetGlobalString("path_land_type", Folder("land_types"));
    SetGlobalString("path_texture", Folder("textures"));
    SetGlobalString("path_sound", Folder("sounds"));
  }
  void TearDown() override {
    CLandType::ClearAll();
    EXPECT_TRUE(CLandType::Requested().empty()) << "a test left names queued";
    msgbox::ClearRecorded();
  }

  // The folder as its global holds it, with a final "/".
  std::string Folder(const std::string& sub) const { return (dir_ / sub).string() + "/"; }

  void WriteLandType(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / "land_types" / (name + ".jas")) << text;
  }
  // A 2 x 2 RGBA texture.
  void WriteTexture(const std::string& name) const {
    const texfix::Bytes bytes = texfix::Tga2(2, 2, 32, texfix::Pattern(2, 2));
    std::ofstream((dir_ / "textures" / name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A quarter second of a 440 Hz tone, mono unless asked otherwise.
  void WriteSound(const std::string& name, int channels = 1) const {
    wavetest::WriteFile((dir_ / "sounds" / name).string(),
                        wavetest::PcmWave(channels, 22050, 16, wavetest::Sine16(channels, 22050, 440, 0.25)));
  }

  // Requests the names in order, then loads them.
  static void LoadLandTypes(std::initializer_list<std::string> names, CAudioSystem* audio = nullptr) {
    for (const std::string& name : names) CLandType::Request(name);
    CLandType::LoadRequested(audio);
  }

  std::filesystem::path dir_;
};

// Little-endian bytes of a terrain section, built field by field.
class SectionBytes {
 public:
  SectionBytes& F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  SectionBytes& I16(std::int16_t v) {
    AppendLe16(bytes_, static_cast<std::uint16_t>(v));
    return *this;
  }
  SectionBytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  SectionBytes& Str(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
    return *this;
  }
  SectionBytes& Raw(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  SectionBytes& Vertex(std::int16_t id, std::int16_t ground, std::int16_t water) { return I16(id).I16(ground).I16(water); }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  SectionBytes& U32(std::uint32_t v) {
    AppendLe32(bytes_, v);
    return *this;
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace terraintest
