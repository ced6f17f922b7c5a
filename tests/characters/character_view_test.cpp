// A character's network view: what the host packs, what a peer makes of it, short and hostile messages,
// and over loopback sockets a host world's characters made, followed and steered in a client's world.
#include <cmath>
#include <vector>

#include "characters/character_view.h"
#include "collision/replication/view_connection.h"
#include "collision/rigid_body.h"
#include "tests/collision/replication_fixtures.h"
#include "tests/collision/session_fixtures.h"
#include "tests/world/world_fixture.h"
#include "world/action_universe.h"

namespace {

using Bytes8 = std::vector<std::uint8_t>;

Bytes8 Of(const std::unique_ptr<CViewMessage>& m) {
  return m == nullptr ? Bytes8{} : Bytes8(m->Bytes().begin(), m->Bytes().end());
}

class CharacterViewTest : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world_->NewLevel("field", 16, 16);
    handler_.AddConnection(7);
    character_ = world_->MakeCharacter(3);
    character_->stats.warnOnCreate = false;
    character_->GetLightSpirits()->SetLight(0);
    character_->SetPosition(0, 0);
  }
  void TearDown() override {
    handler_.SetHost(true);
    handler_.RemoveReplicatedObject(character_);
    WorldTest::TearDown();
  }
  // The host's view of the character on the connection.
  CCharacterView* HostView() {
    if (character_->GetReplicationIndex() < 0) handler_.AddReplicatedObject(character_);
    return dynamic_cast<CCharacterView*>(handler_.GetConnection(0)->GetView(character_->GetReplicationIndex()));
  }

  RecordingHandler handler_;
  CCharacter* character_ = nullptr;
};

TEST_F(CharacterViewTest, TheHostSendsOnlyWhatChanged) {
  // At (0, 0) with light 0 nothing differs from a new view: the create data is the player id alone.
  ASSERT_TRUE(handler_.AddReplicatedObject(character_));
  ASSERT_EQ(handler_.GetConnection(0)->GetBacklog(), 6 + 4);
  CCharacterView* view = HostView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetMakerIndex(), CCharacterView::MakerIndex());
  EXPECT_EQ(view->UpdateInterval(), 0.05f);
  EXPECT_EQ(view->PackUpdate(), nullptr);
  EXPECT_EQ(Of(view->PackCreate()), (Bytes8{3, 0, 0, 0}));

  const struct {
    float x, y, vx, vy, light, maxLight;
    Bytes8 bytes;
  } cases[] = {
      // moved, with a velocity, light unchanged
      {1.5f, -2.25f, 0.5f, -0.01f, 0, 100, {1, 150, 0, 0x1F, 0xFF, 50, 0, 0xFF, 0xFF}},
      // unmoved (within 0.00001) and unchanged: nothing
      {1.500005f, -2.25f, 0, 0, 0, 100, {}},
      // light only: 50 of 100 is byte 127; above the maximum 255; 0 is 0; no maximum above 0 gives 0
      {1.5f, -2.25f, 0, 0, 50, 100, {4, 127}},
      {1.5f, -2.25f, 0, 0, 250, 100, {4, 255}},
      {1.5f, -2.25f, 0, 0, 0, 100, {4, 0}},
      {1.5f, -2.25f, 0, 0, 30, 0, {4, 0}},
      // both, light full; 400.0 keeps the low 16 bits of 40000 hundredths
      {400.0f, 0, 0, 0, 100, 100, {5, 0x40, 0x9C, 0, 0, 0, 0, 0, 0, 255}},
      // at 400 a float cannot tell 0.00001 apart: the place goes again whenever asked
      {400.0f, 0, 0, 0, 100, 100, {1, 0x40, 0x9C, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    character_->SetPosition(c.x, c.y);
    character_->GetBody()->Velocity() = CPlaneVector(c.vx, c.vy);
    character_->GetLightSpirits()->maxLight = c.maxLight;
    character_->GetLightSpirits()->SetLight(c.light);
    EXPECT_EQ(Of(view->PackUpdate()), c.bytes);
  }
  // The host ignores what a peer sends it.
  view->UnpackUpdate(Bytes8{1, 1, 0, 1, 0, 0, 0, 0, 0});
  EXPECT_EQ(view->lastX, 400.0f);
}

TEST_F(CharacterViewTest, APeerSendsOnlyItsOwnPlayersEmptyUpdate) {
  handler_.SetHost(false);
  CCharacterView own(character_);
  own.playerId = 0;  // the local player id of a handler outside any session
  CViewConnection* connection = handler_.GetConnection(0);
  EXPECT_FALSE(connection->Decode(*Bytes({0, 0, 9})));  // no view there: refused, nothing else
  // Bound to a connection as a decoded view would be.
  CCharacterView* peerView = nullptr;
  std::vector<std::uint8_t> create = {0xFE, 0xFF, 2, 0, static_cast<std::uint8_t>(CCharacterView::MakerIndex()), 0,
                                      0, 0, 0, 0};
  ASSERT_TRUE(connection->Decode(CViewMessage(std::span<const std::uint8_t>(create))));
  peerView = dynamic_cast<CCharacterView*>(connection->GetView(2));
  ASSERT_NE(peerView, nullptr);
  EXPECT_EQ(peerView->GetCharacter(), nullptr);  // no world registered with the session: nothing made
  EXPECT_EQ(Of(peerView->PackUpdate()), Bytes8{});  // and so nothing to send
  world_->GetCamera().DetachAll();
  handler_.AddTarget(world_.get());
  const int before = world_->GetCharacterCount();
  ASSERT_TRUE(connection->Decode(*Bytes({0xFF, 0xFF, 2, 0})));
  ASSERT_TRUE(connection->Decode(CViewMessage(std::span<const std::uint8_t>(create))));
  peerView = dynamic_cast<CCharacterView*>(connection->GetView(2));
  ASSERT_NE(peerView->GetCharacter(), nullptr);
  EXPECT_EQ(world_->GetCharacterCount(), before + 1);
  // Player 0 is the local player here: the camera follows it, and it sends 9 bytes of flag 0.
  EXPECT_EQ(world_->GetCamera().mode, CCameraController::kFollow);
  ASSERT_EQ(world_->GetCamera().GetSize(), 1);
  EXPECT_EQ(world_->GetCamera().GetMember(0), peerView->GetCharacter());
  EXPECT_EQ(Of(peerView->PackUpdate()), Bytes8(9, 0));
  peerView->playerId = 5;
  EXPECT_EQ(peerView->PackUpdate(), nullptr);
  // The host deletes it: the local character goes.
  ASSERT_TRUE(connection->Decode(*Bytes({0xFF, 0xFF, 2, 0})));
  EXPECT_EQ(world_->GetCharacterCount(), before);
  handler_.RemoveTarget(world_.get());
}

TEST_F(CharacterViewTest, APeerAppliesWholeUpdatesAndDropsShortOnes) {
  handler_.SetHost(false);
  CCharacterView view(character_);
  CLightSpiritSet& light = *character_->GetLightSpirits();
  const struct {
    Bytes8 bytes;
    bool applied;
    float x, y, vx, vy, light;
  } cases[] = {
      {{1, 0x4E, 0, 0x38, 0xFF, 0x64, 0, 0x9C, 0xFF}, true, 0.78f, -2.00f, 1.0f, -1.0f, 0},
      {{4, 255}, true, 0.78f, -2.00f, 1.0f, -1.0f, 100},
      {{4, 0}, true, 0.78f, -2.00f, 1.0f, -1.0f, 0},
      {{5, 0x40, 0x9C, 0, 0, 0, 0, 0, 0, 128}, true, -255.36f, 0, 0, 0, 100 * 128 / 255.0f},
      {{2}, true, -255.36f, 0, 0, 0, 100 * 128 / 255.0f},  // bit 1 carries nothing
      // short: nothing at all is applied
      {{}, false, 0, 0, 0, 0, 0},
      {{1, 1, 2, 3, 4, 5, 6, 7}, false, 0, 0, 0, 0, 0},
      {{5, 1, 2, 3, 4, 5, 6, 7, 8}, false, 0, 0, 0, 0, 0},
      {{4}, false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const float x0 = character_->trackedPosition[0], y0 = character_->trackedPosition[1];
    const float vx0 = character_->trackedVelocity[0], light0 = light.light, last0 = view.lastX;
    character_->trackingTimer = 0;
    view.UnpackUpdate(c.bytes);
    if (!c.applied) {
      EXPECT_EQ(character_->trackedPosition[0], x0);
      EXPECT_EQ(character_->trackedPosition[1], y0);
      EXPECT_EQ(character_->trackedVelocity[0], vx0);
      EXPECT_EQ(light.light, light0);
      EXPECT_EQ(view.lastX, last0);
      EXPECT_EQ(character_->trackingTimer, 0);
      continue;
    }
    EXPECT_NEAR(character_->trackedPosition[0], c.x, 1e-4);
    EXPECT_NEAR(character_->trackedPosition[1], c.y, 1e-4);
    EXPECT_NEAR(character_->trackedVelocity[0], c.vx, 1e-4);
    EXPECT_NEAR(character_->trackedVelocity[1], c.vy, 1e-4);
    EXPECT_NEAR(light.light, c.light, 1e-3);
  }
  // The world object itself is not moved by an update.
  EXPECT_EQ(character_->GetX(), 0);
}

TEST_F(CharacterViewTest, ShortCreatesMakeNothing) {
  handler_.SetHost(false);
  handler_.AddTarget(world_.get());
  CViewConnection* connection = handler_.GetConnection(0);
  const int before = world_->GetCharacterCount();
  const std::uint8_t maker = static_cast<std::uint8_t>(CCharacterView::MakerIndex());
  const Bytes8 creates[] = {
      {0xFE, 0xFF, 4, 0, maker, 0, 1, 0, 0},
      {0xFE, 0xFF, 4, 0, maker, 0, 1, 0, 0, 0, 1, 5, 5},
      {0xFE, 0xFF, 4, 0, maker, 0, 1, 0, 0, 0, 4},
  };
  for (const Bytes8& bytes : creates) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    ASSERT_TRUE(connection->Decode(CViewMessage(std::span<const std::uint8_t>(bytes))));
    EXPECT_EQ(world_->GetCharacterCount(), before);
    ASSERT_TRUE(connection->Decode(*Bytes({0xFF, 0xFF, 4, 0})));
  }
  handler_.RemoveTarget(world_.get());
}

// Frames of both games, worlds included (PumpUntil runs the sessions alone), until done() holds.
template <class Done>
bool PlayUntil(CActionUniverse& host, CActionUniverse& client, Done done) {
  bool met = false;
  PumpUntil({&host}, [&] {
    client.Update(0.02f);
    host.GetWorld().Update(0.02f);
    return met = done();
  });
  return met;
}

// Over loopback: a host world with two NPCs and the character it makes for the client's player.
using CharacterLoopbackTest = worldtest::WorldTest;

TEST_F(CharacterLoopbackTest, OverLoopbackAClientMakesTheHostsCharactersFollowsItsOwnAndTracksThem) {
  CActionUniverse host(nullptr);
  CActionWorld& hostWorld = host.GetWorld();
  hostWorld.NewLevel("field", 16, 16);
  CCharacter* npcs[2] = {hostWorld.MakeCharacter(0), hostWorld.MakeCharacter(0)};
  npcs[0]->SetPosition(3, 4);
  npcs[1]->SetPosition(10, 12);
  ASSERT_TRUE(host.HostSession(0, 4, "field"));
  CActionUniverse client(nullptr);
  CActionWorld& clientWorld = client.GetWorld();
  clientWorld.NewLevel("field", 16, 16);
  ASSERT_TRUE(client.Connect(host.GetHostPort()));
  ASSERT_TRUE(PumpUntil({&host, &client}, [&] { return clientWorld.GetCharacterCount() == 3; }));

  // The client's own character is followed; each client character has its host twin's player id.
  CCharacter* own = nullptr;
  for (int i = 0; i < clientWorld.GetCharacterCount(); ++i)
    if (clientWorld.GetCharacter(i)->playerId == client.GetLocalPlayerId()) own = clientWorld.GetCharacter(i);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(client.GetLocalPlayerId(), 0u);
  EXPECT_EQ(clientWorld.GetCamera().mode, CCameraController::kFollow);
  ASSERT_EQ(clientWorld.GetCamera().GetSize(), 1);
  EXPECT_EQ(clientWorld.GetCamera().GetMember(0), own);

  // Positions converge: the host moves its NPCs, the client's copies are steered after them. The copies
  // get the drag and friction a .npc gives by default: the steering's spring has no damping of its own.
  for (int i = 0; i < clientWorld.GetCharacterCount(); ++i) {
    clientWorld.GetCharacter(i)->SetDrag(1);
    clientWorld.GetCharacter(i)->SetFriction(8);
    clientWorld.GetCharacter(i)->SetRollingFriction(8);
  }
  npcs[0]->SetPosition(6, 5);
  npcs[1]->SetPosition(9, 9);
  auto near = [&](float x, float y) {
    for (int i = 0; i < clientWorld.GetCharacterCount(); ++i) {
      const CCharacter* c = clientWorld.GetCharacter(i);
      if (std::hypot(c->GetX() - x, c->GetY() - y) < 0.25f) return true;
    }
    return false;
  };
  EXPECT_TRUE(PlayUntil(host, client, [&] { return near(6, 5) && near(9, 9); }));
  // Hostile messages: creates and deletes sent to the host, short and unknown updates to the client.
  const int hostCount = hostWorld.GetCharacterCount(), clientCount = clientWorld.GetCharacterCount();
  std::vector<std::pair<float, float>> tracked;
  for (int i = 0; i < clientCount; ++i)
    tracked.emplace_back(clientWorld.GetCharacter(i)->trackedPosition[0], clientWorld.GetCharacter(i)->trackedPosition[1]);
  const std::uint8_t maker = static_cast<std::uint8_t>(CCharacterView::MakerIndex());
  {
    std::lock_guard<std::recursive_mutex> guard(host.Lock());
    for (int slot = 0; slot < host.GetConnectionCount(); ++slot)
      if (CViewConnection* c = host.GetConnection(slot)) {
        EXPECT_FALSE(c->Decode(*Bytes({0xFE, 0xFF, 40, 0, maker, 0, 9, 0, 0, 0})));
        EXPECT_FALSE(c->Decode(*Bytes({0xFF, 0xFF, 0, 0})));
        EXPECT_TRUE(c->Decode(*Bytes({0, 0, 1, 0x10, 0x27, 0, 0, 0, 0, 0, 0})));  // the host ignores updates
      }
  }
  {
    std::lock_guard<std::recursive_mutex> guard(client.Lock());
    CViewConnection* c = client.GetConnection(0);
    for (int index = 0; index < 4; ++index) {
      c->Decode(*Bytes({static_cast<std::uint8_t>(index), 0, 1, 0x10}));
      c->Decode(*Bytes({static_cast<std::uint8_t>(index), 0, 5, 1, 2, 3, 4, 5, 6, 7, 8}));
      c->Decode(*Bytes({static_cast<std::uint8_t>(index), 0}));
    }
    EXPECT_FALSE(c->Decode(*Bytes({0xFE, 0xFF, 0, 0, maker, 0, 1, 0, 0, 0})));  // index taken
  }
  EXPECT_EQ(hostWorld.GetCharacterCount(), hostCount);
  EXPECT_EQ(clientWorld.GetCharacterCount(), clientCount);
  for (int i = 0; i < clientCount; ++i) {
    EXPECT_EQ(clientWorld.GetCharacter(i)->trackedPosition[0], tracked[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(clientWorld.GetCharacter(i)->trackedPosition[1], tracked[static_cast<std::size_t>(i)].second);
  }
}

}  // namespace
