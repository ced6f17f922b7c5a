// Drawing a character under Xvfb: how bright its body model comes out for the light it holds, the glow
// pass, the colour override, dying, and the model matrix of a turned and a rolling character.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "characters/character.h"
#include "render/draw_params.h"
#include "tests/characters/character_fixture.h"
#include "tests/render/model_test_support.h"
#include "tests/support/sized_gl_window.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A 64 x 64 window looking down -z over -2..2 on both axes; lighting on with no lights, so that only the
// materials' emission (and the light model's ambient, when a test sets it) shows.
class CharacterDrawTest : public SizedGlWindow {
 protected:
  CharacterDrawTest() : SizedGlWindow(64, 64) {}
  void SetUp() override {
    SizedGlWindow::SetUp();
    if (HasFatalFailure()) return;
    chartest::SetDemoCharacterSettings();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetAmbient(0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
  }
  static void SetAmbient(float v) {
    const float c[4] = {v, v, v, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
  }

  // A cube of half size 0.5 glowing grey (emission 0.4), or lit by the ambient only when `ambientOnly`.
  static damtest::Model Cube(bool ambientOnly = false, float shiftX = 0) {
    damtest::Model m = damtest::Cube(0.5f);
    damtest::Material& mat = m.materials[0];
    for (float* c : {mat.ambient, mat.diffuse, mat.reflection, mat.emission}) c[0] = c[1] = c[2] = 0;
    if (ambientOnly)
      mat.ambient[0] = mat.ambient[1] = mat.ambient[2] = 1;
    else
      mat.emission[0] = mat.emission[1] = mat.emission[2] = 0.4f;
    for (damtest::Vertex& v : m.frames[0].vertices) v.px += shiftX;
    return m;
  }
  // A character with the model as its body, holding `light` of a maximum of 100. Each model is read
  // once: reading a description again would change what earlier characters are linked to.
  std::unique_ptr<CCharacter> Make(float light, const damtest::Model& model) {
    const std::string bytes = damtest::Write(model);
    std::unique_ptr<CModelDesc>& desc = descs_[bytes];
    if (!desc) {
      desc = std::make_unique<CModelDesc>();
      EXPECT_TRUE(modeltest::ReadBytes(*desc, bytes));
    }
    auto ch = std::make_unique<CCharacter>(0);
    desc->Link(&ch->bodyModel);
    ch->lightSpirits.SetMaxLight(100);
    ch->lightSpirits.SetLight(light);
    ch->SetPosition(0, 0);
    ch->SetBaseHeight(0);
    return ch;
  }
  static void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

  // The fragments that passed while `draw` ran.
  static GLuint Samples(const std::function<void()>& draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
  }
  // How many times the character's body was drawn: its samples over those of one bare draw.
  double Draws(CCharacter& ch, bool additive) {
    CDrawParams plain;
    Clear();
    const GLuint once = Samples([&] { ch.bodyModel.Draw(plain); });
    Clear();
    CDrawParams pass;
    pass.additive = additive;
    const GLuint drawn = Samples([&] { ch.Draw(pass); });
    return once == 0 ? -1 : static_cast<double>(drawn) / once;
  }
  int CentreGrey(CCharacter& ch) {
    Clear();
    CDrawParams pass;
    ch.Draw(pass);
    return Pixel(32, 32)[1];
  }

  std::map<std::string, std::unique_ptr<CModelDesc>> descs_;
};

TEST_F(CharacterDrawTest, HalfTheMaximumDrawsOnceAndAboveItOpaquePassesGlow) {
  struct Case {
    float light;
    bool additive;
    double draws;
  };
  const Case cases[] = {{50, false, 1}, {50, true, 1}, {75, false, 2}, {75, true, 1}, {20, false, 1}};
  for (const Case& c : cases) {
    auto ch = Make(c.light, Cube());
    EXPECT_DOUBLE_EQ(Draws(*ch, c.additive), c.draws) << c.light << (c.additive ? " additive" : " opaque");
  }
  // The glow makes the over-lit character brighter than one at exactly half its maximum, which shows its
  // colours as they are; below half they dim in proportion.
  auto half = Make(50, Cube());
  auto over = Make(75, Cube());
  auto under = Make(25, Cube());
  const int halfGrey = CentreGrey(*half);
  EXPECT_NEAR(halfGrey, 102, 1);
  EXPECT_GT(CentreGrey(*over), halfGrey + 40);
  EXPECT_NEAR(CentreGrey(*under), 51, 1);
  // The glow pass leaves diffuse colour material and a black current colour.
  GLint slot = 0;
  CDrawParams pass;
  over->Draw(pass);
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &slot);
  EXPECT_EQ(slot, GL_DIFFUSE);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0] + colour[1] + colour[2], 0);
  EXPECT_EQ(colour[3], 1);
}

TEST_F(CharacterDrawTest, ARedOverrideShowsRedAndDarkensWhenUnderLit) {
  SetAmbient(1);
  struct Case {
    float light;
    bool additive;
    int red;
  };
  // Under-lit, the override colours dim by L / C; an additive pass also scales its alpha by L / C.
  const Case cases[] = {{50, false, 255}, {25, false, 128}, {10, false, 51},
                        {60, true, 255},  {25, true, 64},   {10, true, 10}};
  for (const Case& c : cases) {
    auto ch = Make(c.light, Cube(true));
    ch->overrideColor = 1;
    ch->overrideColorValue = CColorRGBA(1, 0, 0, 1);
    Clear();
    CDrawParams pass;
    pass.additive = c.additive;
    ch->Draw(pass);
    const auto p = Pixel(32, 32);
    EXPECT_NEAR(p[0], c.red, 1) << c.light << (c.additive ? " additive" : " opaque");
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
  }
}

TEST_F(CharacterDrawTest, ADyingCharacterWithTimerZeroShowsHalfItsLight) {
  auto dying = Make(40, Cube());
  dying->deathState = 1;
  dying->dyingTimer = 0;
  auto halfLit = Make(20, Cube());
  EXPECT_EQ(CentreGrey(*dying), CentreGrey(*halfLit));
  dying->dyingTimer = 1;
  auto fullLit = Make(40, Cube());
  EXPECT_EQ(CentreGrey(*dying), CentreGrey(*fullLit));
}

TEST_F(CharacterDrawTest, AHeadingOfAQuarterTurnWithTheDefaultModelTurnIsATurnOf270Degrees) {
  auto ch = Make(50, Cube(false, 1.0f));
  ch->SetPosition(0.25f, -0.5f);
  ch->Rotate(kPi / 2);
  float m[16];
  ch->CalcMatrix(m);
  const float c = std::cos(270 * kPi / 180), s = std::sin(270 * kPi / 180);
  const float want[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0.25f, -0.5f, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], want[i], 1e-5f) << i;

  Clear();
  ch->CRenderable::MarkMoved();
  static_cast<CWorldObject&>(*ch).Draw();
  const std::vector<unsigned char> drawn = Frame(0, 0, 64, 64);
  Clear();
  glPushMatrix();
  glTranslatef(0.25f, -0.5f, 0);
  glRotatef(270, 0, 0, 1);
  CDrawParams pass;
  ch->bodyModel.Draw(pass);
  glPopMatrix();
  EXPECT_EQ(drawn, Frame(0, 0, 64, 64));
  SaveScreenshot("character_heading");
}

TEST_F(CharacterDrawTest, ARollerWithAnAllZeroOrientationStandsUpright) {
  auto roller = Make(50, Cube(false, 1.0f));
  roller->roll = 1;
  roller->rollOrientation = CQuaternion{0, 0, 0, 0};
  roller->Rotate(1.0f);  // a roller's heading does not turn it
  auto upright = Make(50, Cube(false, 1.0f));
  float a[16], b[16];
  roller->CalcMatrix(a);
  upright->CalcMatrix(b);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
  Clear();
  static_cast<CWorldObject&>(*roller).Draw();
  const std::vector<unsigned char> rolled = Frame(0, 0, 64, 64);
  Clear();
  static_cast<CWorldObject&>(*upright).Draw();
  EXPECT_EQ(rolled, Frame(0, 0, 64, 64));
  // A half turn about the vertical axis does turn it.
  roller->rollOrientation = CQuaternion{0, 0, 0, 2};
  roller->CalcMatrix(a);
  EXPECT_NEAR(a[0], 1, 1e-5f);  // 180 (quaternion) + 180 (model_rot)
  EXPECT_NEAR(a[5], 1, 1e-5f);
}

}  // namespace
