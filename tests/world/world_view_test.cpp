// The world's view: a host sends its level name when it changes, a peer loads the level it names, hostile
// names are ignored, and over loopback sockets a host's world makes a client's world load the same level.
#include "collision/replication/view_connection.h"
#include "tests/collision/replication_fixtures.h"
#include "tests/collision/session_fixtures.h"
#include "tests/world/world_fixture.h"
#include "world/action_universe.h"

namespace {

using worldtest::Snapshot;
using worldtest::WorldTest;

// A Create message for a world view at index 3 carrying the bytes.
CViewMessage CreateMessage(const std::string& payload) {
  std::vector<std::uint8_t> bytes = {0xFE, 0xFF, 3, 0, static_cast<std::uint8_t>(CWorldView::MakerIndex()),
                                     static_cast<std::uint8_t>(CWorldView::MakerIndex() >> 8)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return CViewMessage(std::span<const std::uint8_t>(bytes));
}

class WorldViewTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    handler_.AddConnection(7);
  }
  void TearDown() override {
    handler_.SetHost(true);
    handler_.RemoveReplicatedObject(world_.get());
    WorldTest::TearDown();
  }
  RecordingHandler handler_;
};

TEST_F(WorldViewTest, AHostSendsTheLevelNameOnceAndAgainWhenItChanges) {
  world_->levelName = "forest";
  ASSERT_TRUE(handler_.AddReplicatedObject(world_.get()));
  handler_.Update(0.01f);
  ASSERT_EQ(handler_.sent.size(), 1u);
  const std::vector<std::uint8_t>& create = handler_.sent[0].bytes;
  ASSERT_EQ(create.size(), 6u + 7u);
  EXPECT_EQ(create[0], 0xFE);
  EXPECT_EQ(create[4] | (create[5] << 8), CWorldView::MakerIndex());
  EXPECT_EQ(std::string(create.begin() + 6, create.end()), std::string("forest\0", 7));

  CViewBase* view = handler_.GetConnection(0)->GetView(world_->GetReplicationIndex());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->PackUpdate(), nullptr);  // unchanged
  EXPECT_EQ(view->UpdateInterval(), 0.05f);
  world_->levelName = "cave";
  std::unique_ptr<CViewMessage> update = view->PackUpdate();
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(std::string(update->Bytes().begin(), update->Bytes().end()), std::string("cave\0", 5));
  EXPECT_EQ(view->PackUpdate(), nullptr);
  // A session that is not the host never sends.
  world_->levelName = "lake";
  handler_.SetHost(false);
  EXPECT_EQ(view->PackUpdate(), nullptr);
}

TEST_F(WorldViewTest, APeerLoadsTheNamedLevelAndIgnoresHostileNames) {
  MakeLevel("forest");
  ASSERT_TRUE(world_->SaveLevel(""));
  Write("x.lvl", Read("Data/levels/forest.lvl"));
  Write("Data/x.lvl", Read("Data/levels/forest.lvl"));
  handler_.SetHost(false);
  CViewConnection* connection = handler_.GetConnection(0);

  // No world among the session's targets: the view keeps the name to itself.
  CActionWorld peer(nullptr);
  peer.NewLevel("before", 4, 4);
  ASSERT_TRUE(connection->Decode(CreateMessage(std::string("forest\0", 7))));
  auto* view = dynamic_cast<CWorldView*>(connection->GetView(3));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWorld(), nullptr);
  EXPECT_EQ(peer.levelName, "before");
  ASSERT_TRUE(connection->Decode(*Bytes({0xFF, 0xFF, 3, 0})));  // the host deletes it

  const auto before = Snapshot(root_.Path());
  handler_.AddTarget(&peer);
  const std::string hostile[] = {std::string("../x\0", 5), std::string("/x\0", 3), std::string("sub/x\0", 6),
                                 "forest" /* no NUL within the message */, std::string("\0", 1)};
  for (const std::string& payload : hostile) {
    ASSERT_TRUE(connection->Decode(CreateMessage(payload)));
    EXPECT_EQ(peer.levelName, "before") << payload;
    ASSERT_TRUE(connection->Decode(*Bytes({0xFF, 0xFF, 3, 0})));
  }
  EXPECT_EQ(Snapshot(root_.Path()), before);

  ASSERT_TRUE(connection->Decode(CreateMessage(std::string("forest\0tail", 11))));
  EXPECT_EQ(peer.levelName, "forest");
  EXPECT_EQ(peer.GetSpawns(), world_->GetSpawns());
  view = dynamic_cast<CWorldView*>(connection->GetView(3));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWorld(), &peer);
  EXPECT_EQ(view->GetLastName(), "forest");
  EXPECT_TRUE(RecordedBoxTexts().empty());
  handler_.RemoveTarget(&peer);
}

TEST_F(WorldViewTest, AViewOutlivingItsWorldForgetsIt) {
  handler_.SetHost(false);
  CViewConnection* connection = handler_.GetConnection(0);
  {
    CActionWorld peer(nullptr);
    handler_.AddTarget(&peer);
    ASSERT_TRUE(connection->Decode(CreateMessage(std::string("nowhere\0", 8))));
    ASSERT_EQ(dynamic_cast<CWorldView*>(connection->GetView(3))->GetWorld(), &peer);
  }
  auto* view = dynamic_cast<CWorldView*>(connection->GetView(3));
  EXPECT_EQ(view->GetWorld(), nullptr);
  ASSERT_TRUE(connection->Decode(*Bytes({3, 0, 'x', 0})));  // an update for the gone world: nothing
}

TEST_F(WorldTest, PlayerNoticesMakeAndDeleteCharactersAndTheLocalOneIsFollowed) {
  CActionUniverse session(nullptr);
  CActionWorld& world = session.GetWorld();
  world.NewLevel("x", 8, 8);
  session.OnPlayerCreated(0);
  ASSERT_EQ(world.GetCharacterCount(), 1);
  CCharacter* local = world.GetCharacter(0);
  EXPECT_EQ(world.GetCamera().mode, CCameraController::kFollow);
  ASSERT_EQ(world.GetCamera().GetSize(), 1);
  EXPECT_EQ(world.GetCamera().GetMember(0), local);
  session.OnPlayerCreated(5);
  ASSERT_EQ(world.GetCharacterCount(), 2);
  EXPECT_EQ(world.GetCamera().GetSize(), 1);  // a peer's character is not followed
  EXPECT_EQ(world.GetCharacter(1)->playerId, 5u);
  session.OnPlayerDestroyed(5);
  EXPECT_EQ(world.GetCharacterCount(), 1);
  session.OnPlayerDestroyed(5);
  EXPECT_EQ(world.GetCharacter(0), local);
}

TEST_F(WorldTest, OverLoopbackAHostWorldMakesAClientWorldLoadItsLevel) {
  MakeLevel("forest");
  ASSERT_TRUE(world_->SaveLevel(""));

  CActionUniverse host(nullptr);
  ASSERT_TRUE(host.HostSession(0, 4, "world"));
  host.GetWorld().NewLevel("forest", 8, 6);
  CActionUniverse client(nullptr);
  client.GetWorld().NewLevel("before", 4, 4);
  ASSERT_TRUE(client.Connect(host.GetHostPort()));
  // The host made a character for the client's player.
  ASSERT_TRUE(PumpUntil({&host, &client}, [&] { return host.GetWorld().GetCharacterCount() == 1; }));
  EXPECT_EQ(host.GetWorld().GetCharacter(0)->playerId, client.GetLocalPlayerId());

  ASSERT_TRUE(host.AddReplicatedObject(&host.GetWorld()));
  ASSERT_TRUE(PumpUntil({&host, &client}, [&] { return client.GetWorld().levelName == "forest"; }));
  // Loaded from the level folder: the spawn points saved above.
  EXPECT_EQ(client.GetWorld().GetSpawns(), world_->GetSpawns());
  EXPECT_EQ(client.GetWorld().GetTerrain().GetCols(), 8);

  host.GetWorld().levelName = "cave";  // no such level on the client: it keeps what it has
  PumpFor({&host, &client}, 0.3);
  EXPECT_EQ(client.GetWorld().levelName, "forest");
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

}  // namespace
