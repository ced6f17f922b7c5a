// Land types: the request queue and the list, description files with their defaults and reports, the
// attribute words, footsteps through the audio layer and the resources a land type names.
#include "terrain/land_type.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio_system.h"
#include "platform/file_handler.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "tests/platform/audio_mix.h"
#include "tests/terrain/terrain_fixture.h"
#include "world/resource_list.h"

namespace {

using terraintest::TerrainDataTest;

class LandTypeTest : public TerrainDataTest {};

std::vector<std::string> TextureFileNames(const std::vector<CTexture*>& textures) {
  std::vector<std::string> names;
  for (const CTexture* t : textures) names.push_back(CFileHandler::GetFileName(CTexture::GetName(t)));
  return names;
}

TEST_F(LandTypeTest, RequestLowerCasesTheNameAndFindMatchesExactly) {
  WriteLandType("grass", "*traction = 0.5;");
  EXPECT_TRUE(CLandType::Request("Grass"));
  EXPECT_EQ(CLandType::Requested(), std::vector<std::string>{"grass"});
  EXPECT_FALSE(CLandType::Request("GRASS"));  // queued, in any letter case
  CLandType::LoadRequested(nullptr);
  EXPECT_TRUE(CLandType::Requested().empty());
  EXPECT_EQ(CLandType::Find("Grass"), nullptr);
  CLandType* grass = CLandType::Find("grass");
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(grass->traction, 0.5f);
  EXPECT_FALSE(CLandType::Request("gRASS"));  // listed, in any letter case
  EXPECT_TRUE(CLandType::Requested().empty());
  EXPECT_EQ(CLandType::Count(), 1);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
}

TEST_F(LandTypeTest, NamesAreListedInTheReverseOfTheirRequests) {
  for (const char* name : {"a", "b", "c"}) WriteLandType(name, "");
  LoadLandTypes({"a", "b", "c"});
  ASSERT_EQ(CLandType::Count(), 3);
  EXPECT_EQ(CLandType::Find("c")->index, 0);
  EXPECT_EQ(CLandType::Find("b")->index, 1);
  EXPECT_EQ(CLandType::Find("a")->index, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CLandType::AtIndex(i)->index, i);
  EXPECT_EQ(CLandType::AtIndex(3), nullptr);
  EXPECT_EQ(CLandType::AtIndex(-1), nullptr);
  EXPECT_EQ(CLandType::AtIndex(0xFFFF), nullptr);
  // ClearAll empties the list and leaves the queue alone.
  EXPECT_TRUE(CLandType::Request("d"));
  CLandType::ClearAll();
  EXPECT_EQ(CLandType::Count(), 0);
  EXPECT_EQ(CLandType::Requested(), std::vector<std::string>{"d"});
  WriteLandType("d", "");
  CLandType::LoadRequested(nullptr);
  EXPECT_EQ(CLandType::Find("d")->index, 0);
}

TEST_F(LandTypeTest, NamesThatAreNotBareFileNamesAreRefused) {
  // The names come from level files and become paths in the land-type folder.
  for (const std::string& name : {std::string(""), std::string(".."), std::string("../grass"), std::string("sub/grass"),
                                  std::string("sub\\grass"), std::string("/etc/grass"), std::string("grass\n"),
                                  std::string("gr\0ass", 6), std::string("C:\\grass")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(CLandType::Request(name));
    EXPECT_FALSE(IsBareFileName(name));
  }
  EXPECT_TRUE(CLandType::Requested().empty());
  // Loading such a name directly reads nothing and reports it as a file that cannot be opened.
  CLandType type;
  EXPECT_FALSE(type.Load("../grass", nullptr));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open " + Folder("land_types") + "../grass.jas."});
  EXPECT_TRUE(IsBareFileName("grass_2.old"));
}

TEST(LandTypeAttributes, WordsGiveTheirBits) {
  const struct {
    const char* text;
    std::int32_t bits;
  } cases[] = {
      {"dirt damp", 20},  {"Dirt", 0},         {"dirt\tdamp", 0},        {"metal metal", 1},
      {"dirt", 4},        {"", 0},             {"plant\nstone\r", 10},   {"  metal  ", 1},
      {"metals", 0},      {"damp\r\nplant", 18}, {"stone metal dirt plant damp", 31},
  };
  for (const auto& c : cases) EXPECT_EQ(CLandType::ParseAttributes(c.text), c.bits) << '"' << c.text << '"';
}

TEST_F(LandTypeTest, AFileSetsEveryFieldItNames) {
  for (const char* t : {"s1.tga", "s2.tga", "sp.tga"}) WriteTexture(t);
  WriteLandType("rich", R"(
*colors = {colorRGB(1, 0, 0), colorRGB(0, 0.5, 1)};
*footprint_color = colorRGB(0, 1, 0);
*footprint_opacity = 0.25;
*textures = {"s1.tga", "s2.tga"};
*spec_textures = {"sp.tga"};
*spec_intensities = {0.5, 0.75};
*particles = {"dust_01", "dust_02"};
*height_offset = 0.01; *min_rad = 1.2; *max_rad = 1.5; *random_rotation = 1; *jitter = 0.2;
*footprints = 1; *footstep_volume = 0.7; *speed = 0.9; *traction = 0.6; *grav_mult = 1.1;
*damage = 2; *hardness = 0.4; *absorbency = 0.3; *dig_mult = 2.5; *temperature = 270; *paintable = 0;
*attributes = "stone damp";
)");
  LoadLandTypes({"rich"});
  const CLandType* t = CLandType::Find("rich");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->colors, (std::vector<CColorRGBA>{{1, 0, 0, 1}, {0, 127 / 255.0f, 1, 1}}));
  EXPECT_EQ(t->footprint_color, CColorRGBA(0, 1, 0, 0.25f));
  EXPECT_EQ(TextureFileNames(t->textures), (std::vector<std::string>{"s1.tga", "s2.tga"}));
  EXPECT_EQ(TextureFileNames(t->spec_textures), std::vector<std::string>{"sp.tga"});
  EXPECT_EQ(t->spec_intensities, (std::vector<float>{0.5f, 0.75f}));
  EXPECT_EQ(t->particles, (std::vector<std::string>{"dust_01", "dust_02"}));
  EXPECT_FLOAT_EQ(t->height_offset, 0.01f);
  EXPECT_EQ(t->min_rad, 1.2f);
  EXPECT_EQ(t->max_rad, 1.5f);
  EXPECT_EQ(t->random_rotation, 1);
  EXPECT_EQ(t->jitter, 0.2f);
  EXPECT_EQ(t->footprints, 1);
  EXPECT_EQ(t->footstep_volume, 0.7f);
  EXPECT_EQ(t->speed, 0.9f);
  EXPECT_EQ(t->traction, 0.6f);
  EXPECT_EQ(t->grav_mult, 1.1f);
  EXPECT_EQ(t->damage, 2.0f);
  EXPECT_EQ(t->hardness, 0.4f);
  EXPECT_EQ(t->absorbency, 0.3f);
  EXPECT_EQ(t->dig_mult, 2.5f);
  EXPECT_EQ(t->temperature, 270.0f);
  EXPECT_EQ(t->paintable, 0);
  EXPECT_EQ(t->attributes, CLandType::kStone | CLandType::kDamp);
  EXPECT_EQ(t->name, "rich");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
}

TEST_F(LandTypeTest, KeysAFileLeavesAloneKeepTheirDefaults) {
  WriteLandType("plain", "// nothing set\n");
  LoadLandTypes({"plain", "missing"});
  // The missing file is reported; its land type is listed all the same, with every default.
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Could Not Open " + Folder("land_types") + "missing.jas."});
  ASSERT_EQ(CLandType::Count(), 2);
  const CLandType* missing = CLandType::Find("missing");
  const CLandType* plain = CLandType::Find("plain");
  ASSERT_NE(missing, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(missing->index, 0);
  // A file that runs sets the footprint colour from its (unset) packed value: black, opacity kept.
  EXPECT_EQ(plain->footprint_color, CColorRGBA(0, 0, 0, 0.5f));
  EXPECT_EQ(missing->footprint_color, CColorRGBA(0.3f, 0.15f, 0.0f, 0.5f));
  for (const CLandType* t : {plain, missing}) {
    EXPECT_TRUE(t->colors.empty() && t->textures.empty() && t->spec_textures.empty() && t->footstep_sounds.empty());
    EXPECT_EQ(t->speed, 1.0f);
    EXPECT_EQ(t->traction, 1.0f);
    EXPECT_EQ(t->jitter, 0.1f);
    EXPECT_EQ(t->temperature, 300.0f);
    EXPECT_EQ(t->paintable, 1);
    EXPECT_EQ(t->attributes, 0);
    EXPECT_EQ(t->footstep_volume, 1.0f);
  }
}

TEST_F(LandTypeTest, ATextureThatDoesNotLoadIsReportedAndTheLastTakesItsPlace) {
  WriteTexture("b.tga");
  WriteTexture("c.tga");
  WriteLandType("patchy", R"(*textures = {"a.tga", "b.tga", "c.tga"};
*spec_textures = {"b.tga", "../textures/c.tga", "c.tga"};)");
  LoadLandTypes({"patchy"});
  const CLandType* t = CLandType::Find("patchy");
  EXPECT_EQ(TextureFileNames(t->textures), (std::vector<std::string>{"c.tga", "b.tga"}));
  // A name that climbs out of the folder is not even tried.
  EXPECT_EQ(TextureFileNames(t->spec_textures), (std::vector<std::string>{"b.tga", "c.tga"}));
  std::vector<std::string> reports;
  for (const RecordedMsgBox& box : msgbox::Recorded())
    if (box.caption == "JAS Parsing Error") reports.push_back(box.text);
  EXPECT_EQ(reports, (std::vector<std::string>{"Couldn't load a.tga texture in patchy.jas.",
                                               "Couldn't load ../textures/c.tga texture in patchy.jas."}));
}

// Ground given no texture is drawn without one, and no box says why: the terminal names the file once, for
// an empty file and one that sets other keys alike. One that names textures says nothing there, even when
// none of them loads (each has its box).
TEST_F(LandTypeTest, ALandTypeThatGivesNoTextureIsToldOnTheTerminal) {
  msgbox::ResetOnceKeys();
  WriteLandType("empty", "");
  WriteLandType("bare", "*traction = 0.5;\n");
  WriteLandType("lost", R"(*textures = {"gone.tga"};)");
  testing::internal::CaptureStderr();
  LoadLandTypes({"empty", "bare", "lost"});
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string given = ": no *textures are given: the ground of this type is drawn without one.\n";
  EXPECT_NE(err.find(Folder("land_types") + "empty.jas" + given), std::string::npos) << err;
  EXPECT_NE(err.find(Folder("land_types") + "bare.jas" + given), std::string::npos) << err;
  EXPECT_EQ(err.find("lost.jas: no *textures"), std::string::npos) << err;
  msgbox::ResetOnceKeys();
}

class LandTypeSoundTest : public LandTypeTest {
 protected:
  void SetUp() override {
    LandTypeTest::SetUp();
    WriteSound("step1.wav");
    WriteSound("step2.wav");
    WriteSound("stereo.wav", 2);
    WriteLandType("loud", R"(*footstep_sounds = {"step1.wav", "nothing.wav", "stereo.wav", "step2.wav"};)");
    WriteLandType("quiet", "");
  }
};

TEST_F(LandTypeSoundTest, FootstepsPlayThroughTheDefaultOutput) {
  // The tests' default output is OpenAL Soft's null device.
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init());
  LoadLandTypes({"loud", "quiet"}, &audio);
  CLandType* loud = CLandType::Find("loud");
  ASSERT_EQ(loud->footstep_sounds.size(), 2u);
  // Mono sounds only: 3-D voices need them. The last name takes the place of each dropped one.
  EXPECT_EQ(CFileHandler::GetFileName(loud->footstep_sounds[0]->GetSoundName()), "step1.wav");
  EXPECT_EQ(CFileHandler::GetFileName(loud->footstep_sounds[1]->GetSoundName()), "step2.wav");
  std::vector<std::string> reports;
  for (const RecordedMsgBox& box : msgbox::Recorded())
    if (box.caption == "JAS Parsing Error") reports.push_back(box.text);
  EXPECT_EQ(reports, (std::vector<std::string>{"Couldn't load nothing.wav sound in loud.jas.",
                                               "Couldn't load stereo.wav sound in loud.jas."}));

  CSoundInstance instance;
  CLandType* quiet = CLandType::Find("quiet");
  EXPECT_FALSE(quiet->PlayFootstep(&instance));
  EXPECT_EQ(instance.GetEmitter(), nullptr);
  // The generator's first number is 41: the second of two sounds.
  ASSERT_TRUE(loud->PlayFootstep(&instance));
  EXPECT_EQ(instance.GetEmitter(), loud->footstep_sounds[1].get());
  EXPECT_TRUE(instance.Play(false));
  EXPECT_TRUE(instance.IsPlaying());
  // Six voices a sound: the seventh walker on the same sound gets none.
  std::vector<CSoundInstance> walkers(6);
  int given = 0;
  for (CSoundInstance& walker : walkers) given += loud->footstep_sounds[1]->AddInstance(&walker) ? 1 : 0;
  EXPECT_EQ(given, 5);
}

TEST_F(LandTypeSoundTest, AFootstepIsHeardInTheMix) {
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  LoadLandTypes({"loud", "quiet"}, &audio);
  CSoundInstance silent;
  EXPECT_FALSE(CLandType::Find("quiet")->PlayFootstep(&silent));
  EXPECT_LT(audiotest::RenderLevel(audio, 0.1).both(), 1.0);
  CSoundInstance step;
  ASSERT_TRUE(CLandType::Find("loud")->PlayFootstep(&step));
  ASSERT_TRUE(step.Play(false));
  EXPECT_GT(audiotest::RenderLevel(audio, 0.1).both(), 300.0);
}

TEST_F(LandTypeSoundTest, LoadingAgainReplacesTheFootstepEmitters) {
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  CLandType type;
  ASSERT_TRUE(type.Load("loud", &audio));
  CSoundInstance instance;
  ASSERT_TRUE(type.footstep_sounds[0]->AddInstance(&instance));
  msgbox::ClearRecorded();
  ASSERT_TRUE(type.Load("loud", &audio));
  // The first load's emitters are gone: their instance was taken back from them.
  EXPECT_EQ(instance.GetEmitter(), nullptr);
  EXPECT_EQ(type.footstep_sounds.size(), 2u);
}

TEST_F(LandTypeTest, ResourcesAreTheTextureAndSoundFileNames) {
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  for (const char* t : {"a.tga", "b.tga", "shine.tga"}) WriteTexture(t);
  WriteSound("step.wav");
  WriteLandType("used", R"(*textures = {"b.tga", "a.tga", "b.tga"}; *spec_textures = {"shine.tga"};
*footstep_sounds = {"step.wav"};)");
  LoadLandTypes({"used"}, &audio);
  CResourceList list;
  InitResourceKinds(list);
  CLandType::Find("used")->AddResources(list);
  EXPECT_EQ(*list.GetKind("texture"), (std::vector<std::string>{"b.tga", "a.tga"}));
  EXPECT_EQ(*list.GetKind("sound"), std::vector<std::string>{"step.wav"});
  EXPECT_EQ(list.Kinds().size(), 6u);
}

TEST_F(LandTypeTest, TheDemoLandTypesLoadWithoutReports) {
  const std::string data = std::string(MORVANE_SOURCE_DIR) + "/Data/";
  terraintest::SetGlobalString("path_land_type", data + "land_types/");
  terraintest::SetGlobalString("path_texture", data + "textures/");
  terraintest::SetGlobalString("path_sound", data + "sounds/");
  CAudioSystem audio;
  ASSERT_TRUE(audio.Init(nullptr, SoundOutput::Memory));
  for (const auto& entry : std::filesystem::directory_iterator(data + "land_types"))
    EXPECT_TRUE(CLandType::Request(entry.path().stem().string()));
  CLandType::LoadRequested(&audio);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{});
  ASSERT_GE(CLandType::Count(), 1);
  for (int i = 0; i < CLandType::Count(); ++i) {
    const CLandType* t = CLandType::AtIndex(i);
    SCOPED_TRACE(t->name);
    EXPECT_FALSE(t->textures.empty());
    EXPECT_FALSE(t->colors.empty());
    EXPECT_GE(t->footstep_sounds.size(), 2u);
    // Values a walk, a fall and a blast stay sane with: nothing stops a character dead, throws it off at
    // a run, hurts more than bare rock or gives way to a blast like nothing.
    EXPECT_EQ(t->spec_textures.size(), t->spec_intensities.size());
    EXPECT_TRUE(t->speed >= 0.5f && t->speed <= 1.2f) << t->speed;
    EXPECT_TRUE(t->traction >= 0.5f && t->traction <= 1.0f) << t->traction;
    EXPECT_TRUE(t->hardness > 0.0f && t->hardness <= 1.0f) << t->hardness;
    EXPECT_TRUE(t->dig_mult > 0.0f && t->dig_mult <= 2.0f) << t->dig_mult;
    EXPECT_FLOAT_EQ(t->grav_mult, 1.0f);
    EXPECT_TRUE(t->min_rad > 0.0f && t->min_rad <= t->max_rad) << t->min_rad << " " << t->max_rad;
    EXPECT_TRUE(t->footstep_volume > 0.0f && t->footstep_volume <= 1.0f) << t->footstep_volume;
    // The dust a landing throws up is a particle kind the game has.
    for (const std::string& particle : t->particles)
      EXPECT_TRUE(std::filesystem::exists(data + "particles/" + particle + ".jas")) << particle;
    CSoundInstance step;
    ASSERT_TRUE(CLandType::AtIndex(i)->PlayFootstep(&step));
    ASSERT_TRUE(step.Play(false));
    EXPECT_GT(audiotest::RenderLevel(audio, 0.1).both(), 300.0);
  }
}

}  // namespace
