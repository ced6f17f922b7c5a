// Opening a session: hosting, finding hosts and joining one.
#include "collision/replication/dplay_universe.h"
#include "platform/sys/net_session.h"

bool CDPlayUniverse::HostSession(std::uint16_t port, std::uint32_t maxPlayers, const std::string& name) {
  if (server_ != nullptr || client_ != nullptr) return false;
  if (maxPlayers < 1 || maxPlayers > kMaxPlayers) return false;
  // The player table, the connection slots and the statistics records grow together, one of each per
  // player: a player's connection sits at its entry, and sends and statistics find it there.
  {
    std::lock_guard<std::recursive_mutex> guard(playerLock_);
    players_.assign(maxPlayers, CDPlayPlayerSlot{});
    notices_.clear();
  }
  SetConnectionCount(0);
  SetConnectionCount(static_cast<int>(maxPlayers));
  peerStats_.assign(maxPlayers, CDPlayPeerStats{});
  SetHost(true);
  server_ = std::make_unique<CNetServer>();
  if (server_->Initialize(this, &ServerMessageHandler) != NetResult::Ok ||
      server_->Host(application_, port, maxPlayers, name) != NetResult::Ok) {
    server_.reset();
    return false;
  }
  hostPort_ = server_->GetPort();
  hostAddress_ = "127.0.0.1:" + std::to_string(hostPort_);
  active_ = true;
  return true;
}

bool CDPlayUniverse::MakeClient() {
  if (client_ != nullptr) return true;
  client_ = std::make_unique<CNetClient>();
  if (client_->Initialize(this, &ClientMessageHandler) == NetResult::Ok) return true;
  client_.reset();
  return false;
}

bool CDPlayUniverse::EnumerateHosts(const std::vector<std::uint16_t>& ports, int timeoutMs) {
  if (server_ != nullptr || !MakeClient()) return false;
  // The handle is stored under the lock the completion report takes, so the report cannot miss it.
  std::lock_guard<std::mutex> guard(hostListLock_);
  hostList_.clear();
  enumerating_ = true;
  if (client_->EnumHosts(application_, ports, timeoutMs, {}, &enumHandle_) == NetResult::Ok) return true;
  enumerating_ = false;
  return false;
}

std::vector<CDPlaySessionInfo> CDPlayUniverse::GetHostList() const {
  std::lock_guard<std::mutex> guard(hostListLock_);
  return hostList_;
}

bool CDPlayUniverse::Connect(std::uint16_t port, const std::vector<std::uint8_t>& connectData, int timeoutMs) {
  if (server_ != nullptr || active_ || !MakeClient()) return false;
  const bool wasHost = IsHost();
  // The server's messages go to slot 0 from the first byte on, so the slot is open before the answer.
  SetHost(false);
  if (GetConnectionCount() < 1) SetConnectionCount(1);
  RemoveConnection(0);
  AddConnectionAt(0, 0);
  peerStats_.assign(1, CDPlayPeerStats{});
  if (client_->Connect(application_, port, connectData, timeoutMs) != NetResult::Ok) {
    RemoveConnection(0);
    SetHost(wasHost);
    return false;
  }
  hostPort_ = port;
  hostAddress_ = "127.0.0.1:" + std::to_string(port);
  active_ = true;
  return true;
}
