// Sessions over loopback sockets in one process: a host and its clients, the views they build, the
// budget the statistics set, players coming and going, and the refusals.
#include <gtest/gtest.h>

#include <memory>

#include "platform/sys/net_loopback_stream.h"
#include "tests/collision/replication_fixtures.h"
#include "tests/collision/session_fixtures.h"
#include "tests/support/box_texts.h"

namespace {

// Real host and client sessions in one process talk over loopback sockets, and the tests check
// views, bandwidth, joins, departures, refusals and enumeration from both ends. The fixture hosts
// a session for four players; Join connects a client and pumps the host until it has announced the
// player. After that a test advances by hand: a session handles its frame work when Update is
// called, so each wait lists the sessions that must move. Connect blocks without any host frame
// running, so handshakes are answered off the test thread.
class SessionLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    ASSERT_TRUE(host.HostSession(0, 4, "loopback"));
  }

  // A client joined and known to the host.
  std::unique_ptr<RecordingUniverse> Join(const std::vector<std::uint8_t>& connectData = {}) {
    auto client = std::make_unique<RecordingUniverse>();
    // Taken before connecting, so the wait is for one more player whatever the number already
    // there. Connect returning means just that the client was accepted; created grows when the
    // host announces it, and callers index slots and ids on that basis.
    const std::size_t before = host.created.size();
    EXPECT_TRUE(client->Connect(host.GetHostPort(), connectData));
    EXPECT_TRUE(PumpUntil({&host}, [&] { return host.created.size() > before; }));
    return client;
  }

  RecordingUniverse host;
};

TEST_F(SessionLoopbackTest, TwoClientsBuildTheHostsObjectFromItsMakerAndFollowItsUpdates) {
  auto a = Join({1, 2, 3});
  auto b = Join();
  EXPECT_EQ(host.ConnectData(0), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(host.ConnectData(1).empty());  // asked with no connect data as well
  ASSERT_EQ(host.created.size(), 2u);
  EXPECT_EQ(host.created[0], a->GetLocalPlayerId());
  EXPECT_EQ(host.created[1], b->GetLocalPlayerId());
  EXPECT_FALSE(a->IsHost());
  EXPECT_EQ(host.GetPlayerSlot(0).playerId, a->GetLocalPlayerId());
  EXPECT_EQ(host.GetPlayerSlot(1).playerId, b->GetLocalPlayerId());

  // Occupies index 0, so the object under test gets index 1 and a mix-up of index and default
  // value would show.
  TestObject filler;
  TestObject o;
  o.createBytes = 5;
  o.updateBytes = 12;
  o.interval = 0.05f;
  ASSERT_TRUE(host.AddReplicatedObject(&filler));
  ASSERT_TRUE(host.AddReplicatedObject(&o));
  // No frame has run since the objects were added, so both Creates are still queued on each
  // connection.
  for (int slot : {0, 1}) EXPECT_EQ(host.GetConnection(slot)->GetOutgoingCount(), 2) << "one Create each";

  // Three updates show the view being followed over time, not just created.
  auto built = [&](RecordingUniverse& c) {
    TestView* v = PeerView<TestView>(c, 1);
    return v != nullptr && v->updates.size() >= 3;
  };
  ASSERT_TRUE(PumpUntil({&host, a.get(), b.get()}, [&] { return built(*a) && built(*b); }));
  for (RecordingUniverse* c : {a.get(), b.get()}) {
    // Held across the reads below so the view cannot change or vanish between them. The mutex is
    // recursive, so PeerView may lock it again on this thread.
    std::lock_guard<std::recursive_mutex> guard(c->Lock());
    auto* v = PeerView<TestView>(*c, 1);
    EXPECT_EQ(v->GetMakerIndex(), TestView::Maker().GetIndex());
    EXPECT_EQ(v->created, std::vector<std::uint8_t>(5, 0xC0));
    EXPECT_EQ(v->updates.back().size(), 12u);
  }

  // The counter is shared by the whole process, so the check is on its growth: one delete for each
  // of the two clients.
  const int deletes = TestView::DeletesUnpacked();
  ASSERT_TRUE(host.RemoveReplicatedObject(&o));
  ASSERT_TRUE(PumpUntil({&host, a.get(), b.get()}, [&] {
    return PeerView<TestView>(*a, 1) == nullptr && PeerView<TestView>(*b, 1) == nullptr;
  }));
  EXPECT_EQ(TestView::DeletesUnpacked(), deletes + 2);
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

// Over five seconds the bytes sent on each connection stay within what the budget in force allowed,
// frame by frame, plus one message; the statistics set that budget to 0 or 40000 bytes per second.
TEST_F(SessionLoopbackTest, BytesSentStayWithinTheSampledBudget) {
  auto a = Join();
  auto b = Join();
  std::vector<std::unique_ptr<TestObject>> objects;
  for (int i = 0; i < 40; ++i) {  // wants 40 * 202 bytes every 10 ms: far more than the budget
    // Each message is 200 bytes plus a two-byte index. Forty of them every 10 ms come to 808,000
    // bytes per second, about twenty times the larger budget, so there is always more waiting than
    // may be sent.
    objects.push_back(std::make_unique<TestObject>());
    objects.back()->updateBytes = 200;
    objects.back()->interval = 0.01f;
    ASSERT_TRUE(host.AddReplicatedObject(objects.back().get()));
  }
  using Clock = std::chrono::steady_clock;
  double allowed[2] = {0, 0};
  // Bytes sent before the measured stretch are subtracted, since allowed starts at zero here.
  std::uint64_t sentBefore[2] = {host.sentBytes[0], host.sentBytes[1]};
  bool sawOpen = false;
  const auto end = Clock::now() + std::chrono::seconds(5);
  auto last = Clock::now();
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto now = Clock::now();
    // The capped step goes both into Update and into the allowance. After a stall of 300 ms both
    // count 0.1 s, so at 40000 bytes per second the frame earns 4000 bytes, not 12000.
    const float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    host.Update(dt);
    a->Update(dt);
    b->Update(dt);
    for (int slot : {0, 1}) {
      // The sampling runs first in the host's update, so this is the bandwidth its connections used.
      const int bandwidth = host.GetConnectionBandwidth(slot);
      // The initial bandwidth is legal as well, as it holds until the statistics have been sampled
      // for the first time.
      ASSERT_TRUE(bandwidth == 0 || bandwidth == 40000 || bandwidth == CViewConnection::kInitialBandwidth)
          << bandwidth;
      sawOpen = sawOpen || bandwidth == 40000;
      // A 2 ms frame at 40000 bytes per second earns 80 bytes, less than one 202-byte message. A
      // message may thus overshoot the sum so far, which is why the limit below adds the largest
      // one.
      allowed[slot] += static_cast<double>(bandwidth) * dt;
      const double sent = static_cast<double>(host.sentBytes[slot] - sentBefore[slot]);
      ASSERT_LE(sent, allowed[slot] + host.largestMessage) << "slot " << slot;
    }
  }
  // Without an open budget at some point, the upper limit could hold merely because hardly
  // anything was sent.
  EXPECT_TRUE(sawOpen);
  for (int slot : {0, 1}) {
    const double sent = static_cast<double>(host.sentBytes[slot] - sentBefore[slot]);
    EXPECT_GT(sent, allowed[slot] / 2) << "the budget was used, not just respected";
  }
  // Two index bytes and 200 of payload; nothing else sent, Creates included, was larger.
  EXPECT_EQ(host.largestMessage, 202u);
}

TEST_F(SessionLoopbackTest, ALeavingClientAndAClosingHostAreNoticed) {
  auto a = Join();
  auto b = Join();
  // Read before Close, so the comparison does not depend on what closing leaves in the client.
  const std::uint32_t aId = a->GetLocalPlayerId();
  EXPECT_TRUE(a->Close());
  // The closed client is not pumped: the host has to notice the departure from its own side.
  ASSERT_TRUE(PumpUntil({&host, b.get()}, [&] { return !host.destroyed.empty(); }));
  EXPECT_EQ(host.destroyed, (std::vector<std::uint32_t>{aId}));
  EXPECT_FALSE(host.GetPlayerSlot(0).used);
  EXPECT_EQ(host.GetConnection(0), nullptr);
  EXPECT_EQ(a->sessionsLost, 0);  // leaving is not losing

  // The freed entry and its connection slot go to the next player.
  auto c = Join();
  EXPECT_TRUE(host.GetPlayerSlot(0).used);
  // The second client still holds slot 1, so the newcomer landing in slot 0 shows that the lowest
  // freed entry is used again.
  EXPECT_EQ(host.GetPlayerSlot(0).playerId, c->GetLocalPlayerId());
  EXPECT_NE(host.GetConnection(0), nullptr);

  EXPECT_TRUE(host.Close());
  // Only the clients run now, and each must find out by itself that the host is gone, and report
  // it once.
  ASSERT_TRUE(PumpUntil({b.get(), c.get()}, [&] { return b->sessionsLost == 1 && c->sessionsLost == 1; }));
  EXPECT_FALSE(b->IsActive());
  EXPECT_EQ(b->GetConnection(0), nullptr);
  EXPECT_TRUE(b->HasClient());  // idle again, ready for another session
  EXPECT_TRUE(b->Close());
}

TEST_F(SessionLoopbackTest, RemotePlayersNeverGetIdZeroAndIdsAreNotShared) {
  std::vector<std::uint32_t> ids;
  for (int round = 0; round < 3; ++round) {
    auto a = Join();
    auto b = Join();
    EXPECT_NE(a->GetLocalPlayerId(), 0u);
    EXPECT_NE(b->GetLocalPlayerId(), 0u);
    EXPECT_NE(a->GetLocalPlayerId(), b->GetLocalPlayerId());
    ids.push_back(a->GetLocalPlayerId());
    a->Close();
    b->Close();
    // Waits for 2, then 4, then 6 departures in total. The session has four places, so without
    // this wait the leavers of earlier rounds could still fill it when the next pair joins.
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.destroyed.size() == 2u * (round + 1); }));
  }
  for (std::uint32_t id : host.created) EXPECT_NE(id, 0u);
  for (std::uint32_t id : host.destroyed) EXPECT_NE(id, 0u);
}

TEST_F(SessionLoopbackTest, ConnectsAreRefusedForAnotherApplicationAFullSessionOrTheHostsHook) {
  RecordingUniverse stranger(kOtherApp);
  EXPECT_FALSE(stranger.Connect(host.GetHostPort()));
  EXPECT_FALSE(stranger.IsActive());
  EXPECT_TRUE(stranger.IsHost());  // a failed connect leaves the handler as it was
  EXPECT_EQ(stranger.GetLocalPlayerId(), 0u);
  // The application is compared first, so a stranger's connect data never reaches the hook.
  EXPECT_EQ(host.ConnectCount(), 0u);  // refused before the hook was asked

  // The hook records the data before it returns its verdict, so the refused attempt can still be
  // read back below. The flag is atomic because the hook may run on the transport thread.
  host.acceptConnects = false;
  RecordingUniverse refused;
  EXPECT_FALSE(refused.Connect(host.GetHostPort(), {9}));
  EXPECT_EQ(host.ConnectData(0), (std::vector<std::uint8_t>{9}));
  host.acceptConnects = true;

  std::vector<std::unique_ptr<RecordingUniverse>> players;
  // The vector keeps all four clients alive; one going out of scope would close and free a place
  // for the fifth.
  for (int i = 0; i < 4; ++i) players.push_back(Join());
  RecordingUniverse fifth;
  EXPECT_FALSE(fifth.Connect(host.GetHostPort()));
  // One host frame gives a wrongly admitted fifth player the chance to appear in created before
  // the count is checked.
  host.Update(0.02f);
  EXPECT_EQ(host.created.size(), 4u);

  RecordingUniverse nobody;
  CLoopbackListener closed;
  ASSERT_TRUE(closed.Listen());
  const std::uint16_t deadPort = closed.Port();
  // The system completes the TCP connection for a listening socket even if nobody accepts it, so
  // what ends this attempt is the 300 ms limit on waiting for a reply.
  EXPECT_FALSE(nobody.Connect(deadPort, {}, 300));  // listens but never answers
  EXPECT_TRUE(RecordedBoxTexts().empty());
}

TEST_F(SessionLoopbackTest, EnumerationFindsEachHostOfTheApplicationOnce) {
  RecordingUniverse second;
  second.enumResponse = {7, 7, 7};
  ASSERT_TRUE(second.HostSession(0, 2, "second"));
  RecordingUniverse foreign(kOtherApp);
  ASSERT_TRUE(foreign.HostSession(0, 2, "foreign"));
  auto joined = Join();
  std::uint16_t unused = 0;
  {
    // Borrows a port and releases it at the end of the block, which leaves a number where no one
    // is expected to listen.
    CLoopbackListener probe;
    ASSERT_TRUE(probe.Listen());
    unused = probe.Port();
  }

  RecordingUniverse seeker;
  // Five ports must yield two records: the unused one has no host, the foreign one belongs to
  // another application, and the first host is asked twice but listed once.
  ASSERT_TRUE(seeker.EnumerateHosts(
      {host.GetHostPort(), unused, second.GetHostPort(), foreign.GetHostPort(), host.GetHostPort()}, 5000));
  // The seeker is left out of the pump, so its enumeration has to finish without frames of its
  // own.
  ASSERT_TRUE(PumpUntil({&host, &second, &foreign, joined.get()}, [&] { return !seeker.IsEnumerating(); }));
  auto list = seeker.GetHostList();
  ASSERT_EQ(list.size(), 2u);
  // Answers may arrive in any order; sorting by name fixes which record is checked at which
  // position.
  std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
  EXPECT_EQ(list[0].name, "loopback");
  EXPECT_EQ(list[0].hostPort, host.GetHostPort());
  EXPECT_EQ(list[0].maxPlayers, 4u);
  // Just the joined client: the host does not count itself as a player.
  EXPECT_EQ(list[0].currentPlayers, 1u);
  EXPECT_FALSE(list[0].passwordRequired);
  EXPECT_TRUE(list[0].responseData.empty());
  EXPECT_EQ(list[1].name, "second");
  EXPECT_EQ(list[1].responseData, (std::vector<std::uint8_t>{7, 7, 7}));
  EXPECT_FALSE(list[0].instance == list[1].instance);

  // A found host can be joined through its record.
  EXPECT_TRUE(seeker.Connect(list[1].hostPort));
  ASSERT_TRUE(PumpUntil({&second}, [&] { return second.created.size() == 1; }));

  // An enumeration cut short by closing ends at once.
  RecordingUniverse quitter;
  CLoopbackListener silent;
  ASSERT_TRUE(silent.Listen());
  // The listener never answers and the limit is a minute, so the enumeration is surely still
  // running at the next check. It must be over as soon as Close returns, with no frame in between.
  ASSERT_TRUE(quitter.EnumerateHosts({silent.Port()}, 60000));
  EXPECT_TRUE(quitter.IsEnumerating());
  EXPECT_TRUE(quitter.Close());
  EXPECT_FALSE(quitter.IsEnumerating());
}

}  // namespace
