// A particle kind's sizes and lives at absurd values: each is brought to the nearest value the game can serve
// with one box naming the kind's file, the key and the value, and the live particles stop at a number the
// game can draw every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/particles/particle.h"
#include "tests/render/particle_fixture.h"

namespace {

using ptest::KindText;
using ptest::ParticleTest;

TEST_F(ParticleTest, EachAbsurdSizeOrLifeIsServedWithOneBoxNamingTheFileTheKeyAndTheValue) {
  const std::string f = "particles/k.jas: ";
  const std::string size = ", but a particle measures 0 to 4 units: ";
  const std::string scale = ", but a particle's size factor reaches 0 to 10: ";
  const std::string life = ", but a particle lives at most 600 seconds: ";
  const struct {
    const char* key;
    const char* value;
    float served;
    std::string box;  // empty: served as it stands, without a word
  } cases[] = {
      {"width", "-5", 0, f + "width is -5" + size + "0 is used."},
      {"width", "0", 0, ""},
      {"width", "1e9", 4, f + "width is 1000000000" + size + "4 is used."},
      {"width", "1e38", 4, f + "width is 1e+38" + size + "4 is used."},
      {"width", "1e999", 4, f + "width is inf" + size + "4 is used."},
      {"width", "4", 4, ""},
      {"width", "+nan", 0, f + "width is nan" + size + "0 is used."},
      {"height", "-5", 0, f + "height is -5" + size + "0 is used."},
      {"height", "1e9", 4, f + "height is 1000000000" + size + "4 is used."},
      {"height", "10", 4, f + "height is 10" + size + "4 is used."},
      {"random_scale_factor", "-5", 0, f + "random_scale_factor is -5" + scale + "0 is used."},
      {"random_scale_factor", "0.5", 0.5f, ""},
      {"random_scale_factor", "1e9", 10, f + "random_scale_factor is 1000000000" + scale + "10 is used."},
      {"random_scale_factor", "20", 10, f + "random_scale_factor is 20" + scale + "10 is used."},
      {"random_scale_factor", "+nan", 1, f + "random_scale_factor is nan" + scale + "1 is used."},
      {"min_life", "-5", -5, ""},
      {"min_life", "0", 0, ""},
      {"min_life", "1e9", 600, f + "min_life is 1000000000" + life + "600 is used."},
      {"min_life", "+nan", 1, f + "min_life is nan" + life + "1 is used."},
      {"max_life", "1e38", 600, f + "max_life is 1e+38" + life + "600 is used."},
      {"max_life", "1e999", 600, f + "max_life is inf" + life + "600 is used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    msgbox::ResetOnceKeys();
    CParticleManager manager;
    WriteKind("k", KindText(std::string("*") + c.key + " = " + c.value + ";\n"));
    CParticleRef handle = manager.Spawn("k");
    ASSERT_NE(handle.GetParticle(), nullptr);
    const CParticleDesc& desc = *handle.GetParticle()->GetDesc();
    const std::string key = c.key;
    const float served = key == "width"                 ? desc.width
                         : key == "height"              ? desc.height
                         : key == "random_scale_factor" ? desc.randomScaleFactor
                         : key == "min_life"            ? desc.minLife
                                                        : desc.maxLife;
    EXPECT_EQ(served, c.served);
    // A second particle of the kind says nothing more.
    manager.Spawn("k");
    std::vector<std::string> expected;
    if (!c.box.empty()) expected.push_back(c.box);
    EXPECT_EQ(TakeBoxTexts(), expected);
  }
}

// A particle of a billion units covered the screen white, and drawing it held the clock for seconds a frame.
TEST_F(ParticleTest, AParticleMadeOfAServedKindIsNoLargerThanTheScreenCanShow) {
  WriteKind("huge", KindText("*width = 1e9; *height = 1e9; *random_scale_factor = 1e9;\n"));
  for (int i = 0; i < 50; ++i) {
    CParticleRef handle = manager_.Spawn("huge");
    ASSERT_NE(handle.GetParticle(), nullptr);
    EXPECT_LE(handle.GetParticle()->halfWidth, 4 * 10);
    EXPECT_LE(handle.GetParticle()->halfHeight, 4 * 10);
  }
  EXPECT_EQ(TakeBoxTexts().size(), 3u);
}

// Kinds whose particles never die, spawned on and on, grew the game without end; the particles alive stop at
// the most the game keeps, the first spawn beyond says so once for its kind, and spawns go on once some die.
TEST_F(ParticleTest, TheParticlesAliveStopAtTheMostTheGameKeepsAndGoOnOnceSomeDie) {
  WriteKind("forever", KindText("*min_life = 0; *max_life = 0;\n"));
  WriteKind("brief", KindText("*min_life = 0.5; *max_life = 0.5;\n"));
  for (int i = 0; i < CParticleManager::kMostLiveParticles - 1; ++i) manager_.Spawn("forever");
  EXPECT_NE(manager_.Spawn("brief").GetParticle(), nullptr);
  EXPECT_EQ(manager_.ParticleCount(), CParticleManager::kMostLiveParticles);
  EXPECT_TRUE(TakeBoxTexts().empty());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(manager_.Spawn("forever").GetParticle(), nullptr);
  EXPECT_EQ(manager_.Spawn("brief").GetParticle(), nullptr);
  EXPECT_EQ(manager_.ParticleCount(), CParticleManager::kMostLiveParticles);
  EXPECT_EQ(TakeBoxTexts(),
            (std::vector<std::string>{
                "particles/forever.jas: 4096 particles are alive, the most the game keeps: no more are made until "
                "some die.",
                "particles/brief.jas: 4096 particles are alive, the most the game keeps: no more are made until "
                "some die."}));
  manager_.UpdateParticles(1.0f);
  EXPECT_EQ(manager_.ParticleCount(), CParticleManager::kMostLiveParticles - 1);
  EXPECT_NE(manager_.Spawn("brief").GetParticle(), nullptr);
  EXPECT_TRUE(TakeBoxTexts().empty());
}

}  // namespace
