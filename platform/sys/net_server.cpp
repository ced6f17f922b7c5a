// The server side of the loopback transport: one thread accepts connections, reads hellos and messages
// and reports them; players are sent to from any thread through their links.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>

#include "platform/sys/net_link.h"
#include "platform/sys/net_protocol.h"
#include "platform/sys/net_session.h"
#include "platform/sys/net_socket.h"
#include "platform/sys/net_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// A connection that has not said hello within this time is closed, and at most this many may wait, so
// idle sockets cannot pile up.
constexpr auto kHelloTimeout = std::chrono::seconds(10);
constexpr std::size_t kMaxWaitingHellos = 64;
// Bytes read from one peer before the others get their turn.
constexpr std::size_t kReadBudget = 256 * 1024;

// One accepted connection. It starts in Hello, then becomes Player, or Closing while a last reply
// drains, and finishes as Ended; only the transport thread reads or changes the state. Admit needs
// shared_from_this because it holds a plain reference yet must store the same object in the player
// map.
struct Peer : std::enable_shared_from_this<Peer> {
  enum class State { Hello, Player, Closing, Ended };
  explicit Peer(int fd) : link(fd) {}
  CNetLink link;
  State state = State::Hello;
  NetPlayerId player = 0;
  NetPlayerContext context;
  // Consulted only in the Hello state; admission lifts the limit.
  Clock::time_point deadline;
};

GUID RandomGuid() {
  std::random_device device;
  std::uint8_t bytes[kGuidBytes];
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(device());
  return LoadGuid(bytes);
}

}  // namespace

struct CNetServer::Impl {
  void* context = nullptr;
  NetMessageHandler handler = nullptr;
  CNetThread worker;

  mutable std::mutex lock;  // what other threads read: the session and the player map
  bool hosting = false;
  int listenFd = -1;
  std::uint16_t port = 0;
  NetSessionDesc desc;
  std::unordered_map<NetPlayerId, std::shared_ptr<Peer>> players;
  // Guarded by the lock and not reset by Close, so ids keep climbing when the server is
  // initialised again.
  NetPlayerId lastId = 0;

  std::vector<std::shared_ptr<Peer>> peers;  // the thread's own

  NetResult Deliver(NetMessageId id, void* message) { return handler(context, id, message); }
  void Run();
  void AcceptWaiting(int fd);
  void ServeInput(Peer& peer);
  void Greet(Peer& peer, std::span<const std::uint8_t> frame);
  void Answer(Peer& peer, const NetHello& hello);
  void Admit(Peer& peer, const NetHello& hello);
  void Reply(Peer& peer, const std::vector<std::uint8_t>& framed);
  void Refuse(Peer& peer, NetResult result);
  void End(Peer& peer, NetDestroyReason reason);
  NetPlayerId NewPlayerId();
  std::shared_ptr<Peer> FindPlayer(NetPlayerId id) const;
};

CNetServer::CNetServer() : impl_(std::make_unique<Impl>()) {}
CNetServer::~CNetServer() { Close(); }

NetResult CNetServer::Initialize(void* context, NetMessageHandler handler) {
  if (impl_->worker.Running()) return NetResult::AlreadyBusy;
  if (handler == nullptr) return NetResult::NotReady;
  // Both must be stored before the thread starts, since Run uses them without the lock.
  impl_->context = context;
  impl_->handler = handler;
  // The thread borrows a plain pointer; the destructor's Close joins it before impl_ is released.
  return impl_->worker.Start([impl = impl_.get()] { impl->Run(); });
}

// The lock is held until the description is complete, so the transport thread cannot see the new
// listener with the old application. A failed listen leaves hosting false and Host may be called
// again.
NetResult CNetServer::Host(const GUID& application, std::uint16_t port, std::uint32_t maxPlayers,
                           const std::string& name) {
  if (!impl_->worker.Running()) return NetResult::NotReady;
  std::lock_guard<std::mutex> guard(impl_->lock);
  if (impl_->hosting) return NetResult::AlreadyBusy;
  std::uint16_t bound = 0;
  const int fd = netsock::ListenLoopback(port, &bound);
  if (fd < 0) return NetResult::SystemError;
  impl_->listenFd = fd;
  impl_->port = bound;
  impl_->hosting = true;
  impl_->desc = NetSessionDesc{};
  impl_->desc.name = name;
  impl_->desc.maxPlayers = maxPlayers;
  impl_->desc.instance = RandomGuid();
  impl_->desc.application = application;
  // Run may be waiting in a poll set built without the new listener; waking it makes it build
  // another.
  impl_->worker.Wake();
  return NetResult::Ok;
}

std::uint16_t CNetServer::GetPort() const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->hosting ? impl_->port : 0;
}

// Hands out shared ownership, so a caller can go on using the link after the lock is released even
// if the transport thread ends the peer meanwhile.
std::shared_ptr<Peer> CNetServer::Impl::FindPlayer(NetPlayerId id) const {
  std::lock_guard<std::mutex> guard(lock);
  const auto it = players.find(id);
  return it != players.end() ? it->second : nullptr;
}

NetResult CNetServer::SendTo(NetPlayerId player, std::span<const std::uint8_t> bytes) {
  const std::shared_ptr<Peer> peer = impl_->FindPlayer(player);
  if (peer == nullptr) return NetResult::NoSuchPlayer;
  bool wake = false;
  const NetResult result = peer->link.Send(bytes, &wake);
  // The current poll may not be watching this socket for POLLOUT; after the wake Run asks
  // HasPending again.
  if (wake) impl_->worker.Wake();
  return result;
}

NetResult CNetServer::GetSendQueueInfo(NetPlayerId player, NetSendQueueInfo* info) const {
  const std::shared_ptr<Peer> peer = impl_->FindPlayer(player);
  if (peer == nullptr) return NetResult::NoSuchPlayer;
  *info = peer->link.QueueInfo();
  return NetResult::Ok;
}

NetResult CNetServer::GetConnectionInfo(NetPlayerId player, NetConnectionInfo* info) const {
  const std::shared_ptr<Peer> peer = impl_->FindPlayer(player);
  if (peer == nullptr) return NetResult::NoSuchPlayer;
  *info = peer->link.ConnectionInfo();
  return NetResult::Ok;
}

void CNetServer::Close() {
  if (!impl_->worker.Running()) return;
  // Joined before the lock is taken: on its way out Run takes the same lock, so holding it here
  // would deadlock.
  impl_->worker.Stop();
  std::lock_guard<std::mutex> guard(impl_->lock);
  impl_->hosting = false;
  impl_->port = 0;
  impl_->players.clear();
}

// ---- the transport thread ----

void CNetServer::Impl::Run() {
  // Slot 0 is the wake signal, slot 1 the listener, and peers[i] sits in slot i + 2. The loop
  // below relies on that match, so peers must not be removed while the results are being read.
  std::vector<pollfd> polls;
  while (!worker.Stopping()) {
    int listening = -1;
    {
      std::lock_guard<std::mutex> guard(lock);
      listening = listenFd;
    }
    polls.clear();
    polls.push_back({worker.WakeFd(), POLLIN, 0});
    polls.push_back({listening, POLLIN, 0});  // a negative descriptor is skipped
    Clock::time_point wake = Clock::time_point::max();
    for (const auto& peer : peers) {
      // A closing peer's input no longer matters, but poll still reports a hang-up or error with
      // no events requested.
      short events = peer->state == Peer::State::Closing ? 0 : POLLIN;
      if (peer->link.HasPending()) events |= POLLOUT;
      polls.push_back({peer->link.Fd(), events, 0});
      // The earliest hello deadline bounds the wait; without any waiting hello the poll has no
      // timeout.
      if (peer->state == Peer::State::Hello && peer->deadline < wake) wake = peer->deadline;
    }
    int timeout = -1;
    if (wake != Clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
      // The cast drops the fraction, so one is added: with 2.7 ms left the count is 2 and the poll
      // waits 3. Without it the loop would spin through the last fraction of a millisecond.
      timeout = static_cast<int>(left < 0 ? 0 : left + 1);
    }
    if (::poll(polls.data(), polls.size(), timeout) < 0) continue;  // interrupted
    if (polls[0].revents != 0) worker.DrainWake();
    // Stop sets its flag before it signals, so draining the signal first cannot lose the request.
    if (worker.Stopping()) break;
    // Peers accepted now are polled from the next round on: serve the ones polled this round first.
    const std::size_t polled = peers.size();
    for (std::size_t i = 0; i < polled; ++i) {
      Peer& peer = *peers[i];
      const short revents = polls[i + 2].revents;
      // Hang-ups and errors also go through the read, which tells a clean end from a failure after
      // the bytes already received.
      if (revents & (POLLIN | POLLHUP | POLLERR)) ServeInput(peer);
      if (peer.state != Peer::State::Ended && (revents & POLLOUT) && !peer.link.Flush())
        End(peer, NetDestroyReason::ConnectionLost);
      // Checked for every polled peer, whatever poll reported, so a reply that left at once closes
      // its connection in the same round.
      if (peer.state == Peer::State::Closing && !peer.link.HasPending()) End(peer, NetDestroyReason::Normal);
      if (peer.state == Peer::State::Hello && Clock::now() >= peer.deadline) End(peer, NetDestroyReason::Normal);
    }
    if (polls[1].revents != 0) AcceptWaiting(listening);
    // Ended peers leave the list only now, when no index into polls is needed any more. A sender
    // still holding one keeps the object alive.
    std::erase_if(peers, [](const auto& p) { return p->state == Peer::State::Ended; });
  }
  // End takes the lock itself for players, so this runs before the guard below.
  for (const auto& peer : peers)
    if (peer->state != Peer::State::Ended) End(*peer, NetDestroyReason::SessionEnded);
  peers.clear();
  std::lock_guard<std::mutex> guard(lock);
  // The listener is closed by the thread that polls it, never under a running poll.
  netsock::Close(listenFd);
  listenFd = -1;
}

void CNetServer::Impl::AcceptWaiting(int fd) {
  for (;;) {
    const int accepted = netsock::Accept(fd);
    if (accepted < 0) return;
    // Counted anew for each connection, since the previous turn may have added one. Players do not
    // count towards the limit.
    const auto waiting = std::count_if(peers.begin(), peers.end(),
                                       [](const auto& p) { return p->state == Peer::State::Hello; });
    if (static_cast<std::size_t>(waiting) >= kMaxWaitingHellos) {
      // Accepted and closed rather than left in the backlog, where it would make every poll return
      // at once.
      netsock::Close(accepted);
      continue;
    }
    auto peer = std::make_shared<Peer>(accepted);
    peer->deadline = Clock::now() + kHelloTimeout;
    peers.push_back(std::move(peer));
  }
}

// Reads once, then handles every whole frame, and only then acts on how the read ended. A peer
// that sends a message and closes immediately thus still has the message delivered before it is
// destroyed.
void CNetServer::Impl::ServeInput(Peer& peer) {
  if (peer.state == Peer::State::Ended) return;
  const CNetLink::ReadResult read = peer.link.ReadAvailable(kReadBudget);
  std::span<const std::uint8_t> frame;
  for (;;) {
    // Tested before each frame because handling one can change it: after a refusal the remaining
    // bytes are ignored, while after an admission messages that arrived with the hello are
    // delivered in the same pass.
    if (peer.state != Peer::State::Hello && peer.state != Peer::State::Player) return;
    const CNetFrameReader::Status status = peer.link.Reader().Next(&frame);
    if (status == CNetFrameReader::Status::TooLong) return End(peer, NetDestroyReason::ProtocolError);
    if (status == CNetFrameReader::Status::NeedMore) break;
    if (peer.state == Peer::State::Hello) {
      Greet(peer, frame);
    } else if (!frame.empty()) {
      NetReceiveMsg message{peer.player, &peer.context, frame};
      Deliver(NetMessageId::Receive, &message);
    }
  }
  if (read == CNetLink::ReadResult::Failed) return End(peer, NetDestroyReason::ConnectionLost);
  // Closing after half a frame counts as a lost connection, closing between frames as a normal
  // one.
  if (read == CNetLink::ReadResult::Ended)
    End(peer, peer.link.Reader().MidFrame() ? NetDestroyReason::ConnectionLost : NetDestroyReason::Normal);
}

void CNetServer::Impl::Greet(Peer& peer, std::span<const std::uint8_t> frame) {
  NetHello hello;
  if (!ParseNetHello(frame, &hello)) return End(peer, NetDestroyReason::ProtocolError);
  GUID application;
  {
    std::lock_guard<std::mutex> guard(lock);
    application = desc.application;
  }
  if (!(hello.application == application)) {
    // Queries of other applications go unanswered; their connects are told why.
    if (hello.kind == NetHelloKind::EnumQuery) return End(peer, NetDestroyReason::Normal);
    return Refuse(peer, NetResult::WrongApplication);
  }
  if (hello.kind == NetHelloKind::EnumQuery) return Answer(peer, hello);
  Admit(peer, hello);
}

// Asks the handler for response data, sends one reply and lets the connection close. The bytes the
// client sent with its query are not passed on to the handler.
void CNetServer::Impl::Answer(Peer& peer, const NetHello&) {
  NetEnumHostsQueryMsg query;
  query.maxResponseSize = kNetMaxEnumResponse;
  Deliver(NetMessageId::EnumHostsQuery, &query);
  std::span<const std::uint8_t> response;
  // An oversized response is dropped, not cut: 1024 bytes are sent, 1025 give a reply with empty
  // response data.
  if (query.responseData != nullptr && query.responseSize <= kNetMaxEnumResponse)
    response = {query.responseData, query.responseSize};
  std::vector<std::uint8_t> framed;
  {
    std::lock_guard<std::mutex> guard(lock);
    // A copy, so the live player count goes into the reply without touching the stored
    // description.
    NetSessionDesc current = desc;
    current.currentPlayers = static_cast<std::uint32_t>(players.size());
    EncodeNetEnumReply(framed, current, response);
  }
  // The encoded frame holds its own copy by now, so the handler gets its buffer back whether or
  // not it was used.
  if (query.responseData != nullptr) {
    NetReturnBufferMsg returned{query.responseData, query.responseContext};
    Deliver(NetMessageId::ReturnBuffer, &returned);
  }
  Reply(peer, framed);
  if (peer.state != Peer::State::Ended) peer.state = Peer::State::Closing;
}

void CNetServer::Impl::Admit(Peer& peer, const NetHello& hello) {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Refuse runs with the lock still held. That works only because End locks for peers in the
    // Player state and this one is still in Hello.
    if (players.size() >= desc.maxPlayers) return Refuse(peer, NetResult::SessionFull);
  }
  NetIndicateConnectMsg indication{hello.payload, &peer.context};
  if (const NetResult answer = Deliver(NetMessageId::IndicateConnect, &indication); answer != NetResult::Ok)
    return Refuse(peer, answer);
  const NetPlayerId id = NewPlayerId();
  std::vector<std::uint8_t> framed;
  EncodeNetConnectReply(framed, {NetResult::Ok, id});
  // The reply is queued before the peer enters the map. Once it is there, other threads can send
  // to it, and their messages could overtake the reply the client expects first.
  Reply(peer, framed);
  // A failed reply ended the peer as a non-player, so the handler sees neither CreatePlayer nor
  // DestroyPlayer after its IndicateConnect.
  if (peer.state == Peer::State::Ended) return;
  peer.player = id;
  peer.state = Peer::State::Player;
  {
    std::lock_guard<std::mutex> guard(lock);
    players[id] = peer.shared_from_this();
  }
  NetCreatePlayerMsg created{id, &peer.context};
  // Delivered after the map entry exists and without the lock, so the handler can already send to
  // the new player.
  Deliver(NetMessageId::CreatePlayer, &created);
}

// May end the peer, so callers check for Ended before setting another state. The pending flag is
// ignored because this is the transport thread, which asks HasPending before its next poll.
void CNetServer::Impl::Reply(Peer& peer, const std::vector<std::uint8_t>& framed) {
  bool pending = false;
  if (peer.link.SendFramed(framed, &pending) != NetResult::Ok) End(peer, NetDestroyReason::ConnectionLost);
}

void CNetServer::Impl::Refuse(Peer& peer, NetResult result) {
  std::vector<std::uint8_t> framed;
  EncodeNetConnectReply(framed, {result, 0});
  Reply(peer, framed);
  // Closing instead of ending at once gives Run time to flush the result to the client.
  if (peer.state != Peer::State::Ended) peer.state = Peer::State::Closing;
}

// Removes a player from the map before telling the handler, so a send to that id from
// DestroyPlayer gives NoSuchPlayer. Peers that were never admitted end without a message, and a
// second call reports nothing because the state is already Ended.
void CNetServer::Impl::End(Peer& peer, NetDestroyReason reason) {
  const bool wasPlayer = peer.state == Peer::State::Player;
  peer.state = Peer::State::Ended;
  if (wasPlayer) {
    std::lock_guard<std::mutex> guard(lock);
    players.erase(peer.player);
  }
  peer.link.Shut();
  if (!wasPlayer) return;
  NetDestroyPlayerMsg destroyed{peer.player, &peer.context, reason};
  Deliver(NetMessageId::DestroyPlayer, &destroyed);
}

// Takes the lock, so the caller must not hold it. After 4294967295 the counter wraps to 0, which
// is skipped, and continues at 1 unless a connected player still has that id.
NetPlayerId CNetServer::Impl::NewPlayerId() {
  std::lock_guard<std::mutex> guard(lock);
  do {
    ++lastId;
  } while (lastId == 0 || players.count(lastId) != 0);
  return lastId;
}
