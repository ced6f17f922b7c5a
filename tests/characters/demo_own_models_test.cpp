// The demo's characters that are no people and no beasts (the sack, the signpost, the bandits' gun post)
// are drawn with models of their own, made for them, with the animations their states play; each loads
// from the game's own data and shows on the screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "characters/character.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "render/draw_params.h"
#include "render/model/model_desc.h"
#include "tests/characters/demo_character_world.h"
#include "tests/support/box_texts.h"
#include "tests/support/sized_gl_window.h"
#include "world/action_world.h"
#include "world/factions.h"

namespace {

class DemoOwnModels : public SizedGlWindow {
 protected:
  DemoOwnModels() : SizedGlWindow(96, 96) {}
  void SetUp() override {
    SizedGlWindow::SetUp();
    if (HasFatalFailure()) return;
    world_ = demo_.Enter();
    ASSERT_NE(world_, nullptr);
  }
  void TearDown() override {
    demo_.Leave();
    SizedGlWindow::TearDown();
  }

  // The pixels of the window that are not the black it was cleared to, after the body model is drawn
  // alone, unlit in its texture's colours, seen from in front over a span of 3.2 x 3.2 from the ground up.
  int DrawnPixels(CCharacter& ch) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.6, 1.6, -0.1, 3.1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Looking along +y at the front, which faces -y; z up.
    glRotatef(-90, 1, 0, 0);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    CDrawParams plain;
    ch.bodyModel.Draw(plain);
    glFinish();
    int drawn = 0;
    const std::vector<unsigned char> frame = Frame(0, 0, width_, height_);
    for (std::size_t i = 0; i + 3 < frame.size(); i += 4) drawn += frame[i] + frame[i + 1] + frame[i + 2] > 24 ? 1 : 0;
    return drawn;
  }

  DemoCharacterWorld demo_;
  CActionWorld* world_ = nullptr;
};

TEST_F(DemoOwnModels, TheSackTheSignAndTheTurretEachLoadAModelOfTheirOwnThatShows) {
  const std::vector<std::string> standing = {"breathe", "runf", "runb", "runl", "runr"};
  std::vector<std::string> firing = standing;
  firing.push_back("shoot");
  struct Case {
    const char* npc;
    const char* model;
    std::vector<std::string> animations;
    // How much of the 96 x 96 view the body covers at least: the signpost's pole and boards, the sack's
    // bulk, the gun post's footing and head.
    int pixels;
  };
  const Case cases[] = {
      {"sack", "sack_01", standing, 500}, {"sign", "sign_01", standing, 500}, {"turret", "turret_01", firing, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npc);
    CCharacter* ch = world_->MakeCharacter(0);
    ASSERT_TRUE(ch->LoadNpc(c.npc));
    EXPECT_EQ(RecordedBoxTexts(), std::vector<std::string>{});
    ASSERT_TRUE(ch->bodyModel.IsLinked());
    CModelDesc* own = CModelDesc::Find(c.model);
    ASSERT_NE(own, nullptr) << "no model " << c.model << " was loaded";
    EXPECT_EQ(ch->bodyModel.GetDesc(), own);
    for (const std::string& animation : c.animations)
      EXPECT_GE(ch->bodyModel.GetAnimationIndex(animation), 0) << animation;
    const int drawn = DrawnPixels(*ch);
    EXPECT_GE(drawn, c.pixels);
    // Whole in the view: a body that stands 1 to 3 units tall and no wider than the span leaves room round it.
    EXPECT_LT(drawn, width_ * height_ / 2);
    SaveScreenshot(std::string("own_model_") + c.npc);
  }
}

}  // namespace
