// Texture decals: their extent on the ground, and decal_texture_make with its arguments, defaults, colours
// and reports.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/texture_decal.h"
#include "platform/texture.h"
#include "tests/runtime/runtime_test_support.h"
#include "tests/world/world_fixture.h"

namespace {

using worldtest::WorldTest;

// Checks texture decals at two levels: the bounding box a rotated rectangle reports, and the marks
// that script calls to decal_texture_make leave pending in the terrain. The script tests share a
// fixture that prepares a level, two texture files and the current world before a call runs. Each
// resulting mark is read back from the terrain and compared with the arguments. The terrain is not
// updated here, so the marks stay pending and can be inspected.
TEST(TextureDecal, TheExtentBoundsTheRotatedRectangle) {
  struct Case {
    float degrees;
    float min[2], max[2];
  };
  // A 2 by 1 rectangle centred on (10, 20) has half sides 1 and 0.5, so it spans 9 to 11 by 19.5
  // to 20.5. A quarter turn swaps the half sides, and a half turn restores the first box.
  const Case cases[] = {{0, {9, 19.5f}, {11, 20.5f}}, {90, {9.5f, 19}, {10.5f, 21}}, {180, {9, 19.5f}, {11, 20.5f}}};
  for (const Case& c : cases) {
    CTextureDecal decal;
    decal.x = 10;
    decal.y = 20;
    decal.width = 2;
    decal.height = 1;
    decal.angle = c.degrees * 0.017453292f;
    float min[2], max[2];
    decal.GetExtent(min, max);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(min[i], c.min[i], 1e-5f) << c.degrees << " " << i;
      EXPECT_NEAR(max[i], c.max[i], 1e-5f) << c.degrees << " " << i;
    }
  }
  // At 45 degrees the corners reach out to half the diagonal.
  CTextureDecal turned;
  // The position keeps its default, and the expected bounds are centred on zero. Half sides of 1
  // put each corner sqrt(2), about 1.414, from the centre.
  turned.width = turned.height = 2;
  turned.angle = 45 * 0.017453292f;
  float min[2], max[2];
  turned.GetExtent(min, max);
  EXPECT_NEAR(max[0], std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(min[1], -std::sqrt(2.0f), 1e-5f);
}

class DecalTextureMakeTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeLevel("marks");
    WriteTexture("decals/goo.tga");
    WriteTexture("decals/shine.tga");
    CActionWorld::Current = world_.get();
    msgbox::ClearRecorded();
  }
  void TearDown() override {
    for (const char* name : {"decals/goo.tga", "decals/shine.tga"})
      ReleaseTexture((std::string("Data/textures/") + name).c_str());
    WorldTest::TearDown();
  }
  CTerrainMaps& Terrain() { return world_->GetTerrain(); }
  const CTextureDecal* Mark(std::size_t i) { return dynamic_cast<const CTextureDecal*>(Terrain().GetPendingMark(i)); }
  // The one decal the call left pending (taken out of the terrain), or null.
  const CTextureDecal* Run(const std::string& call) {
    // Earlier marks are dropped first, so the count must be exactly 1 and index 0 is this call's
    // mark. Read a result before calling this again.
    Terrain().ClearPendingMarks();
    // A successful call evaluates to 1. The checks are non-fatal because the ASSERT forms need a
    // function returning void.
    EXPECT_EQ(runtime_test::EvalNumber(call), 1.0) << call;
    EXPECT_EQ(Terrain().PendingMarkCount(), 1u) << call;
    return Mark(0);
  }
};

TEST_F(DecalTextureMakeTest, FiveArgumentsPlaceAnUntintedUnrotatedBlendedDecalWithoutAnAlphaPass) {
  const CTextureDecal* d = Run("decal_texture_make(\"decals/goo.tga\", 3, 4, 2, 1)");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->texture, GetTexture("Data/textures/decals/goo.tga"));
  // Two failed lookups would compare equal above, so the texture must also be non-null.
  EXPECT_NE(d->texture, nullptr);
  EXPECT_EQ(d->alphaTexture, nullptr);
  EXPECT_EQ(d->x, 3.0f);
  EXPECT_EQ(d->y, 4.0f);
  EXPECT_EQ(d->width, 2.0f);
  EXPECT_EQ(d->height, 1.0f);
  EXPECT_EQ(d->angle, 0.0f);
  EXPECT_EQ(d->colour, (CColorRGBA{1, 1, 1, 1}));
  EXPECT_FALSE(d->additive);
  EXPECT_EQ(d->alphaAmount, 0.0f);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(DecalTextureMakeTest, EveryOptionalArgumentIsTaken) {
  // The angle is given in degrees but stored in radians, 255 fills only the low byte, which is
  // red, and the 2 after it selects additive drawing.
  const CTextureDecal* d = Run("decal_texture_make(\"decals/goo.tga\", 3, 4, 2, 1, 90, 255, 2, -0.5, \"decals/shine.tga\")");
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->angle, 90 * 0.017453289f);
  EXPECT_EQ(d->colour, (CColorRGBA{1, 0, 0, 1}));
  EXPECT_TRUE(d->additive);
  EXPECT_EQ(d->alphaAmount, -0.5f);
  EXPECT_EQ(d->alphaTexture, GetTexture("Data/textures/decals/shine.tga"));
  EXPECT_NE(d->alphaTexture, d->texture);
}

TEST_F(DecalTextureMakeTest, PackedColoursReadRedGreenBlueFromTheLowBytesAndNeverTheAlpha) {
  struct Case {
    const char* number;
    CColorRGBA colour;
  };
  const float third = 85 / 255.0f;
  // 16711680 is 0xFF0000: the low two bytes, red and green, are 0 and the third, blue, is 255,
  // giving (0, 0, 1). 5592405 is 0x555555, so each channel is 85 / 255.
  const Case cases[] = {
      {"16711680", {0, 0, 1, 1}},
      {"65280", {0, 1, 0, 1}},
      {"4278190335", {1, 0, 0, 1}},  // 0xFF0000FF: the top byte is not the alpha
      {"5592405", {third, third, third, 1}},
      {"255.9", {1, 0, 0, 1}},  // truncated
      {"0", {0, 0, 0, 1}},
      {"-1", {1, 1, 1, 1}},  // all 32 bits set
      {"add(4294967296, 255)", {1, 0, 0, 1}},  // the low 32 bits only
      {"1e300", {1, 1, 1, 1}},  // saturates to the largest 64-bit number, whose low bits are all set
  };
  for (const Case& c : cases) {
    const CTextureDecal* d = Run(std::string("decal_texture_make(\"decals/goo.tga\", 1, 1, 1, 1, 0, ") + c.number + ")");
    ASSERT_NE(d, nullptr) << c.number;
    EXPECT_NEAR(d->colour.r, c.colour.r, 1e-6f) << c.number;
    EXPECT_NEAR(d->colour.g, c.colour.g, 1e-6f) << c.number;
    EXPECT_NEAR(d->colour.b, c.colour.b, 1e-6f) << c.number;
    EXPECT_EQ(d->colour.a, 1.0f) << c.number;
  }
}

TEST_F(DecalTextureMakeTest, TexturesThatDoNotLoadOrLeaveTheFolderAreNone) {
  for (const char* name : {"decals/missing.tga", "../outside.tga", "/etc/passwd", ""}) {
    msgbox::ClearRecorded();
    // One name serves as both colour and alpha texture, so both lookups are tried. A missing
    // texture does not fail the call: Run still expects 1 and one pending mark.
    const CTextureDecal* d =
        Run(std::string("decal_texture_make(\"") + name + "\", 1, 1, 1, 1, 0, 255, 0, 0.5, \"" + name + "\")");
    ASSERT_NE(d, nullptr) << name;
    EXPECT_EQ(d->texture, nullptr) << name;
    EXPECT_EQ(d->alphaTexture, nullptr) << name;
  }
}

TEST_F(DecalTextureMakeTest, DecalsWaitInTheOrderTheyWereMade) {
  Terrain().ClearPendingMarks();
  runtime_test::RunScript(
      "decal_texture_make(\"decals/goo.tga\", 1, 1, 1, 1); decal_texture_make(\"decals/goo.tga\", 2, 2, 1, 1);"
      "decal_texture_make(\"decals/goo.tga\", 3, 3, 1, 1);");
  ASSERT_EQ(Terrain().PendingMarkCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Mark(i)->x, static_cast<float>(i + 1));
}

TEST_F(DecalTextureMakeTest, BadCallsAndNoWorldReportAndMakeNothing) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"decal_texture_make(\"decals/goo.tga\", 1, 2, 3)", "JAS decal_texture_make: Requires 5 To 10 Args."},
      {"decal_texture_make(1, 1, 2, 3, 4)", "JAS decal_texture_make: Arg 1 Must Be A String."},
      {"decal_texture_make(\"a\", 1, 2, \"3\", 4)", "JAS decal_texture_make: Arg 4 Must Be A Number."},
      {"decal_texture_make(\"a\", 1, 2, 3, 4, 5, 6, 7, 8, 9)", "JAS decal_texture_make: Arg 10 Must Be A String."},
      {"decal_texture_make(\"a\", 1, 2, 3, 4, 5, 6, 7, 8, \"b\", 11)", "JAS decal_texture_make: Requires 5 To 10 Args."},
  };
  Terrain().ClearPendingMarks();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    runtime_test::RunScript(std::string(c.call) + ";");
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{c.message});
  }
  // Cleared only after the argument cases, so those run with a world present. The call below has
  // valid arguments and fails for the world alone.
  CActionWorld::Current = nullptr;
  runtime_test::RunScript("decal_texture_make(\"decals/goo.tga\", 1, 2, 3, 4);");
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"JAS decal_texture_make: No Action World Specified."});
  // The fixture still holds the world, so its terrain can be read though none is current. The list
  // was emptied before the loop, so zero covers every call above.
  EXPECT_EQ(Terrain().PendingMarkCount(), 0u);
}

}  // namespace
