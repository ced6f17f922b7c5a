// The demo meadow's fights, each foe alone with the player: no single blow of a boar or a bandit moves a
// player who stands still more than two units, at the game's test frame time and at sixty frames a
// second; a player who goes at a boar or a bandit with its hand and painted circles wins; and the turret,
// a gun emplacement, stands where it was placed whatever walks into it, strikes it or pushes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "effects/push_circle.h"
#include "platform/keyboard.h"
#include "tests/controls/demo_meadow_play.h"
#include "world/action_world.h"
#include "world/make_level_object.h"

namespace {

// The meadow with only the player and the characters named in `kept` (every one of those names).
void KeepOnly(CActionWorld& world, const CCharacter* player, const std::vector<std::string>& kept) {
  std::vector<CCharacter*> gone;
  for (int i = 0; i < world.GetCharacterCount(); ++i) {
    CCharacter* c = world.GetCharacter(i);
    if (c != nullptr && c != player && std::find(kept.begin(), kept.end(), c->name) == kept.end()) gone.push_back(c);
  }
  for (CCharacter* c : gone) world.DeleteObject(c);
}

// The player neither strikes back nor keeps ink to take the hits: every blow lands, and on its health.
void Defenceless(CCharacter& player) {
  player.targetSensor.enemyMask = 0;
  player.stats.Get("paint refill level").SetBase(0.0);
  player.model.grasperModel.paintAmount = 0.0f;
}

bool Alive(CCharacter* c) { return c != nullptr && c->GetShape() != nullptr && c->deathState == 0; }

struct BlowCase {
  const char* what;
  std::vector<std::string> foes;
  float x, y;  // where the player stands
  float frameTime;
};

class DemoBlowTest : public DemoMeadowPlay, public ::testing::WithParamInterface<BlowCase> {};

// A shove runs from the frame a blow sets the player moving (or, while it moves, speeds it up by more than
// a unit a second at once: another blow) to its coming to rest or the next blow; it presses no key, so the
// way it goes in that time is the blow's work. A player that falls to the foe ends the case.
TEST_P(DemoBlowTest, NoBlowMovesTheStillPlayerMoreThanTwoUnits) {
  const BlowCase& c = GetParam();
  KeepOnly(*world_, player_, c.foes);
  PlacePlayer(c.x, c.y);
  Defenceless(*player_);
  bool moving = false;
  float from[2] = {0, 0};
  float lastSpeed = 0, longest = 0;
  int shoves = 0;
  const auto endShove = [&](float now) {
    ++shoves;
    const float moved = std::hypot(player_->GetX() - from[0], player_->GetY() - from[1]);
    longest = std::max(longest, moved);
    EXPECT_LE(moved, 2.0f) << "a shove from " << from[0] << ", " << from[1] << " ended " << now << " s in";
  };
  const long frames = static_cast<long>(20.0f / c.frameTime);
  for (long frame = 0; frame < frames; ++frame) {
    world_->Update(c.frameTime);
    const CRigidBody* body = player_->GetBody();
    if (!Alive(player_) || body == nullptr) break;
    const float speed = std::hypot(body->Velocity().x, body->Velocity().y);
    const float now = static_cast<float>(frame) * c.frameTime;
    if (moving && (speed < 0.05f || speed > lastSpeed + 1.0f)) {
      endShove(now);
      moving = false;
    }
    if (!moving && speed > 0.3f) {
      moving = true;
      from[0] = player_->GetX();
      from[1] = player_->GetY();
    }
    lastSpeed = speed;
  }
  // The foe did fight.
  EXPECT_TRUE(shoves > 0 || player_->damage > 0.0f);
  std::printf("%s: %d shoves, the longest %.2f units; %.0f harm\n", c.what, shoves, longest, player_->damage);
}

std::vector<BlowCase> BlowCases() {
  const BlowCase foes[] = {{"the western boar's strikes", {"boar"}, 14.0f, 42.2f, 0},
                           {"the lurking boar's leaps", {"boar"}, 46.0f, 44.5f, 0},
                           {"the roller's charges", {"roller"}, 16.0f, 16.0f, 0},
                           {"the sacks the pusher shoves", {"pusher", "sack"}, 27.0f, 17.0f, 0},
                           {"the raider's shots", {"raider"}, 16.0f, 16.0f, 0},
                           {"the turret's shots", {"turret"}, 14.0f, 17.0f, 0}};
  std::vector<BlowCase> cases;
  for (float frameTime : {0.05f, 1.0f / 60.0f})
    for (BlowCase c : foes) {
      c.frameTime = frameTime;
      cases.push_back(c);
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachFoe, DemoBlowTest, ::testing::ValuesIn(BlowCases()), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name + (info.param.frameTime > 0.03f ? "AtTheTestFrameTime" : "AtSixtyFramesASecond");
});

struct FightCase {
  const char* foe;
  float foeX, foeY;  // which of its name: the one nearest this place
  float x, y;        // where the player starts
};

class DemoFightTest : public DemoMeadowPlay, public ::testing::WithParamInterface<FightCase> {};

// The player walks at the foe (its hand strikes whatever foe comes within its reach) and, every three
// seconds while it has the ink, paints a circle of two units round it, as a player's hand would: the
// stroke's points are laid one spacing apart, the ink they cost is spent, and the glyph's handler runs as
// the hand lets go.
TEST_P(DemoFightTest, APlayerWithItsHandAndPaintedCirclesWins) {
  const FightCase& c = GetParam();
  KeepOnly(*world_, player_, {c.foe});
  std::vector<CCharacter*> named;
  world_->FindCharacters(named, c.foe);
  ASSERT_FALSE(named.empty());
  // A foe that falls is deleted with its death: held by a handle that then reads null.
  const TObjectRef<CCharacter> foe = *std::min_element(named.begin(), named.end(), [&](CCharacter* a, CCharacter* b) {
    return std::hypot(a->GetX() - c.foeX, a->GetY() - c.foeY) < std::hypot(b->GetX() - c.foeX, b->GetY() - c.foeY);
  });
  for (CCharacter* other : named)
    if (other != foe) world_->DeleteObject(other);
  PlacePlayer(c.x, c.y);
  constexpr float kFrameTime = 0.05f;
  CGrasperModel& ink = player_->model.grasperModel;
  // The player comes to the fight with the ink that refills by itself while it walks.
  ink.paintAmount = ink.paintRefillLevel * ink.paintMax;
  float untilCircle = 3.0f;
  int circles = 0;
  long frame = 0;
  for (; frame < 1200 && Alive(player_) && Alive(foe); ++frame) {
    const float dx = foe->GetX() - player_->GetX(), dy = foe->GetY() - player_->GetY();
    Keyboard().Clear();
    if (std::hypot(dx, dy) > 1.8f) {
      Keyboard().now[int{'D'}] = dx > 0.5f ? 1 : 0;
      Keyboard().now[int{'A'}] = dx < -0.5f ? 1 : 0;
      Keyboard().now[int{'S'}] = dy > 0.5f ? 1 : 0;
      Keyboard().now[int{'W'}] = dy < -0.5f ? 1 : 0;
    }
    untilCircle -= kFrameTime;
    CGlyphMatcher& stroke = player_->model.stroke;
    const float cost = 26 * player_->model.paintRate;
    if (untilCircle <= 0.0f && ink.paintAmount >= cost) {
      untilCircle = 3.0f;
      stroke.points.clear();
      int laid = 0;
      for (int i = 0; i <= 80; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 76.0f;
        laid += stroke.AddPoint(foe->GetX() + 2.0f * std::cos(a), foe->GetY() + 2.0f * std::sin(a));
        stroke.AddTime(0.01f);
      }
      ink.paintAmount = std::max(0.0f, ink.paintAmount - static_cast<float>(laid) * player_->model.paintRate);
      if (stroke.MatchSpell(world_, player_->model.spellHandlers) > 0.0f) ++circles;
      stroke.points.clear();
    }
    world_->Update(kFrameTime);
  }
  EXPECT_TRUE(Alive(player_)) << "the player fell " << frame * kFrameTime << " s in";
  EXPECT_FALSE(Alive(foe)) << "the " << c.foe << " still stands after " << frame * kFrameTime << " s, "
                           << foe->GetRemainingHealth() << " health left";
  EXPECT_GT(circles, 0);
  std::printf("%s: won in %.1f s with %d circles, %.0f health left\n", c.foe, frame * kFrameTime, circles,
              player_->GetRemainingHealth());
}

INSTANTIATE_TEST_SUITE_P(EachKind, DemoFightTest,
                         ::testing::Values(FightCase{"boar", 14.0f, 40.0f, 20.0f, 42.0f},
                                           FightCase{"raider", 23.0f, 17.0f, 24.0f, 26.0f},
                                           FightCase{"roller", 11.5f, 21.0f, 18.0f, 22.0f},
                                           FightCase{"pusher", 20.0f, 14.0f, 24.0f, 22.0f},
                                           FightCase{"turret", 10.5f, 14.0f, 16.0f, 18.0f}),
                         [](const auto& info) { return std::string(info.param.foe); });

// What shows that a case reached the turret: the player came up against it, or struck it.
enum class Reached { kTouched, kStruck, kPushed };

struct StandCase {
  const char* what;
  std::vector<std::string> others;  // kept besides the player and the turret
  float turretX, turretY;           // where the turret is put (its place in the level: (10.5, 14))
  float x, y;                       // where the player stands
  // Run once before the frames: what the player does or what is done to the turret.
  void (*act)(CActionWorld& world, CCharacter& player, CCharacter& turret);
  float seconds;
  Reached reached;
};

class DemoTurretTest : public DemoMeadowPlay, public ::testing::WithParamInterface<StandCase> {};

// The turret stays where it was put (within a hundredth of a unit), and what the case does did reach it:
// the player came up against it, struck it, or the push went through it.
TEST_P(DemoTurretTest, TheTurretStandsWhereItWasPlaced) {
  const StandCase& c = GetParam();
  std::vector<std::string> kept = c.others;
  kept.push_back("turret");
  KeepOnly(*world_, player_, kept);
  CCharacter* turret = world_->FindCharacter("turret");
  ASSERT_NE(turret, nullptr);
  turret->SetPosition(c.turretX, c.turretY);
  turret->SetBaseHeight(world_->GetTerrain().GetGroundHeight(c.turretX, c.turretY));
  turret->trackedPosition[0] = c.turretX;
  turret->trackedPosition[1] = c.turretY;
  PlacePlayer(c.x, c.y);
  c.act(*world_, *player_, *turret);
  constexpr float kFrameTime = 0.05f;
  float nearest = 100.0f;
  float farthest = 0.0f;
  const long frames = static_cast<long>(c.seconds / kFrameTime);
  for (long frame = 0; frame < frames && Alive(turret); ++frame) {
    world_->Update(kFrameTime);
    if (Alive(player_))
      nearest = std::min(nearest, std::hypot(player_->GetX() - turret->GetX(), player_->GetY() - turret->GetY()));
    farthest = std::max(farthest, std::hypot(turret->GetX() - c.turretX, turret->GetY() - c.turretY));
  }
  ASSERT_TRUE(Alive(turret));
  if (c.reached == Reached::kTouched) {
    EXPECT_LT(nearest, 1.25f) << "the player never came up against the turret";
  }
  if (c.reached == Reached::kStruck) {
    EXPECT_GT(turret->damage, 0.0f) << "the player never struck the turret";
  }
  EXPECT_LT(farthest, 0.01f) << c.what << ": the turret was moved as far as " << farthest
                             << " units; it stands at " << turret->GetX() << ", " << turret->GetY();
  std::printf("%s: the turret moved %.4f units at most; the player came within %.2f of it, %.0f harm to it\n",
              c.what, farthest, nearest, turret->damage);
}

void WalkNorthUnarmed(CActionWorld&, CCharacter& player, CCharacter&) {
  player.targetSensor.enemyMask = 0;
  Keyboard().now[int{'W'}] = 1;
}

void StandAndStrike(CActionWorld&, CCharacter&, CCharacter&) {}

// The pusher's own shove: a push circle of width one on the turret, of the pusher's strength (80), towards
// the open meadow.
void PushLikeThePusher(CActionWorld& world, CCharacter& player, CCharacter& turret) {
  player.targetSensor.enemyMask = 0;
  auto* circle = MakeLevelObject<CPushCircle>(&world, CPushCircleFactory::Instance());
  ASSERT_NE(circle, nullptr);
  circle->SetPosition(turret.GetX(), turret.GetY());
  circle->SetBaseHeight(world.GetTerrain().GetGroundHeight(turret.GetX(), turret.GetY()));
  circle->SetDynamic(true);
  circle->ScaleSize(1.0f / circle->GetShapeSize());
  circle->push[0] = 56.6f;
  circle->push[1] = 56.6f;
  circle->push[2] = 8.0f;
}

// The pusher a little north-east of the turret, near enough to the player to wake.
void LeaveThePusherToIt(CActionWorld& world, CCharacter& player, CCharacter&) {
  player.targetSensor.enemyMask = 0;
  CCharacter* pusher = world.FindCharacter("pusher");
  ASSERT_NE(pusher, nullptr);
  pusher->SetPosition(19.0f, 16.0f);
  pusher->SetBaseHeight(world.GetTerrain().GetGroundHeight(19.0f, 16.0f));
  pusher->trackedPosition[0] = 19.0f;
  pusher->trackedPosition[1] = 16.0f;
}

INSTANTIATE_TEST_SUITE_P(
    EachPush, DemoTurretTest,
    ::testing::Values(
        // From the open south the player walks into the turret in its corner of the hill and keeps walking.
        StandCase{"the player walking into it", {}, 10.5f, 14.0f, 10.5f, 17.5f, WalkNorthUnarmed, 6.0f,
                  Reached::kTouched},
        // The player's hand strikes it, each blow with a push circle of its own, for as long as it takes
        // three blows (five fell it).
        StandCase{"the player's blows", {}, 10.5f, 14.0f, 10.5f, 15.4f, StandAndStrike, 1.5f, Reached::kStruck},
        StandCase{"a push circle", {}, 10.5f, 14.0f, 10.5f, 19.0f, PushLikeThePusher, 2.0f, Reached::kPushed},
        // On open ground on the hill's slope between the pusher, which wakes at the player, and the player:
        // the one body there to shove at the player.
        StandCase{"the pusher", {"pusher"}, 16.0f, 18.0f, 16.0f, 25.0f, LeaveThePusherToIt, 20.0f,
                  Reached::kPushed}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
