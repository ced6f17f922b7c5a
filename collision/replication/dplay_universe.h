#pragma once
// The network session that carries the replication messages: a CViewHandler whose Send puts the bytes
// on the wire. As a server it keeps a table of players, each served by the connection at its own slot;
// as a client its one peer is the server, at connection slot 0. The transport reports on its own thread;
// what the game must see (players coming and going, the session ending) is queued under the matching lock
// and handed on by Update on the frame loop's thread, so the hooks always run there. The link statistics
// of every peer are sampled twenty times a second to throttle the connections' budgets.
//
// With no session open (as in play) Send sends nothing, Update only advances the statistics timer and runs
// the empty connections, and Close answers false; the handler is still a host, so objects register.
//
// A derived class whose AcceptConnect or GetEnumResponse keep state closes the session in its own
// destructor: those two run on the transport thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "collision/replication/view_handler.h"
#include "platform/guid.h"

class CNetClient;
class CNetServer;
enum class NetMessageId;
enum class NetResult : std::int32_t;
struct NetCreatePlayerMsg;
struct NetDestroyPlayerMsg;
struct NetEnumHostsQueryMsg;
struct NetEnumHostsResponseMsg;
struct NetIndicateConnectMsg;
struct NetTerminateSessionMsg;

// One host found by enumeration.
struct CDPlaySessionInfo {
  std::string name;
  bool passwordRequired = false;
  std::uint32_t maxPlayers = 0;
  std::uint32_t currentPlayers = 0;
  GUID instance;
  std::uint32_t latencyMs = 0;  // round trip of the enumeration
  std::uint16_t hostPort = 0;   // the host's address: a port on 127.0.0.1
  std::vector<std::uint8_t> responseData;
};

struct CDPlayPeerStats {
  std::int32_t latency = 0;         // round trip, ms
  std::int32_t queuedBytes = 0;     // waiting in the transport and the socket
  std::int32_t backlog = 0;         // the connection's
  std::int32_t bytesPerSecond = 0;  // measured
  std::int32_t bandwidth = 600;     // the connection's last non-zero bandwidth
  float seconds = 0;
  std::int32_t bytesSent = 0;       // in the current second
};

struct CDPlayPlayerSlot {
  bool used = false;
  std::uint32_t playerId = 0;
};

struct CDPlayPlayerNotice {
  bool created = false;
  std::uint32_t playerId = 0;
  std::int32_t slot = 0;
  std::uint32_t reason = 0;
};

class CDPlayUniverse : public CViewHandler {
 public:
  static constexpr float kSamplePeriod = 0.05f;
  static constexpr int kThrottledBandwidth = 0;
  static constexpr int kOpenBandwidth = 40000;
  static constexpr std::uint32_t kMaxPlayers = 256;

  // The application GUID as four words laid over its 16 bytes.
  CDPlayUniverse(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3);
  explicit CDPlayUniverse(const GUID& application);
  ~CDPlayUniverse() override;

  // Only while a session runs; the peer is a player table entry on a server, ignored on a client.
  void Send(const CViewMessage* message, std::int32_t peer) override;
  // The bytes a server adds to its answer to an enumeration (fewer than kMaxEnumResponse are sent).
  virtual void GetEnumResponse(std::vector<std::uint8_t>& buffer) {}
  // Whether a server lets a peer in, given the connect data it sent (transport thread).
  virtual bool AcceptConnect(const std::vector<std::uint8_t>& connectData) { return true; }
  virtual void OnPlayerCreated(std::uint32_t playerId) {}
  virtual void OnPlayerDestroyed(std::uint32_t playerId) {}
  virtual void OnSessionLost(const std::vector<std::uint8_t>& reason) {}

  // Per frame: sample the links, run the connections, then hand on player and session notices.
  void Update(float dt);
  // False when no session object exists; otherwise the session ends and its objects are released.
  bool Close();
  // After a disconnection: a fresh, idle session object and empty connection slots.
  bool ReInit();
  void SampleConnectionStats(float dt);
  void UpdatePeerStats(int i, float step, std::int32_t latency, std::int32_t queued);
  // "CDPlayUniverse Error": the text alone for code 0, else the text and the code in hexadecimal.
  static void ShowError(const char* text, std::int32_t code);

  // ---- opening a session ----
  // Serves up to maxPlayers peers on 127.0.0.1:port (0 lets the system choose: see GetHostPort).
  bool HostSession(std::uint16_t port, std::uint32_t maxPlayers, const std::string& name = "");
  // Asks each port for hosts of this application; the host list fills while IsEnumerating.
  bool EnumerateHosts(const std::vector<std::uint16_t>& ports, int timeoutMs = 1000);
  bool IsEnumerating() const { return enumerating_; }
  std::vector<CDPlaySessionInfo> GetHostList() const;
  // Joins the host on port as a non-host, served through connection slot 0; waits up to timeoutMs.
  bool Connect(std::uint16_t port, const std::vector<std::uint8_t>& connectData = {}, int timeoutMs = 5000);

  // ---- state ----
  bool IsActive() const { return active_; }
  bool HasServer() const { return server_ != nullptr; }
  bool HasClient() const { return client_ != nullptr; }
  std::uint16_t GetHostPort() const { return hostPort_; }
  const std::string& GetHostAddress() const { return hostAddress_; }
  const GUID& GetApplicationGuid() const { return application_; }
  std::uint32_t GetLocalPlayerId() const;
  float GetStatsTimer() const { return statsTimer_; }
  // The statistics record of connection slot i, null outside the table (frame loop only).
  CDPlayPeerStats* GetPeerStats(int i);
  int GetPlayerTableSize() const;
  CDPlayPlayerSlot GetPlayerSlot(int i) const;

 private:
  static NetResult ClientMessageHandler(void* context, NetMessageId id, void* message);
  static NetResult ServerMessageHandler(void* context, NetMessageId id, void* message);
  void OnEnumHostsResponse(const NetEnumHostsResponseMsg& response);
  void OnTerminateSession(const NetTerminateSessionMsg& terminated);
  NetResult OnIndicateConnect(const NetIndicateConnectMsg& indication);
  void OnCreatePlayer(const NetCreatePlayerMsg& created);
  void OnDestroyPlayer(const NetDestroyPlayerMsg& destroyed);
  void OnEnumHostsQuery(NetEnumHostsQueryMsg& query);
  void HandOnPlayerNotices();
  void HandOnSessionLoss();
  bool MakeClient();

  std::unique_ptr<CNetClient> client_;
  mutable std::mutex hostListLock_;  // the host list and the enumeration handle
  std::vector<CDPlaySessionInfo> hostList_;
  std::atomic<bool> enumerating_{false};
  std::uint32_t enumHandle_ = 0;
  mutable std::mutex localPlayerLock_;
  std::uint32_t localPlayerId_ = 0;
  std::mutex sessionLostLock_;
  bool sessionLost_ = false;
  std::vector<std::uint8_t> lostReason_;
  std::unique_ptr<CNetServer> server_;
  mutable std::recursive_mutex playerLock_;  // the player table and the notices
  std::deque<CDPlayPlayerNotice> notices_;
  std::vector<CDPlayPlayerSlot> players_;
  std::vector<CDPlayPeerStats> peerStats_;
  float statsTimer_ = 0;
  std::uint16_t hostPort_ = 0;
  std::string hostAddress_;
  std::atomic<bool> active_{false};
  GUID application_;
};
