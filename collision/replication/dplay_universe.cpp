/*
 * Runs an open session frame by frame and takes it down again. Each Update samples the links,
 * which sets the connections' budgets, lets the base handler run, and then drains what the
 * transport thread has queued. One index ties the tables together: a connection's slot, its player
 * entry and its statistics record share it, and Send receives it as the peer. Shared data is
 * copied or swapped out under its lock and used after the lock is released. ReInit ends the
 * session but keeps a session object for another try, while Close also releases that object.
 */
#include "collision/replication/dplay_universe.h"

#include <cstdio>

#include "platform/message_box.h"
#include "platform/sys/net_session.h"

CDPlayUniverse::CDPlayUniverse(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3)
    : CDPlayUniverse(GuidFromWords(w0, w1, w2, w3)) {}

// One statistics record exists from the start; HostSession and Connect size the table anew.
CDPlayUniverse::CDPlayUniverse(const GUID& application)
    : players_(1), peerStats_(1), application_(application) {}

// By now a derived class's part is gone, so the hook that ReInit may call resolves to the empty
// one of this class.
CDPlayUniverse::~CDPlayUniverse() { Close(); }

void CDPlayUniverse::Update(float dt) {
  SampleConnectionStats(dt);
  CViewHandler::Update(dt);
  if (server_ != nullptr) HandOnPlayerNotices();
  if (client_ != nullptr) HandOnSessionLoss();
}

void CDPlayUniverse::HandOnPlayerNotices() {
  // Taken out under the lock and handed on outside it: the hooks reach the handler's lock, which is
  // taken before this one when a connection sends.
  std::deque<CDPlayPlayerNotice> notices;
  {
    std::lock_guard<std::recursive_mutex> guard(playerLock_);
    notices.swap(notices_);
  }
  // Notices run in the order they were queued. When a player leaves and another takes the entry
  // within one frame, the old connection is removed before the new one is added.
  for (const CDPlayPlayerNotice& notice : notices) {
    if (!notice.created) {
      RemoveConnection(notice.slot);
      OnPlayerDestroyed(notice.playerId);
      continue;
    }
    AddConnectionAt(notice.slot, notice.slot);
    {
      std::lock_guard<std::recursive_mutex> guard(playerLock_);
      // The id enters the table here, not when the transport reports the player. The range is
      // checked again because the lock was released in between.
      if (static_cast<std::size_t>(notice.slot) < players_.size()) players_[notice.slot].playerId = notice.playerId;
    }
    OnPlayerCreated(notice.playerId);
  }
}

void CDPlayUniverse::HandOnSessionLoss() {
  std::vector<std::uint8_t> reason;
  {
    std::lock_guard<std::mutex> guard(sessionLostLock_);
    if (!sessionLost_) return;
    sessionLost_ = false;
    // The swap also leaves lostReason_ empty, so a later loss that brings no data does not report
    // this reason again.
    reason.swap(lostReason_);
  }
  // Before the hook, so that the session is already inactive when OnSessionLost runs.
  ReInit();
  OnSessionLost(reason);
}

// A message for an unused or out-of-range peer is dropped silently. Bytes count towards the
// measured rate only when the transport accepts them.
void CDPlayUniverse::Send(const CViewMessage* message, std::int32_t peer) {
  if (!active_ || message == nullptr) return;
  const std::span<const std::uint8_t> bytes = message->Bytes();
  if (client_ != nullptr) {
    if (client_->Send(bytes) == NetResult::Ok) peerStats_[0].bytesSent += static_cast<std::int32_t>(bytes.size());
    return;
  }
  if (server_ == nullptr) return;
  std::uint32_t player = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(playerLock_);
    if (peer < 0 || static_cast<std::size_t>(peer) >= players_.size() || !players_[peer].used) return;
    player = players_[peer].playerId;
  }
  if (server_->SendTo(player, bytes) == NetResult::Ok && static_cast<std::size_t>(peer) < peerStats_.size())
    peerStats_[peer].bytesSent += static_cast<std::int32_t>(bytes.size());
}

bool CDPlayUniverse::Close() {
  if (server_ == nullptr && client_ == nullptr) return false;
  // Does nothing when the client has only enumerated hosts; the release below goes ahead whatever
  // it returns.
  ReInit();
  if (client_ != nullptr) {
    client_->Close();
    client_.reset();
    std::lock_guard<std::mutex> guard(hostListLock_);
    hostList_.clear();
    enumerating_ = false;
  }
  if (server_ != nullptr) {
    server_->Close();
    server_.reset();
  }
  hostPort_ = 0;
  hostAddress_.clear();
  return true;
}

bool CDPlayUniverse::ReInit() {
  if ((server_ == nullptr && client_ == nullptr) || !active_) return false;
  // Cleared first, so Send drops whatever is still being sent during the shutdown.
  active_ = false;
  if (client_ != nullptr) {
    client_->CancelAsyncOperations();
    client_->Close();
    if (const NetResult r = client_->Initialize(this, &ClientMessageHandler); r != NetResult::Ok) {
      ShowError("Failed Initializing DPlay Client After Disconnecting.", static_cast<std::int32_t>(r));
      return false;
    }
  } else {
    server_->CancelAsyncOperations();
    server_->Close();
    if (const NetResult r = server_->Initialize(this, &ServerMessageHandler); r != NetResult::Ok) {
      ShowError("Failed Initializing DPlay Server After Disconnecting.", static_cast<std::int32_t>(r));
      return false;
    }
  }
  const int slots = GetConnectionCount();
  for (int slot = 0; slot < slots; ++slot) RemoveConnection(slot);
  // A host gets one extra call with id 0 after its slots are emptied; a joined client gets none.
  if (IsHost()) OnPlayerDestroyed(0);
  return true;
}

void CDPlayUniverse::ShowError(const char* text, std::int32_t code) {
  char buffer[256];
  if (code == 0)
    std::snprintf(buffer, sizeof buffer, "%s", text);
  else
    std::snprintf(buffer, sizeof buffer, "%s:\n\n  0x%X", text, static_cast<unsigned>(code));
  ShowMessageBox("CDPlayUniverse Error", buffer);
}

// ---- link statistics ----

void CDPlayUniverse::SampleConnectionStats(float dt) {
  // At most one sample per call, tested before dt is added. With dt 0.03 the timer goes 0.03,
  // 0.06, and the third call samples and leaves 0.04.
  if (statsTimer_ > kSamplePeriod) {
    if (server_ != nullptr) {
      // The used entries are read under the player lock and sampled outside it (see HandOnPlayerNotices).
      std::vector<std::pair<int, std::uint32_t>> sampled;
      {
        std::lock_guard<std::recursive_mutex> guard(playerLock_);
        for (std::size_t i = 0; i < players_.size(); ++i)
          if (players_[i].used) sampled.emplace_back(static_cast<int>(i), players_[i].playerId);
      }
      for (const auto& [slot, player] : sampled) {
        NetSendQueueInfo queue;
        NetConnectionInfo link;
        if (server_->GetSendQueueInfo(player, &queue) != NetResult::Ok ||
            server_->GetConnectionInfo(player, &link) != NetResult::Ok)
          continue;  // gone, or not yet handed on by Update
        UpdatePeerStats(slot, kSamplePeriod, static_cast<std::int32_t>(link.roundTripMs), queue.bytes);
      }
    } else if (client_ != nullptr) {
      NetSendQueueInfo queue;
      NetConnectionInfo link;
      if (client_->GetSendQueueInfo(&queue) == NetResult::Ok && client_->GetConnectionInfo(&link) == NetResult::Ok)
        UpdatePeerStats(0, kSamplePeriod, static_cast<std::int32_t>(link.roundTripMs), queue.bytes);
    }
    statsTimer_ -= kSamplePeriod;
  }
  statsTimer_ += dt;
  // The cap keeps a long frame from leaving a run of overdue samples behind.
  if (statsTimer_ > 2 * kSamplePeriod) statsTimer_ = 2 * kSamplePeriod;
}

void CDPlayUniverse::UpdatePeerStats(int i, float step, std::int32_t latency, std::int32_t queued) {
  if (i < 0 || static_cast<std::size_t>(i) >= peerStats_.size()) return;
  CDPlayPeerStats& r = peerStats_[static_cast<std::size_t>(i)];
  r.latency = latency;
  r.queuedBytes = queued;
  r.backlog = GetConnectionBacklog(i);
  r.seconds += step;
  // The remainder is carried into the next second, and the rate is divided by the time really
  // summed, which may be slightly over 1.
  if (r.seconds >= 1.0f) {
    r.bytesPerSecond = static_cast<std::int32_t>(static_cast<float>(r.bytesSent) * (1.0f / r.seconds));
    r.seconds -= 1.0f;
    r.bytesSent = 0;
  }
  // Read before the budget is set below; the zero of a throttled link is skipped, so the last open
  // value stays on record.
  if (const int bandwidth = GetConnectionBandwidth(i); bandwidth != 0) r.bandwidth = bandwidth;
  // The link is not keeping up: nothing more is packed until its queue drains.
  if (queued > 150 && static_cast<std::int64_t>(queued) * 15 > r.bytesPerSecond)
    SetConnectionBandwidth(i, kThrottledBandwidth);
  else
    SetConnectionBandwidth(i, kOpenBandwidth);
}

// ---- state ----

std::uint32_t CDPlayUniverse::GetLocalPlayerId() const {
  std::lock_guard<std::mutex> guard(localPlayerLock_);
  return localPlayerId_;
}

// The pointer goes into the vector, so it is invalid once HostSession or Connect assigns the table
// anew.
CDPlayPeerStats* CDPlayUniverse::GetPeerStats(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= peerStats_.size()) return nullptr;
  return &peerStats_[static_cast<std::size_t>(i)];
}

int CDPlayUniverse::GetPlayerTableSize() const {
  std::lock_guard<std::recursive_mutex> guard(playerLock_);
  return static_cast<int>(players_.size());
}

// Returns a copy; an index outside the table gives an unused slot with id 0.
CDPlayPlayerSlot CDPlayUniverse::GetPlayerSlot(int i) const {
  std::lock_guard<std::recursive_mutex> guard(playerLock_);
  if (i < 0 || static_cast<std::size_t>(i) >= players_.size()) return {};
  return players_[static_cast<std::size_t>(i)];
}
