#pragma once
// Sessions for the session tests: a universe that records its hooks and what it sends, and a frame pump
// that runs sessions until a condition holds (or a generous time runs out).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "collision/replication/dplay_universe.h"
#include "collision/replication/view_connection.h"
#include "tests/support/patience.h"

inline const GUID kTestApp = GuidFromWords(0x4E56524D, 0x2201ABCD, 0x11223344, 0x55667788);
inline const GUID kOtherApp = GuidFromWords(0x4E56524D, 0x2201ABCD, 0x11223344, 0x55667789);

class RecordingUniverse : public CDPlayUniverse {
 public:
  explicit RecordingUniverse(const GUID& application = kTestApp) : CDPlayUniverse(application) {}
  // The hooks below run on the transport thread too: the session ends before they go.
  ~RecordingUniverse() override { Close(); }

  void Send(const CViewMessage* message, std::int32_t peer) override {
    ++sendCalls;
    sentBytes[peer] += message->Size();
    largestMessage = std::max(largestMessage, message->Size());
    CDPlayUniverse::Send(message, peer);
  }
  void GetEnumResponse(std::vector<std::uint8_t>& buffer) override { buffer = enumResponse; }
  bool AcceptConnect(const std::vector<std::uint8_t>& data) override {
    std::lock_guard<std::mutex> guard(lock);
    connectData.push_back(data);
    return acceptConnects;
  }
  void OnPlayerCreated(std::uint32_t id) override { created.push_back(id); }
  void OnPlayerDestroyed(std::uint32_t id) override { destroyed.push_back(id); }
  void OnSessionLost(const std::vector<std::uint8_t>&) override { ++sessionsLost; }

  std::vector<std::uint8_t> ConnectData(std::size_t i) {
    std::lock_guard<std::mutex> guard(lock);
    return i < connectData.size() ? connectData[i] : std::vector<std::uint8_t>{};
  }
  std::size_t ConnectCount() {
    std::lock_guard<std::mutex> guard(lock);
    return connectData.size();
  }

  int sendCalls = 0;
  std::map<int, std::uint64_t> sentBytes;
  std::uint32_t largestMessage = 0;
  std::vector<std::uint8_t> enumResponse;  // set before hosting
  std::atomic<bool> acceptConnects{true};
  std::vector<std::uint32_t> created;
  std::vector<std::uint32_t> destroyed;
  int sessionsLost = 0;

 private:
  std::mutex lock;
  std::vector<std::vector<std::uint8_t>> connectData;
};

// Runs frames (real time between them, capped at 0.1 s as the game caps them) until done() holds;
// false when that never comes (the hang bound passes first).
template <class Done>
bool PumpUntil(std::initializer_list<CDPlayUniverse*> sessions, Done done) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + patience::kHangBound;
  auto last = Clock::now();
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto now = Clock::now();
    const float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    for (CDPlayUniverse* s : sessions) s->Update(dt);
  }
  return true;
}

// Runs frames for `seconds` of the test's clock: for what must not happen, however long the test looks.
inline void PumpFor(std::initializer_list<CDPlayUniverse*> sessions, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  PumpUntil(sessions, [&] { return std::chrono::steady_clock::now() >= end; });
}

// The view a peer built at an index of its server connection, or null.
template <class View>
View* PeerView(CDPlayUniverse& peer, int index) {
  std::lock_guard<std::recursive_mutex> guard(peer.Lock());
  CViewConnection* c = peer.GetConnection(0);
  return c != nullptr ? dynamic_cast<View*>(c->GetView(index)) : nullptr;
}
