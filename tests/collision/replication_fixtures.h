#pragma once
// Replicated objects and views for the replication tests. A host-side view packs from its object
// (update, create and delete data of set sizes); a view made by the maker on a peer has no object,
// packs nothing and records what it unpacks.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "collision/replication/view_base.h"
#include "collision/replication/view_handler.h"
#include "platform/timer.h"

class TestView;

struct TestObject : CReplicatedObject {
  // Leaves while still whole: its views read it when packing the Delete.
  ~TestObject() override {
    if (GetHandler() != nullptr) GetHandler()->RemoveReplicatedObject(this);
  }

  int createBytes = 0;
  int updateBytes = 8;  // negative: PackUpdate answers null
  int deleteBytes = 0;
  float interval = 0.1f;
  bool wantsUpdates = true;
  int packs = 0;
  std::vector<int>* packLog = nullptr;  // replication indices in the order packed

  CViewBase* CreateView() override;
};

class TestView : public CViewBase {
 public:
  TestView() : CViewBase(Maker().GetIndex()) {}
  explicit TestView(TestObject* source) : TestView() { source_ = source; }

  static TViewMaker<TestView>& Maker() {
    static TViewMaker<TestView> maker;
    return maker;
  }
  // Deletes unpacked on peers, counted here since the view is gone afterwards.
  static int& DeletesUnpacked() {
    static int count = 0;
    return count;
  }

  std::unique_ptr<CViewMessage> PackUpdate() override {
    if (source_ == nullptr) return nullptr;
    ++source_->packs;
    if (source_->packLog != nullptr) source_->packLog->push_back(source_->GetReplicationIndex());
    if (source_->updateBytes < 0) return nullptr;
    return Filled(source_->updateBytes, static_cast<std::uint8_t>(source_->packs));
  }
  std::unique_ptr<CViewMessage> PackCreate() override {
    return source_ != nullptr && source_->createBytes > 0 ? Filled(source_->createBytes, 0xC0) : nullptr;
  }
  std::unique_ptr<CViewMessage> PackDelete() override {
    return source_ != nullptr && source_->deleteBytes > 0 ? Filled(source_->deleteBytes, 0xDE) : nullptr;
  }
  void UnpackUpdate(std::span<const std::uint8_t> bytes) override { updates.emplace_back(bytes.begin(), bytes.end()); }
  void UnpackCreate(std::span<const std::uint8_t> bytes) override { created.assign(bytes.begin(), bytes.end()); }
  void UnpackDelete(std::span<const std::uint8_t>) override { ++DeletesUnpacked(); }
  bool WantsUpdates() override { return source_ != nullptr ? source_->wantsUpdates : true; }
  float UpdateInterval() override { return source_ != nullptr ? source_->interval : 0.1f; }

  std::vector<std::vector<std::uint8_t>> updates;
  std::vector<std::uint8_t> created;

 private:
  static std::unique_ptr<CViewMessage> Filled(int size, std::uint8_t value) {
    auto m = std::make_unique<CViewMessage>(static_cast<std::uint32_t>(size));
    for (std::uint32_t i = 0; i < m->Size(); ++i) m->Data()[i] = value;
    return m;
  }

  TestObject* source_ = nullptr;
};

inline CViewBase* TestObject::CreateView() { return new TestView(this); }

// A handler that keeps what it is asked to send.
class RecordingHandler : public CViewHandler {
 public:
  struct Sent {
    int peer;
    std::vector<std::uint8_t> bytes;
  };
  using CViewHandler::SetHost;
  void Send(const CViewMessage* message, std::int32_t peer) override {
    sent.push_back({peer, {message->Bytes().begin(), message->Bytes().end()}});
  }
  std::vector<Sent> sent;
};

inline std::unique_ptr<CViewMessage> Bytes(std::initializer_list<std::uint8_t> bytes) {
  return std::make_unique<CViewMessage>(std::data(bytes), static_cast<std::uint32_t>(bytes.size()));
}

// The schedule is first refreshed once the program's clock passes a third of a second; tests of what is
// packed start after that.
inline void WaitForFirstScheduleRefresh() {
  while (HiResTimer().GetMilliseconds() < 400.0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
