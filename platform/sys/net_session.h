#pragma once
// Network sessions between copies of the game on one machine: TCP on 127.0.0.1, every message framed by
// its length (net_framing.h). A server listens on a loopback port and serves players; a client finds
// servers by asking a list of ports and joins one. Each side runs one transport thread, which reports
// what happens to a message handler given at Initialize; the handler runs on that thread and must only
// queue or copy what the game's own thread is to see. Sending is allowed from any thread: the bytes are
// copied and go out in order, at once when the socket takes them, else from the transport thread.
//
// A connection begins with a hello naming the application's GUID; a server answers only its own
// application. Player ids are never 0: the game uses 0 for its local player.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/guid.h"

using NetPlayerId = std::uint32_t;
using NetAsyncHandle = std::uint32_t;

enum class NetResult : std::int32_t {
  Ok = 0,
  HostRejectedConnection = 1,  // the server's handler refused the connect
  SessionFull = 2,
  WrongApplication = 3,
  TimedOut = 4,
  Cancelled = 5,
  ConnectionLost = 6,
  NotReady = 7,       // not initialised, not hosting or not connected
  NoSuchPlayer = 8,
  TooLarge = 9,       // a message above the frame cap
  QueueFull = 10,     // the peer has not taken what was already queued
  SystemError = 11,   // the operating system refused a socket, a port or a thread
  AlreadyBusy = 12,   // hosting or connected already
};

enum class NetDestroyReason : std::uint32_t {
  Normal = 0,          // the peer closed at a message boundary
  ConnectionLost = 1,  // reset, or closed in the middle of a message
  ProtocolError = 2,   // a length above the cap or a malformed hello
  SessionEnded = 3,    // the server closed
};

enum class NetMessageId {
  // client
  AsyncOpComplete,
  ConnectComplete,
  EnumHostsResponse,
  TerminateSession,
  // server
  IndicateConnect,
  CreatePlayer,
  DestroyPlayer,
  EnumHostsQuery,
  ReturnBuffer,
  // both
  Receive,
};

// A value the server's handler keeps with a player, from IndicateConnect on.
struct NetPlayerContext {
  bool set = false;
  std::int32_t value = 0;
};

struct NetSessionDesc {
  std::string name;
  // Flags: kNetPasswordRequired.
  std::uint8_t flags = 0;
  std::uint32_t maxPlayers = 0;
  std::uint32_t currentPlayers = 0;
  GUID instance;
  GUID application;
};
inline constexpr std::uint8_t kNetPasswordRequired = 0x80;

struct NetAsyncOpCompleteMsg {
  NetAsyncHandle handle = 0;
  NetResult result = NetResult::Ok;
};

struct NetConnectCompleteMsg {
  NetResult result = NetResult::Ok;
  NetPlayerId localPlayer = 0;  // 0 unless connected
};

struct NetEnumHostsResponseMsg {
  NetSessionDesc desc;
  std::uint16_t senderPort = 0;
  std::uint32_t roundTripMs = 0;
  std::span<const std::uint8_t> responseData;
};

struct NetTerminateSessionMsg {
  NetResult result = NetResult::ConnectionLost;
  std::span<const std::uint8_t> data;
};

// Returning anything but Ok from the handler refuses the connect; the client is told that result.
struct NetIndicateConnectMsg {
  std::span<const std::uint8_t> connectData;
  NetPlayerContext* playerContext = nullptr;
};

struct NetCreatePlayerMsg {
  NetPlayerId player = 0;
  NetPlayerContext* playerContext = nullptr;
};

struct NetDestroyPlayerMsg {
  NetPlayerId player = 0;
  NetPlayerContext* playerContext = nullptr;
  NetDestroyReason reason = NetDestroyReason::Normal;
};

// The handler may point the response at bytes of its own, shorter than maxResponseSize; they are handed
// back by a ReturnBuffer message once sent.
struct NetEnumHostsQueryMsg {
  std::uint32_t maxResponseSize = 0;
  const std::uint8_t* responseData = nullptr;
  std::uint32_t responseSize = 0;
  void* responseContext = nullptr;
};

struct NetReturnBufferMsg {
  const std::uint8_t* buffer = nullptr;
  void* userContext = nullptr;
};

struct NetReceiveMsg {
  NetPlayerId sender = 0;
  NetPlayerContext* playerContext = nullptr;  // null on a client
  std::span<const std::uint8_t> data;
};

// `message` points at the struct named by `id`.
using NetMessageHandler = NetResult (*)(void* context, NetMessageId id, void* message);

struct NetSendQueueInfo {
  int messages = 0;  // messages not yet wholly handed to the socket
  int bytes = 0;     // those bytes plus the socket's own unsent queue
};

struct NetConnectionInfo {
  std::uint32_t roundTripMs = 0;
};

inline constexpr std::uint32_t kNetMaxEnumResponse = 1024;
// Bytes a peer may leave untaken before sends to it fail.
inline constexpr std::size_t kNetMaxQueuedBytes = 16u << 20;

class CNetServer {
 public:
  CNetServer();
  CNetServer(const CNetServer&) = delete;
  CNetServer& operator=(const CNetServer&) = delete;
  ~CNetServer();

  // Starts the transport thread; messages go to handler(context, ...).
  NetResult Initialize(void* context, NetMessageHandler handler);
  // Listens on 127.0.0.1:port (0 lets the system choose) for up to maxPlayers players of the application.
  NetResult Host(const GUID& application, std::uint16_t port, std::uint32_t maxPlayers, const std::string& name);
  std::uint16_t GetPort() const;
  NetResult SendTo(NetPlayerId player, std::span<const std::uint8_t> bytes);
  NetResult GetSendQueueInfo(NetPlayerId player, NetSendQueueInfo* info) const;
  NetResult GetConnectionInfo(NetPlayerId player, NetConnectionInfo* info) const;
  // Nothing of a server is asynchronous; kept so both sides read alike.
  void CancelAsyncOperations() {}
  // Stops listening; every player is destroyed (SessionEnded) before the thread ends. Back to before
  // Initialize.
  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

class CNetClient {
 public:
  CNetClient();
  CNetClient(const CNetClient&) = delete;
  CNetClient& operator=(const CNetClient&) = delete;
  ~CNetClient();

  NetResult Initialize(void* context, NetMessageHandler handler);
  // Asks each port for servers of the application: one EnumHostsResponse per answer, then AsyncOpComplete
  // with the handle once every port has answered or failed, or timeoutMs has passed. The handle is stored
  // before the thread can report anything. A running enumeration is cancelled first.
  NetResult EnumHosts(const GUID& application, const std::vector<std::uint16_t>& ports, int timeoutMs,
                      std::span<const std::uint8_t> queryData, NetAsyncHandle* handle);
  // Joins the server on port; waits for its answer up to timeoutMs. ConnectComplete is reported (on the
  // transport thread) before this returns.
  NetResult Connect(const GUID& application, std::uint16_t port, std::span<const std::uint8_t> connectData,
                    int timeoutMs);
  NetResult Send(std::span<const std::uint8_t> bytes);
  NetResult GetSendQueueInfo(NetSendQueueInfo* info) const;
  NetResult GetConnectionInfo(NetConnectionInfo* info) const;
  // Ends a running enumeration (AsyncOpComplete with Cancelled).
  void CancelAsyncOperations();
  // Leaves the session without a TerminateSession report. Back to before Initialize.
  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
