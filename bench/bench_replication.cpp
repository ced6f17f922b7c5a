// The per-frame schedule rebuild of one connection with 1,000 and 10,000 views, beside a plain
// priority computation and heap build over as many floats; and bytes per second from a host to a client
// through the session's Send over loopback, beside the same framed bytes written straight through a
// connected pair of loopback sockets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "collision/replication/dplay_universe.h"
#include "collision/replication/view_base.h"
#include "collision/replication/view_connection.h"
#include "collision/replication/view_handler.h"
#include "platform/byte_order.h"
#include "platform/sys/net_loopback_stream.h"
#include "platform/sys/net_session.h"
#include "platform/timer.h"

namespace {

class BenchView : public CViewBase {
 public:
  BenchView() : CViewBase(Maker().GetIndex()) {}
  static TViewMaker<BenchView>& Maker() {
    static TViewMaker<BenchView> maker;
    return maker;
  }
  float UpdateInterval() override { return interval_; }
  void SetInterval(float s) { interval_ = s; }

 private:
  float interval_ = 0.1f;
};

struct BenchObject : CReplicatedObject {
  float interval = 0.1f;
  CViewBase* CreateView() override {
    auto* v = new BenchView;
    v->SetInterval(interval);
    return v;
  }
};

class NullHandler : public CViewHandler {
 public:
  void Send(const CViewMessage*, std::int32_t) override {}
};

// Every view is in the schedule and due; with no bandwidth nothing is packed, so each frame is the
// priority pass and the heap build.
void BM_ScheduleRebuild(benchmark::State& state) {
  const int views = static_cast<int>(state.range(0));
  NullHandler handler;
  handler.AddConnection(0);
  std::vector<std::unique_ptr<BenchObject>> objects;
  for (int i = 0; i < views; ++i) {
    objects.push_back(std::make_unique<BenchObject>());
    objects.back()->interval = 0.05f + 0.001f * static_cast<float>(i % 100);
    handler.AddReplicatedObject(objects.back().get());
  }
  CViewConnection* c = handler.GetConnection(0);
  while (HiResTimer().GetMilliseconds() < 400.0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  c->SetBandwidth(1 << 30);
  c->Update(0.02f);  // the first refresh builds the schedule; the Creates go
  c->SetBandwidth(0);
  if (c->GetScheduleSize() != views) state.SkipWithError("schedule not built");
  for (auto _ : state) c->Update(0.02f);
  state.SetItemsProcessed(state.iterations() * views);
}
BENCHMARK(BM_ScheduleRebuild)->Arg(1000)->Arg(10000);

// The anchor: the same arithmetic and heap build on bare floats.
void BM_ScheduleAnchorPlainHeap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> due(n), interval(n), priority(n);
  for (int i = 0; i < n; ++i) {
    due[i] = 0.001f * static_cast<float>(i);
    interval[i] = 0.05f + 0.001f * static_cast<float>(i % 100);
  }
  float now = 1000.0f;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) priority[i] = (now - due[i]) / interval[i];
    std::make_heap(priority.begin(), priority.end());
    benchmark::DoNotOptimize(priority.data());
    now += 0.02f;
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScheduleAnchorPlainHeap)->Arg(1000)->Arg(10000);

constexpr int kBatch = 64;
const GUID kBenchApp = GuidFromWords(0x0BE7C400, 1, 2, 3);

void WaitFor(const std::atomic<std::uint64_t>& counter, std::uint64_t target) {
  while (counter.load(std::memory_order_acquire) < target) std::this_thread::yield();
}

NetResult CountReceived(void* context, NetMessageId id, void* message) {
  if (id == NetMessageId::Receive)
    static_cast<std::atomic<std::uint64_t>*>(context)->fetch_add(static_cast<NetReceiveMsg*>(message)->data.size());
  return NetResult::Ok;
}

// A batch of messages goes through the host's Send; the batch counts once the client's transport
// thread has read all of it.
void BM_SessionSend(benchmark::State& state) {
  const auto size = static_cast<std::uint32_t>(state.range(0));
  CDPlayUniverse host(kBenchApp);
  if (!host.HostSession(0, 1)) return state.SkipWithError("cannot host");
  std::atomic<std::uint64_t> received{0};
  CNetClient client;
  client.Initialize(&received, &CountReceived);
  if (client.Connect(kBenchApp, host.GetHostPort(), {}, 10000) != NetResult::Ok)
    return state.SkipWithError("cannot connect");
  while (!host.GetPlayerSlot(0).used || host.GetConnection(0) == nullptr) {
    host.Update(0.001f);
    std::this_thread::yield();
  }
  received = 0;  // Creates and the like
  const CViewMessage message(size);
  std::uint64_t expected = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) host.Send(&message, 0);
    expected += static_cast<std::uint64_t>(kBatch) * size;
    WaitFor(received, expected);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(expected));
  client.Close();
}
BENCHMARK(BM_SessionSend)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();

// The anchor: the same frames written straight to one end of a loopback pair, read by a thread at the
// other.
void BM_SessionSendAnchorSocketPair(benchmark::State& state) {
  const auto size = static_cast<std::uint32_t>(state.range(0));
  CLoopbackStream writer;
  CLoopbackStream reader;
  if (!MakeLoopbackPair(&writer, &reader)) return state.SkipWithError("no socket pair");
  std::atomic<std::uint64_t> received{0};
  std::atomic<bool> stop{false};
  std::thread drain([&] {
    std::vector<std::uint8_t> buffer(1 << 16);
    while (!stop) {
      const long n = reader.ReadSome(buffer.data(), buffer.size(), 100);
      if (n > 0) received.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
      if (n == 0 || n == -2) break;
    }
  });
  std::vector<std::uint8_t> framed(4 + size);
  StoreLe32(framed.data(), size);
  std::uint64_t expected = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) writer.WriteAll(framed, 10000);
    expected += static_cast<std::uint64_t>(kBatch) * framed.size();
    WaitFor(received, expected);
  }
  stop = true;
  writer.Close();
  drain.join();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch * size);
}
BENCHMARK(BM_SessionSendAnchorSocketPair)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();

}  // namespace
