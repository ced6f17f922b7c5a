// What the transport reports, on its own thread. Nothing here calls a hook that reaches the game except
// AcceptConnect and GetEnumResponse; the rest is queued or copied under the matching lock.
#include <cstring>

#include "collision/replication/dplay_universe.h"
#include "platform/sys/net_session.h"

// The context is the universe that was passed to Initialize, and the id decides which struct
// message points to. Every report is answered with Ok, including those not handled here.
NetResult CDPlayUniverse::ClientMessageHandler(void* context, NetMessageId id, void* message) {
  auto* self = static_cast<CDPlayUniverse*>(context);
  switch (id) {
    case NetMessageId::AsyncOpComplete: {
      const auto& complete = *static_cast<NetAsyncOpCompleteMsg*>(message);
      std::lock_guard<std::mutex> guard(self->hostListLock_);
      // Other operations complete here too, so only the handle of the current enumeration ends it.
      // A late completion of an earlier one leaves the flag set.
      if (complete.handle == self->enumHandle_) self->enumerating_ = false;
      break;
    }
    case NetMessageId::ConnectComplete: {
      std::lock_guard<std::mutex> guard(self->localPlayerLock_);
      self->localPlayerId_ = static_cast<NetConnectCompleteMsg*>(message)->localPlayer;
      break;
    }
    case NetMessageId::EnumHostsResponse:
      self->OnEnumHostsResponse(*static_cast<NetEnumHostsResponseMsg*>(message));
      break;
    case NetMessageId::Receive: {
      const auto& received = *static_cast<NetReceiveMsg*>(message);
      // Empty messages are dropped. Slot 0 is the connection that Connect opened before it
      // contacted the server.
      if (!received.data.empty())
        self->Receive(std::make_unique<CViewMessage>(received.data), 0);
      break;
    }
    case NetMessageId::TerminateSession:
      self->OnTerminateSession(*static_cast<NetTerminateSessionMsg*>(message));
      break;
    default:
      break;
  }
  return NetResult::Ok;
}

// The record is built before the lock is taken, which keeps the locked part down to the search and
// the append.
void CDPlayUniverse::OnEnumHostsResponse(const NetEnumHostsResponseMsg& response) {
  CDPlaySessionInfo info;
  info.name = response.desc.name;
  info.passwordRequired = (response.desc.flags & kNetPasswordRequired) == kNetPasswordRequired;
  info.maxPlayers = response.desc.maxPlayers;
  info.currentPlayers = response.desc.currentPlayers;
  info.instance = response.desc.instance;
  info.latencyMs = response.roundTripMs;
  info.hostPort = response.senderPort;
  info.responseData.assign(response.responseData.begin(), response.responseData.end());
  std::lock_guard<std::mutex> guard(hostListLock_);
  // A host is known by its instance GUID. Only its first answer is kept, so the latency and player
  // counts listed are those of that answer.
  for (const CDPlaySessionInfo& known : hostList_)
    if (known.instance == info.instance) return;
  hostList_.push_back(std::move(info));
}

// Several reports before the next Update merge into one notice. A report without data keeps the
// reason already stored; one with data replaces it.
void CDPlayUniverse::OnTerminateSession(const NetTerminateSessionMsg& terminated) {
  std::lock_guard<std::mutex> guard(sessionLostLock_);
  if (!terminated.data.empty()) lostReason_.assign(terminated.data.begin(), terminated.data.end());
  sessionLost_ = true;
}

// Only a connect request can be answered with something other than Ok, which is how a peer is
// turned away.
NetResult CDPlayUniverse::ServerMessageHandler(void* context, NetMessageId id, void* message) {
  auto* self = static_cast<CDPlayUniverse*>(context);
  switch (id) {
    case NetMessageId::IndicateConnect:
      return self->OnIndicateConnect(*static_cast<NetIndicateConnectMsg*>(message));
    case NetMessageId::CreatePlayer:
      self->OnCreatePlayer(*static_cast<NetCreatePlayerMsg*>(message));
      break;
    case NetMessageId::DestroyPlayer:
      self->OnDestroyPlayer(*static_cast<NetDestroyPlayerMsg*>(message));
      break;
    case NetMessageId::EnumHostsQuery:
      self->OnEnumHostsQuery(*static_cast<NetEnumHostsQueryMsg*>(message));
      break;
    case NetMessageId::Receive: {
      const auto& received = *static_cast<NetReceiveMsg*>(message);
      // The context value is the player's table entry, stored by OnCreatePlayer. Messages from a
      // player without an entry have set cleared and are dropped.
      if (!received.data.empty() && received.playerContext != nullptr && received.playerContext->set)
        self->Receive(std::make_unique<CViewMessage>(received.data), received.playerContext->value);
      break;
    }
    case NetMessageId::ReturnBuffer:
      // Frees the array that OnEnumHostsQuery allocated; the type and the array form must match
      // its new[].
      delete[] static_cast<const std::uint8_t*>(static_cast<NetReturnBufferMsg*>(message)->buffer);
      break;
    default:
      break;
  }
  return NetResult::Ok;
}

NetResult CDPlayUniverse::OnIndicateConnect(const NetIndicateConnectMsg& indication) {
  // The hook decides every connect, with or without connect data.
  const std::vector<std::uint8_t> data(indication.connectData.begin(), indication.connectData.end());
  // Called before playerLock_ is taken, so the hook does not run under it.
  if (!AcceptConnect(data)) return NetResult::HostRejectedConnection;
  {
    std::lock_guard<std::recursive_mutex> guard(playerLock_);
    bool free = false;
    for (const CDPlayPlayerSlot& slot : players_) free = free || !slot.used;
    // This only tests for room and reserves nothing. The entry is claimed in OnCreatePlayer, which
    // handles the case that none is left by then.
    if (!free) return NetResult::SessionFull;
  }
  indication.playerContext->set = true;
  // Provisional: OnCreatePlayer replaces it with the index of the entry.
  indication.playerContext->value = 1;
  return NetResult::Ok;
}

// Takes the lowest free entry: with 0 and 2 in use, the new player gets 1. It is marked used at
// once so that the next player cannot get it too, while the connection and the id follow when
// Update hands on the notice.
void CDPlayUniverse::OnCreatePlayer(const NetCreatePlayerMsg& created) {
  NetPlayerContext* context = created.playerContext;
  if (context == nullptr || !context->set) return;
  std::lock_guard<std::recursive_mutex> guard(playerLock_);
  for (std::size_t i = 0; i < players_.size(); ++i) {
    if (players_[i].used) continue;
    players_[i].used = true;
    notices_.push_back({true, created.player, static_cast<std::int32_t>(i), 0});
    context->value = static_cast<std::int32_t>(i);
    return;
  }
  context->set = false;  // no entry: the player is never served, and its departure frees nothing
}

void CDPlayUniverse::OnDestroyPlayer(const NetDestroyPlayerMsg& destroyed) {
  NetPlayerContext* context = destroyed.playerContext;
  if (context == nullptr || !context->set) return;
  std::lock_guard<std::recursive_mutex> guard(playerLock_);
  const std::int32_t slot = context->value;
  // Cleared before anything else is decided, so later messages with this context are dropped and a
  // repeated report does nothing.
  context->set = false;
  if (slot < 0 || static_cast<std::size_t>(slot) >= players_.size()) return;
  // The entry can be taken again at once, even before Update has seen the departure; the order of
  // the queue keeps the two apart.
  players_[static_cast<std::size_t>(slot)].used = false;
  notices_.push_back({false, destroyed.player, slot, static_cast<std::uint32_t>(destroyed.reason)});
}

void CDPlayUniverse::OnEnumHostsQuery(NetEnumHostsQueryMsg& query) {
  std::vector<std::uint8_t> buffer;
  GetEnumResponse(buffer);
  // The query is left untouched when there is nothing to add or the data is too long; a size equal
  // to the maximum counts as too long.
  if (buffer.empty() || buffer.size() >= query.maxResponseSize) return;
  // The local buffer dies on return, so the transport gets its own copy and hands it back through
  // ReturnBuffer, where it is deleted.
  auto* copy = new std::uint8_t[buffer.size()];
  std::memcpy(copy, buffer.data(), buffer.size());
  query.responseData = copy;
  query.responseSize = static_cast<std::uint32_t>(buffer.size());
}
