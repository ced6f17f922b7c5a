// Piglets tinted by a script and bitten while their damage numbers are shown stay on screen: the demo
// meadow is played through the world's own update and draw under Xvfb for five seconds after the bite,
// and every frame each character still shows its body where it stands, and the frame leaves GL (matrix
// stacks, switches, depth, blending, stencil, viewport, errors) as the frame before it did.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "characters/character.h"
#include "jas/globals.h"
#include "objects/damage_interfaces.h"
#include "tests/characters/character_on_screen.h"
#include "tests/characters/demo_meadow.h"
#include "tests/support/gl_pixels.h"
#include "tests/support/png_writer.h"
#include "world/action_world.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr float kStep = 1.0f / 30;
constexpr int kFramesBeforeBite = 30;
constexpr int kFramesAfterBite = 150;

// What a frame may leave behind that changes how the next one draws.
std::vector<int> FrameState() {
  std::vector<int> s;
  for (GLenum depth : {GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_TEXTURE_STACK_DEPTH,
                       GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH, GL_MATRIX_MODE, GL_DEPTH_FUNC,
                       GL_BLEND_SRC, GL_BLEND_DST, GL_STENCIL_WRITEMASK, GL_ALPHA_TEST_FUNC}) {
    GLint v = 0;
    glGetIntegerv(depth, &v);
    s.push_back(v);
  }
  for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING, GL_COLOR_MATERIAL, GL_TEXTURE_2D, GL_ALPHA_TEST,
                     GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_FOG})
    s.push_back(glIsEnabled(cap));
  GLboolean masks[5] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, masks);
  glGetBooleanv(GL_DEPTH_WRITEMASK, masks + 4);
  s.insert(s.end(), masks, masks + 5);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  s.insert(s.end(), viewport, viewport + 4);
  s.push_back(static_cast<int>(glGetError()));
  return s;
}

// Whether some pixel within three of the character's middle on screen is not the black background; a
// character whose middle is off screen counts as shown.
bool BodyShows(CCharacter& c, const CCameraController& camera) {
  const ScreenPoint screen = CharacterMiddleOnScreen(c, camera, kWidth, kHeight);
  const double sx = screen.x, sy = screen.y;
  if (sx < 3 || sy < 3 || sx > kWidth - 4 || sy > kHeight - 4) return true;
  const std::vector<unsigned char> block = ReadGlFrame(static_cast<int>(sx) - 3, static_cast<int>(sy) - 3, 7, 7);
  for (std::size_t i = 0; i + 3 < block.size(); i += 4)
    if (block[i] + block[i + 1] + block[i + 2] > 24) return true;
  return false;
}

struct BiteCase {
  const char* name;
  bool tinted;
  bool numbersShown;
};

class TintedBitePixelTest : public ::testing::TestWithParam<BiteCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(meadow_.Open(kWidth, kHeight, &error)) << error;
    world_ = meadow_.world.get();
    world_->spawnsShown = false;
    world_->lightIconsShown = false;
    // Without the white outlines a character's pixels on the black ground are its body's alone.
    std::int32_t* outlines = JasGlobalStore.Get<std::int32_t>("gfx_outlines", kJasGlobalInt);
    ASSERT_NE(outlines, nullptr);
    *outlines = 0;
    // The demo's camp: two piglets either side of the fire, looked at from above as the game does.
    for (const std::array<float, 2>& at : {std::array<float, 2>{34.5f, 31.5f}, std::array<float, 2>{29.5f, 31.5f}}) {
      CCharacter* piglet = world_->MakeCharacter(0);
      ASSERT_TRUE(piglet->LoadNpc("piglet"));
      piglet->SetPosition(at[0], at[1]);
      piglet->trackedPosition[0] = at[0];
      piglet->trackedPosition[1] = at[1];
      piglet->SetBaseHeight(world_->GetTerrain().GetGroundHeight(at[0], at[1]));
      piglets_.push_back(piglet);
    }
    CCameraController& camera = world_->GetCamera();
    camera.mode = CCameraController::kFixedBase;
    camera.basePoint = CVector3D(32, 31, world_->GetTerrain().GetGroundHeight(32, 31));
    camera.viewHeight = 16;
  }
  void TearDown() override {
    piglets_.clear();
    meadow_.Close();
  }

  // One frame as the game plays it; then how many characters on screen show no body.
  int Frame() {
    world_->Update(kStep);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    world_->Draw();
    glFinish();
    int missing = 0;
    for (int i = 0; i < world_->GetCharacterCount(); ++i)
      if (!BodyShows(*world_->GetCharacter(i), world_->GetCamera())) ++missing;
    return missing;
  }
  void Save(const std::string& name) const {
    WritePng(std::string(MORVANE_BINARY_DIR) + "/" + name, kWidth, kHeight, ReadGlFrame(0, 0, kWidth, kHeight));
  }

  meadowtest::MeadowWorld meadow_;
  CActionWorld* world_ = nullptr;
  std::vector<CCharacter*> piglets_;
};

TEST_P(TintedBitePixelTest, EveryCharacterStaysOnScreenAfterTheBite) {
  const BiteCase& c = GetParam();
  for (CCharacter* piglet : piglets_) {
    if (c.tinted) {
      piglet->overrideColor = 1;
      piglet->overrideColorValue = CColorRGBA(1, 0.55f, 0.7f, 1);
    }
    piglet->stats.warnOnCreate = false;
    if (!c.numbersShown) piglet->stats.Get("display damage").SetBase(0);
  }
  // The level's own characters (the elder, two boars, the sign, the four bandits and the pusher's two
  // sacks), the player and the two piglets.
  const int count = world_->GetCharacterCount();
  ASSERT_EQ(count, 13);

  for (int frame = 0; frame < kFramesBeforeBite; ++frame) Frame();
  ASSERT_EQ(Frame(), 0) << "every character shows before the bite";
  if (c.tinted && c.numbersShown) Save("tinted_bite_before.png");

  for (CCharacter* piglet : piglets_) EXPECT_GT(static_cast<CDamageTarget*>(piglet)->ApplyDamage(6, kDamagePiercing), 0.0f);
  EXPECT_EQ(world_->GetFloatingTexts().TextCount(), c.numbersShown ? 2 : 0);

  Frame();
  const std::vector<int> settled = FrameState();
  for (int frame = 1; frame <= kFramesAfterBite; ++frame) {
    ASSERT_EQ(Frame(), 0) << "a character shows no body " << frame << " frames after the bite";
    ASSERT_EQ(FrameState(), settled) << "the frame left GL changed " << frame << " frames after the bite";
  }
  EXPECT_EQ(world_->GetCharacterCount(), count);
  if (c.tinted && c.numbersShown) Save("tinted_bite_after.png");
}

INSTANTIATE_TEST_SUITE_P(Cases, TintedBitePixelTest,
                         ::testing::Values(BiteCase{"TintedWithNumbers", true, true},
                                           BiteCase{"PlainWithNumbers", false, true},
                                           BiteCase{"TintedWithoutNumbers", true, false}),
                         [](const ::testing::TestParamInfo<BiteCase>& info) { return std::string(info.param.name); });

}  // namespace
