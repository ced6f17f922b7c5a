// The light manager: which lights each object gets on which GL light, the ambient fade as GL sees it, and
// membership of lights.
#include "render/light_manager.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/texture.h"
#include "tests/support/sized_gl_window.h"

namespace {

// Needs the window's GL context, because results are read back from GL state and not from the
// manager alone.
class LightManagerTest : public SizedGlWindow {
 protected:
  LightManagerTest() : SizedGlWindow(64, 64) {}

  // Lights whose influence (white-grey diffuse, default attenuation) is the given grey level.
  void AddLights(std::initializer_list<float> greys) {
    for (float g : greys) {
      lights_.push_back(std::make_unique<CLight>());
      lights_.back()->diffuse = {g, g, g, 1};
      // The manager is handed a bare pointer. Each light has its own allocation, so its address
      // holds when the vector grows.
      manager_.AddLight(lights_.back().get());
    }
  }

  // The diffuse red of each enabled GL light, -1 for a disabled one.
  static std::vector<float> GlLightGreys() {
    std::vector<float> greys;
    for (int n = 0; n < 8; ++n) {
      const GLenum light = GL_LIGHT0 + static_cast<GLenum>(n);
      float diffuse[4] = {0, 0, 0, 0};
      glGetLightfv(light, GL_DIFFUSE, diffuse);
      // A disabled light still keeps its last diffuse colour in GL, so the enable bit has to be
      // asked as well. No grey is negative, which keeps -1 distinct.
      greys.push_back(glIsEnabled(light) ? diffuse[0] : -1.0f);
    }
    return greys;
  }

  static float AppliedAmbient() {
    // GL writes four floats for this query, so the array needs all four although red alone is
    // returned. The ambients set here are greys, so red speaks for green and blue.
    float c[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, c);
    return c[0];
  }

  CLightManager manager_;
  // Declared after the manager and so destroyed before it: the lights leave a manager that still
  // exists.
  std::vector<std::unique_ptr<CLight>> lights_;
};

TEST_F(LightManagerTest, TheEightStrongestOfNineLightsGreatestFirst) {
  // Nine lights compete for eight places, and 0.1, the weakest, is the one left out.
  AddLights({0.5f, 0.1f, 0.9f, 0.3f, 0.7f, 0.2f, 0.8f, 0.4f, 0.6f});
  manager_.ApplyLights({0, 0, 0}, 1);
  const std::vector<float> greys = GlLightGreys();
  const float want[8] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f};
  for (int n = 0; n < 8; ++n) EXPECT_FLOAT_EQ(greys[n], want[n]) << "GL_LIGHT" << n;
}

TEST_F(LightManagerTest, FewLightsKeepListOrderAndTheRestAreSwitchedOff) {
  // Without this the -1 entries would prove nothing, since GL starts with its lights disabled.
  for (int n = 0; n < 8; ++n) glEnable(GL_LIGHT0 + static_cast<GLenum>(n));  // left on by an earlier object
  AddLights({0.3f, 0.9f, 0.6f, 0.0f});  // the black one does not reach
  manager_.ApplyLights({0, 0, 0}, 1);
  // Three lights fit without a choice, so 0.3 stays ahead of 0.9; the sorting by strength seen
  // with nine lights does not happen here.
  EXPECT_EQ(GlLightGreys(), (std::vector<float>{0.3f, 0.9f, 0.6f, -1, -1, -1, -1, -1}));

  // A limit of zero must still switch off the three lights that the previous call turned on.
  manager_.SetMaxLights(0);
  manager_.ApplyLights({0, 0, 0}, 1);
  EXPECT_EQ(GlLightGreys(), std::vector<float>(8, -1.0f));
}

TEST_F(LightManagerTest, SingleLightGoesOnLightZeroOnlyWhenItReaches) {
  AddLights({0.3f, 0.9f});
  // Puts lights on GL_LIGHT0 and GL_LIGHT1 first, so that the single light has to replace one and
  // switch off the other.
  manager_.ApplyLights({0, 0, 0}, 1);
  EXPECT_TRUE(manager_.ApplySingleLight(lights_[1].get(), {0, 0, 0}, 1));
  EXPECT_EQ(GlLightGreys(), (std::vector<float>{0.9f, -1, -1, -1, -1, -1, -1, -1}));
  CLight dark;
  dark.diffuse = {0, 0, 0, 1};
  EXPECT_FALSE(manager_.ApplySingleLight(&dark, {0, 0, 0}, 1));
  EXPECT_FALSE(manager_.ApplySingleLight(nullptr, {0, 0, 0}, 1));
  // Both refused calls leave GL_LIGHT0 as the last accepted one set it, so a caller has to go by
  // the return value and not by the GL state.
  EXPECT_EQ(GlLightGreys()[0], 0.9f);
}

TEST_F(LightManagerTest, AmbientFadeAppliesEachStepAndEndsExactly) {
  manager_.SetAmbient({0.2f, 0.2f, 0.2f, 1}, 0);
  EXPECT_FLOAT_EQ(AppliedAmbient(), 0.2f);
  // Four updates of 0.5 cover the 2 seconds, each adding a quarter of the way from 0.2 to 1: 0.2 +
  // 0.8 * 0.25 = 0.4, then 0.6 and 0.8.
  manager_.SetAmbient({1, 1, 1, 1}, 2);
  EXPECT_TRUE(manager_.IsFading());
  EXPECT_FLOAT_EQ(AppliedAmbient(), 0.2f);  // nothing applied until the first update
  std::vector<float> applied;
  for (int i = 0; i < 4; ++i) {
    manager_.Update(0.5f);
    applied.push_back(AppliedAmbient());
  }
  EXPECT_NEAR(applied[0], 0.4f, 1e-6f);
  EXPECT_NEAR(applied[1], 0.6f, 1e-6f);
  EXPECT_NEAR(applied[2], 0.8f, 1e-6f);
  // Compared exactly, unlike the steps before: the fade has to finish on the target itself, not on
  // a sum with rounding in it.
  EXPECT_EQ(applied[3], 1.0f);
  EXPECT_FALSE(manager_.IsFading());
  manager_.Update(0.5f);
  EXPECT_EQ(manager_.GetAmbient().r, 1.0f);
}

TEST_F(LightManagerTest, ANewFadeStartsFromTheColourOfThatMoment) {
  manager_.SetAmbient({0, 0, 0, 1}, 0);
  manager_.SetAmbient({1, 1, 1, 1}, 1);
  manager_.Update(0.5f);
  // Half of the first fade has passed, so the colour is 0.5. Half of the new one brings it to
  // 0.25; a start from the old target of 1 would give 0.5 instead.
  manager_.SetAmbient({0, 0, 0, 1}, 1);
  EXPECT_FLOAT_EQ(manager_.GetAmbient().r, 0.5f);
  manager_.Update(0.5f);
  EXPECT_FLOAT_EQ(AppliedAmbient(), 0.25f);
}

TEST_F(LightManagerTest, DisabledAmbientIsBlackAndHoldsTheFade) {
  manager_.SetAmbient({0.5f, 0.5f, 0.5f, 1}, 0);
  manager_.SetAmbientEnabled(false);
  EXPECT_EQ(AppliedAmbient(), 0.0f);
  manager_.SetAmbient({1, 1, 1, 1}, 1);
  manager_.Update(0.5f);  // a fade does not advance while the ambient is off
  EXPECT_EQ(AppliedAmbient(), 0.0f);
  // Switching on applies the held colour without waiting for an update. Had the fade run on while
  // disabled, this would read 0.75 already.
  manager_.SetAmbientEnabled(true);
  EXPECT_FLOAT_EQ(AppliedAmbient(), 0.5f);
  manager_.Update(0.5f);
  EXPECT_FLOAT_EQ(AppliedAmbient(), 0.75f);
}

TEST_F(LightManagerTest, LightingSwitchesLightingAndColourMaterial) {
  manager_.SetLighting(true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(manager_.IsLightingOn());
  manager_.SetLighting(false);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
}

TEST_F(LightManagerTest, HighlightOfADarkColourMakesNoTexture) {
  AddLights({1});
  lights_[0]->highlight = {0.001f, 0.001f, 0.001f, 1};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The texture count is compared afterwards because a null result alone would not show that
  // nothing had been allocated.
  const int before = CTextureManager::Instance().TextureCount();
  EXPECT_EQ(manager_.RenderHighlight(lights_[0].get(), identity, {0, 0, -1}), nullptr);
  EXPECT_EQ(manager_.RenderHighlight(nullptr, identity, {0, 0, -1}), nullptr);
  EXPECT_EQ(CTextureManager::Instance().TextureCount(), before);
  lights_[0]->highlight = {1, 1, 1, 1};
  CTexture* texture = manager_.RenderHighlight(lights_[0].get(), identity, {0, 0, -1});
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 256);
  // A second request returns the same texture, so asking for the highlight again does not pile up
  // new ones.
  EXPECT_EQ(manager_.RenderHighlight(lights_[0].get(), identity, {0, 0, -1}), texture);
}

TEST(LightMembership, LightsMoveBetweenManagersAndLeaveWhenDeleted) {
  CLightManager first, second;
  auto a = std::make_unique<CLight>();
  CLight b, c;
  first.AddLight(a.get());
  first.AddLight(&b);
  first.AddLight(&c);
  first.AddLight(&b);  // already here: nothing
  EXPECT_EQ(first.LightCount(), 3);
  // A light belongs to one manager at a time, so adding it here takes it out of the first.
  second.AddLight(&b);
  EXPECT_EQ(first.LightCount(), 2);
  EXPECT_EQ(b.GetManager(), &second);
  EXPECT_EQ(first.GetLight(1), &c);  // the last moved into the freed slot
  // Deleting the light removes it from its manager. That frees slot 0, c moves there from slot 1,
  // and its stored index has to follow.
  a.reset();
  EXPECT_EQ(first.LightCount(), 1);
  EXPECT_EQ(first.GetLight(0), &c);
  EXPECT_EQ(c.GetIndex(), 0);
  {
    CLightManager scoped;
    // Takes c away from the first manager, whose count is therefore 0 below. When this manager
    // goes out of scope it must clear c's pointer to it, or c would be left pointing at a
    // destroyed object.
    scoped.AddLight(&c);
  }
  EXPECT_EQ(c.GetManager(), nullptr);
  EXPECT_EQ(first.LightCount(), 0);
}

TEST(LightMembership, UpdateCountsDownEveryLight) {
  CLightManager manager;
  CLight a, b;
  manager.AddLight(&a);
  manager.AddLight(&b);
  b.changeCountdown = 1;
  manager.Update(0.1f);
  // The countdown falls by one per update whatever time is passed in: a goes from its initial 2 to
  // 1.
  EXPECT_EQ(a.changeCountdown, 1);
  EXPECT_EQ(b.changeCountdown, 0);
  manager.Update(0.1f);
  // Stops at 0 and does not go negative on further updates.
  EXPECT_EQ(b.changeCountdown, 0);
}

}  // namespace
