// The skills and glyphs in the real game's frame loop on the demo level (made by the level maker, with the
// demo data and settings): a right click on the sign by the camp reads it; a circle painted with ink raises
// the player's fire; and with boom, doofus and flare in the player's slots, right clicks drop a bomb whose
// flickering blast disc shows and hurts a boar, spray streaks, and throw a flare whose light brightens the
// ground where it lies.
#include "frame_test_support.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/character.h"
#include "controls/steering_input.h"
#include "collision/rigid_body.h"
#include "jas/globals.h"
#include "platform/mouse.h"
#include "platform/sys/events.h"
#include "render/light_manager.h"
#include "runtime/action_scripts.h"
#include "skills/boom_skill.h"
#include "skills/doofus_skill.h"
#include "skills/flare_skill.h"
#include "world/action_world.h"

namespace frametest {
namespace {

struct CScreenPoint {
  int x = 0, y = 0;
};

class SkillPlayTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (started_) EnterNewGame();
    // The test moves the game's mouse itself. The X pointer of the shared display is another test's to move,
    // and a window of another test opening or closing over this one sends a move to wherever it rests:
    // taken, such a move would land a stray point in the middle of a painted stroke.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  }
  void TearDown() override {
    SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
    GameFixture::TearDown();
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      g_nowMs += 20.0;
      RunFrames(1);
    }
  }
  static CActionWorld* World() { return CActionWorld::Current; }
  static void Place(CCharacter* ch, float x, float y) {
    ch->SetPosition(x, y);
    ch->SetBaseHeight(World()->GetTerrain().GetGroundHeight(x, y));
    ch->trackedPosition[0] = x;
    ch->trackedPosition[1] = y;
    if (CRigidBody* body = ch->GetBody()) body->Velocity() = CPlaneVector();
  }
  // The window pixel whose ground point, as the player's mouse aims at it, lies nearest (x, y), by the camera
  // of the last frame.
  static CScreenPoint ScreenOf(float x, float y) {
    CScreenPoint best;
    float bestDistance = 1e30f;
    const CCharacter* player = World()->FindCharacter("player");
    for (int sy = 0; sy < 600; sy += 2) {
      for (int sx = 0; sx < 800; sx += 2) {
        CVector3D ground;
        if (player != nullptr) GroundUnderPixel(*player, sx, sy, ground);
        const float d = std::hypot(ground.x - x, ground.y - y);
        if (d < bestDistance) {
          bestDistance = d;
          best = {sx, sy};
        }
      }
    }
    return best;
  }
  // A right click on the window pixel: pressed for `frames` frames, then released.
  void RightClick(CScreenPoint at, int frames = 3) {
    Mouse().OnMove(at.x, at.y);
    events_test::PushMouseButton(MouseButton::Right, true, 1);
    Step(frames);
    events_test::PushMouseButton(MouseButton::Right, false, 1);
    Step(2);
  }
  static double Avar(const char* name) { return ActionScripts::ActionVars().GetNumber(name); }
  // Pixels differing by more than 1 in a channel inside the square of half side r around the point
  // (window rows run from the top, read-back rows from the bottom).
  static int DifferencesNear(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, CScreenPoint p,
                             int r) {
    int n = 0;
    for (int y = std::max(0, p.y - r); y < std::min(600, p.y + r); ++y) {
      for (int x = std::max(0, p.x - r); x < std::min(800, p.x + r); ++x) {
        const std::size_t i = (static_cast<std::size_t>(599 - y) * 800 + static_cast<std::size_t>(x)) * 4;
        for (int c = 0; c < 3; ++c) {
          if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 1) {
            ++n;
            break;
          }
        }
      }
    }
    return n;
  }
  static double BrightnessNear(const std::vector<unsigned char>& rgba, CScreenPoint p, int r) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, p.y - r); y < std::min(600, p.y + r); ++y) {
      for (int x = std::max(0, p.x - r); x < std::min(800, p.x + r); ++x) {
        const std::size_t i = (static_cast<std::size_t>(599 - y) * 800 + static_cast<std::size_t>(x)) * 4;
        sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        ++n;
      }
    }
    return n > 0 ? sum / n : 0;
  }
  template <class T>
  static std::vector<T*> Objects() {
    std::vector<T*> found;
    for (int i = 0; i < World()->GetLevelObjectCount(); ++i)
      if (auto* t = dynamic_cast<T*>(World()->GetLevelObject(i))) found.push_back(t);
    return found;
  }
};

TEST_F(SkillPlayTest, TheSignReadsAndACirclePaintedWithInkRaisesFire) {
  Step(5);
  ASSERT_NE(World(), nullptr);
  CCharacter* player = World()->FindCharacter("player");
  CCharacter* sign = World()->FindCharacter("sign");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(sign, nullptr);

  Place(player, sign->GetX() + 2.5f, sign->GetY());
  Step(30);
  const double read = Avar("sign_read");
  RightClick(ScreenOf(sign->GetX(), sign->GetY()));
  EXPECT_EQ(Avar("sign_read"), read + 1);
  EXPECT_TRUE(World()->IsEventOpen());
  World()->EndEvent();
  Step(2);

  // A circle of radius about 3 painted around a point south of the player, with the left button held.
  Place(player, 36.0f, 33.0f);
  Step(30);
  const float cx = 36.0f, cy = 37.0f;
  player->model.grasperModel.paintAmount = 500;  // a full hand of ink
  Mouse().OnMove(ScreenOf(cx + 3, cy).x, ScreenOf(cx + 3, cy).y);
  events_test::PushMouseButton(MouseButton::Left, true, 1);
  Step(10);
  for (int i = 0; i <= 80; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 80.0f;
    const CScreenPoint p = ScreenOf(cx + 3 * std::cos(a), cy + 3 * std::sin(a));
    Mouse().OnMove(p.x, p.y);
    Step(1);
  }
  const std::vector<unsigned char> painted = DrawAndRead();
  const double circles = Avar("spell_circle");
  events_test::PushMouseButton(MouseButton::Left, false, 1);
  // The hand leaves its painting state over a few frames; leaving matches the stroke.
  for (int i = 0; i < 50 && Avar("spell_circle") == circles; ++i) Step(1);
  EXPECT_EQ(Avar("spell_circle"), circles + 1);
  EXPECT_EQ(player->model.spellHandlers.size(), 5u);
  const std::vector<unsigned char> fired = DrawAndRead();
  EXPECT_GT(DifferencesNear(painted, fired, ScreenOf(cx, cy), 40), 20);
}

TEST_F(SkillPlayTest, BoomDoofusAndFlareFromThePlayersSlots) {
  Step(5);
  CCharacter* player = World()->FindCharacter("player");
  CCharacter* boar = World()->FindCharacter("boar");
  ASSERT_TRUE(player != nullptr && boar != nullptr);
  player->SetSkill(1, "boom");
  player->SetSkill(2, "doofus");
  player->SetSkill(3, "flare");
  Place(player, 36.0f, 33.0f);
  boar->controlsActive = 0;
  Place(boar, 40.0f, 33.0f);
  Step(20);

  // Boom: a bomb on the boar; the disc shows while it lasts, flickers from draw to draw, and hurts.
  player->SelectSkill(1);
  const float hurt = boar->damage;
  RightClick(ScreenOf(40.0f, 33.0f), 2);
  ASSERT_EQ(Objects<CBomb>().size(), 1u);
  bool sawDisc = false, sawFlicker = false;
  for (int i = 0; i < 100 && !(sawDisc && sawFlicker); ++i) {
    Step(1);
    const auto blasts = Objects<CBombBlast>();
    if (blasts.empty() || blasts[0]->GetRadius() < 1.0f) continue;
    const CScreenPoint centre = ScreenOf(blasts[0]->GetCX(), blasts[0]->GetCY());
    const auto lit = DrawAndRead();
    const auto again = DrawAndRead();
    World()->GetScene().Unregister(blasts[0]);
    const auto without = DrawAndRead();
    World()->GetScene().AddRenderable(blasts[0]);
    sawDisc = sawDisc || DifferencesNear(lit, without, centre, 30) > 100;
    sawFlicker = sawFlicker || DifferencesNear(lit, again, centre, 30) > 20;
  }
  EXPECT_TRUE(sawDisc);
  EXPECT_TRUE(sawFlicker);
  Step(60);
  EXPECT_GT(boar->damage, hurt);

  // Doofus: streaks while the button is held.
  player->SelectSkill(2);
  const CScreenPoint aim = ScreenOf(40.0f, 36.0f);
  Mouse().OnMove(aim.x, aim.y);
  events_test::PushMouseButton(MouseButton::Right, true, 1);
  std::size_t most = 0;
  bool sawLine = false;
  for (int i = 0; i < 15; ++i) {
    Step(1);
    const auto streaks = Objects<CDoofus>();
    most = std::max(most, streaks.size());
    if (streaks.empty() || sawLine) continue;
    const auto with = DrawAndRead();
    for (CDoofus* d : streaks) World()->GetScene().Unregister(d);
    const auto without = DrawAndRead();
    for (CDoofus* d : streaks) World()->GetScene().AddRenderable(d);
    sawLine = CountDifferences(with, without) > 0;
  }
  events_test::PushMouseButton(MouseButton::Right, false, 1);
  Step(2);
  EXPECT_GT(most, 0u);
  EXPECT_TRUE(sawLine);

  // Flare: thrown 4 units east; where it lies, its lamp brightens the ground.
  player->SelectSkill(3);
  Place(player, 36.0f, 33.0f);
  Step(5);
  RightClick(ScreenOf(36.0f, 29.0f), 2);
  ASSERT_EQ(Objects<CFlare>().size(), 1u);
  CFlare* flare = Objects<CFlare>()[0];
  Step(100);
  EXPECT_EQ(flare->height, 0.0f);
  const CScreenPoint spot = ScreenOf(flare->GetX(), flare->GetY());
  const auto lit = DrawAndRead();
  CLightManager& lights = World()->GetScene().GetLightManager();
  lights.RemoveLight(&flare->light.lamp);
  const auto dark = DrawAndRead();
  lights.AddLight(&flare->light.lamp);
  EXPECT_GT(BrightnessNear(lit, spot, 25), BrightnessNear(dark, spot, 25) + 5);
}

}  // namespace
}  // namespace frametest
