// The demo meadow's bandits in the world's frame, drawn under Xvfb and read back: the player stands still
// (its hand not striking back) at a spawn point for twenty seconds while the raider keeps its band and fires, the roller charges as a
// ball whose goo marks the ground along its path and nowhere else, the pusher shoves a sack toward the
// player, and the turret turns to the player and plays its "shoot".
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "collision/rigid_body.h"
#include "controls/pinball_control.h"
#include "controls/pusher_control.h"
#include "controls/range_faction_control.h"
#include "controls/shoot_control.h"
#include "effects/push_circle.h"
#include "jas/globals.h"
#include "platform/display_list.h"
#include "platform/mouse.h"
#include "render/draw_params.h"
#include "render/model/model_desc.h"
#include "render/random.h"
#include "render/vector2d.h"
#include "runtime/action_scripts.h"
#include "terrain/terrain_maps.h"
#include "tests/characters/demo_meadow.h"
#include "tests/controls/demo_meadow_play.h"
#include "tests/support/test_window.h"
#include "world/action_universe.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/factions.h"
#include "world/resource_catalogue.h"

namespace {

namespace fs = std::filesystem;

float Wrapped(float a) {
  while (a > 3.14159265f) a -= 6.2831853f;
  while (a < -3.14159265f) a += 6.2831853f;
  return a;
}

class DemoRaidTest : public DemoMeadowPlay {
 protected:
  void SetUp() override {
    DemoMeadowPlay::SetUp();
    if (HasFatalFailure()) return;
    world_->GetTerrain().SetTextureDetail(255, 255, 256);
    // The player among the bandits, where they lie in wait; it does not strike back.
    PlacePlayer(16.0f, 16.0f);
    player_->targetSensor.enemyMask = 0;
  }
  CCharacter* Find(const char* name) {
    CCharacter* c = world_->FindCharacter(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  template <class Control>
  static Control* TopOf(CCharacter* c) {
    return c->controls.empty() ? nullptr : dynamic_cast<Control*>(c->controls.back());
  }
};

TEST_F(DemoRaidTest, TheBanditsFightAStillPlayerForTwentySeconds) {
  CCharacter* raider = Find("raider");
  CCharacter* roller = Find("roller");
  CCharacter* pusher = Find("pusher");
  CCharacter* turret = Find("turret");
  ASSERT_TRUE(raider && roller && pusher && turret);
  std::vector<CCharacter*> sacks;
  world_->FindCharacters(sacks, "sack");
  ASSERT_EQ(sacks.size(), 2u);
  // Each lies in wait; the player's coming wakes it within a think.
  for (CCharacter* bandit : {raider, roller, pusher, turret}) ASSERT_EQ(bandit->controls.back()->name, "wait for faction");
  for (int frame = 0; frame < 30; ++frame) world_->Update(0.02f);
  // (The raider may be firing already, a shoot control over its own.)
  ASSERT_GE(raider->controls.size(), 2u);
  ASSERT_NE(dynamic_cast<CRangeFactionControl*>(raider->controls[1]), nullptr);
  ASSERT_NE(TopOf<CPusherControl>(pusher), nullptr);
  ASSERT_NE(TopOf<CShootControl>(turret), nullptr);

  // The ground's one tile, baked.
  CTerrainMaps& terrain = world_->GetTerrain();
  CTexture* tile = meadowtest::BakeWholeGround(terrain);
  ASSERT_NE(tile, nullptr);
  const std::vector<unsigned char> before = meadowtest::TexturePixels(tile);

  const float px = player_->GetX(), py = player_->GetY();
  float sackStart[2];
  float sackNearest[2];
  for (int i = 0; i < 2; ++i) sackNearest[i] = sackStart[i] = std::hypot(sacks[i]->GetX() - px, sacks[i]->GetY() - py);
  std::vector<CVector2D> gooPath;
  std::vector<CVector2D> swirls;
  int ballFrames = 0, bandFrames = 0, lateFrames = 0, circles = 0, outside = 0, longestOutside = 0;
  int facingFrames = 0;
  float shootTimes[2] = {2.0f, -1.0f};
  const int shootTrack = turret->bodyModel.GetAnimationIndex("shoot");
  ASSERT_GE(shootTrack, 0);
  for (int frame = 0; frame < 1000; ++frame) {
    const bool rolling = TopOf<CPinballControl>(roller) != nullptr;
    if (rolling) gooPath.emplace_back(roller->GetX(), roller->GetY());
    world_->Update(0.02f);
    if (rolling || TopOf<CPinballControl>(roller) != nullptr) {
      ++ballFrames;
      gooPath.emplace_back(roller->GetX(), roller->GetY());
    }
    if (frame >= 250) {
      ++lateFrames;
      const float toPlayer = CVector2D(player_->GetX() - turret->GetX(), player_->GetY() - turret->GetY()).Angle();
      facingFrames += std::fabs(Wrapped(toPlayer - turret->GetHeading())) < 0.35f ? 1 : 0;
      const float surface = std::hypot(raider->GetX() - player_->GetX(), raider->GetY() - player_->GetY()) -
                            0.5f * (raider->GetShapeSize() + player_->GetShapeSize());
      if (surface > 4.5f && surface < 10.5f) {
        ++bandFrames;
        outside = 0;
      } else {
        longestOutside = std::max(longestOutside, ++outside);
      }
    }
    if (CPusherControl* p = TopOf<CPusherControl>(pusher); p != nullptr && p->circleMade) ++circles;
    // A push circle lives until the next collision pass, where it leaves its ground swirl.
    if (CClassObjectList* list = world_->GetClassObjectList(kPushCircleClassGuid))
      for (int i = 0; i < list->GetObjectCount(); ++i)
        if (auto* circle = dynamic_cast<CPushCircle*>(list->GetObjectAt(i)); circle != nullptr && circle->marksOff == 0)
          swirls.emplace_back(circle->GetX(), circle->GetY());
    for (int i = 0; i < 2; ++i)
      sackNearest[i] = std::min(sackNearest[i], std::hypot(sacks[i]->GetX() - player_->GetX(), sacks[i]->GetY() - player_->GetY()));
    const float t = turret->bodyModel.GetAnimationTime(shootTrack, true);
    shootTimes[0] = std::min(shootTimes[0], t);
    shootTimes[1] = std::max(shootTimes[1], t);
  }
  // A mark made in the last frame after the terrain's own update is baked at its next one.
  terrain.Update(0.0f);
  EXPECT_EQ(terrain.PendingMarkCount(), 0u);
  EXPECT_LT(player_->damage, 100.0f);

  // The raider: after five seconds, in its band of 6 to 9 (give or take its stopping) most of the time,
  // and back in it within three seconds whenever a charge, a shove or its own turning about in the crowd of
  // bandits has taken it out; its action has run.
  EXPECT_GT(bandFrames, lateFrames * 7 / 10) << bandFrames << " of " << lateFrames;
  EXPECT_LT(longestOutside, 150);
  EXPECT_GE(ActionScripts::ActionVars().GetNumber("raider_attacks"), 1.0);

  // The turret: facing the player (most of the time: blows and blasts kick and spin the player and the
  // turret, and it turns back at its own rate), its "shoot" track driven through its cycle.
  EXPECT_GT(facingFrames, lateFrames * 8 / 10) << facingFrames << " of " << lateFrames;
  EXPECT_GT(turret->bodyModel.GetAnimationState().tracks[static_cast<std::size_t>(shootTrack)].weight, 0.0f);
  EXPECT_LT(shootTimes[0], 0.2f);
  EXPECT_GT(shootTimes[1], 0.8f);

  // The pusher: it placed its circle, and a sack has come at least a unit nearer the player.
  EXPECT_GT(circles, 0);
  EXPECT_TRUE(sackNearest[0] < sackStart[0] - 1.0f || sackNearest[1] < sackStart[1] - 1.0f)
      << sackNearest[0] << " of " << sackStart[0] << ", " << sackNearest[1] << " of " << sackStart[1];

  // The roller charged, and its goo changed the ground along its path and nowhere else but under the
  // pusher's ground swirls.
  ASSERT_GT(ballFrames, 0);
  const std::vector<unsigned char> after = meadowtest::TexturePixels(tile);
  const int size = tile->GetWidth();
  int nearChanged = 0, farChanged = 0;
  for (int ty = 0; ty < size; ++ty)
    for (int tx = 0; tx < size; ++tx) {
      const std::size_t i = static_cast<std::size_t>((ty * size + tx) * 4);
      if (before[i] == after[i] && before[i + 1] == after[i + 1] && before[i + 2] == after[i + 2]) continue;
      const float wx = (static_cast<float>(tx) + 0.5f) * 64.0f / static_cast<float>(size);
      const float wy = (static_cast<float>(ty) + 0.5f) * 64.0f / static_cast<float>(size);
      float nearest = 1e9f;
      for (const CVector2D& p : gooPath)
        nearest = std::min(nearest, std::min(std::hypot(wx - p.x, wy - p.y), std::hypot(wx - p.x, (64.0f - wy) - p.y)));
      float swirl = 1e9f;
      for (const CVector2D& p : swirls)
        swirl = std::min(swirl, std::min(std::hypot(wx - p.x, wy - p.y), std::hypot(wx - p.x, (64.0f - wy) - p.y)));
      if (swirl < 2.0f && nearest >= 2.0f) continue;
      (nearest < 2.0f ? nearChanged : farChanged) += 1;
    }
  EXPECT_GT(nearChanged, 20);
  EXPECT_EQ(farChanged, 0);
}

}  // namespace
