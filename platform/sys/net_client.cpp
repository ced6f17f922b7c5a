// The client side of the loopback transport: one thread makes the connection to a server, asks ports
// for servers during an enumeration, reads what arrives and reports it.
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/sys/net_link.h"
#include "platform/sys/net_protocol.h"
#include "platform/sys/net_session.h"
#include "platform/sys/net_socket.h"
#include "platform/sys/net_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBudget = 256 * 1024;

// Holds its own copy of the data, because a Connect that times out may return while the worker
// still uses the request.
struct ConnectRequest {
  GUID application;
  std::uint16_t port = 0;
  std::vector<std::uint8_t> data;
};

// The handle comes back in the AsyncOpComplete message, which tells the caller which enumeration
// ended.
struct EnumRequest {
  GUID application;
  std::vector<std::uint16_t> ports;
  int timeoutMs = 0;
  std::vector<std::uint8_t> query;
  NetAsyncHandle handle = 0;
};

// One port asked during an enumeration.
struct Probe {
  explicit Probe(int fd, std::uint16_t p) : link(fd), port(p) {}
  CNetLink link;
  std::uint16_t port;
  bool connected = false;
  // Only marks the probe; Run erases it after serving all of them, so that probes and poll entries
  // keep matching by index.
  bool done = false;
  Clock::time_point askedAt;
};

}  // namespace

// State shared by the calling threads and the worker. The calls leave requests under the lock and
// wake the worker, which does all the connecting and reading and reports through the handler.
struct CNetClient::Impl {
  // A connect moves through these in order, and any failure or loss goes back to Idle. Outside
  // Idle, session is set.
  enum class SessionState { Idle, Connecting, AwaitingReply, Connected };

  void* context = nullptr;
  NetMessageHandler handler = nullptr;
  CNetThread worker;

  mutable std::mutex lock;  // requests from other threads, the connect's outcome and the session link
  std::condition_variable connectChanged;
  std::optional<ConnectRequest> connectRequest;
  bool connectBusy = false;       // a Connect call is waiting
  bool connectCancelled = false;  // it gave up waiting
  bool connectReporting = false;  // the outcome is being reported: it will come
  bool connectFinished = false;
  NetResult connectResult = NetResult::Ok;
  // A second reference to session, so a Send in another thread can finish with the link after the
  // worker has let go of it.
  std::shared_ptr<CNetLink> connected;  // the server link once the session runs
  std::optional<EnumRequest> enumRequest;
  bool cancelEnum = false;
  NetAsyncHandle lastHandle = 0;

  // the thread's own
  std::shared_ptr<CNetLink> session;
  SessionState state = SessionState::Idle;
  GUID sessionApplication;
  std::vector<std::uint8_t> sessionHello;
  std::optional<EnumRequest> enumeration;
  std::vector<std::unique_ptr<Probe>> probes;
  Clock::time_point enumDeadline;

  // Runs on the worker with the lock not held, so the handler can call Send. A Connect made from
  // it would wait for the very thread it runs on.
  NetResult Deliver(NetMessageId id, void* message) { return handler(context, id, message); }
  void Run();
  void TakeRequests();
  void StartConnect(ConnectRequest request);
  void ServeSession(short revents);
  void FinishConnect(NetResult result, NetPlayerId player);
  void Terminate(NetResult result);
  void StartEnumeration(EnumRequest request);
  void ServeProbe(Probe& probe, short revents);
  void FinishEnumeration(NetResult result);
};

CNetClient::CNetClient() : impl_(std::make_unique<Impl>()) {}
// The worker uses Impl through a plain pointer, so it has to be stopped before impl_ is destroyed.
CNetClient::~CNetClient() { Close(); }

NetResult CNetClient::Initialize(void* context, NetMessageHandler handler) {
  // Tested before the handler and context are written, since a running worker reads both without
  // the lock.
  if (impl_->worker.Running()) return NetResult::AlreadyBusy;
  if (handler == nullptr) return NetResult::NotReady;
  impl_->context = context;
  impl_->handler = handler;
  return impl_->worker.Start([impl = impl_.get()] { impl->Run(); });
}

NetResult CNetClient::EnumHosts(const GUID& application, const std::vector<std::uint16_t>& ports, int timeoutMs,
                                std::span<const std::uint8_t> queryData, NetAsyncHandle* handle) {
  if (!impl_->worker.Running()) return NetResult::NotReady;
  std::lock_guard<std::mutex> guard(impl_->lock);
  EnumRequest request{application, ports, timeoutMs, {queryData.begin(), queryData.end()}, 0};
  // Steps past 0 when the counter comes round, so a handle is never 0.
  do {
    ++impl_->lastHandle;
  } while (impl_->lastHandle == 0);
  request.handle = impl_->lastHandle;
  if (handle != nullptr) *handle = request.handle;
  impl_->enumRequest = std::move(request);
  impl_->cancelEnum = false;
  impl_->worker.Wake();
  return NetResult::Ok;
}

// Hands the request to the worker and blocks until FinishConnect sets the outcome or the time is
// up. The wait releases the lock, which the worker needs to take the request.
NetResult CNetClient::Connect(const GUID& application, std::uint16_t port, std::span<const std::uint8_t> connectData,
                              int timeoutMs) {
  if (!impl_->worker.Running()) return NetResult::NotReady;
  std::unique_lock<std::mutex> guard(impl_->lock);
  // The first test turns away a second caller while one waits, the other a connect during a
  // running session.
  if (impl_->connectBusy || impl_->connected != nullptr) return NetResult::AlreadyBusy;
  impl_->connectRequest = ConnectRequest{application, port, {connectData.begin(), connectData.end()}};
  impl_->connectBusy = true;
  impl_->connectCancelled = false;
  impl_->connectReporting = false;
  // Cleared before the wait, or the outcome of an earlier connect would end it at once.
  impl_->connectFinished = false;
  impl_->worker.Wake();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  impl_->connectChanged.wait_until(guard, deadline, [&] { return impl_->connectFinished; });
  // An outcome already being reported is waited for, so the caller never sees a connect that the
  // handler saw succeed reported as timed out.
  if (!impl_->connectFinished && impl_->connectReporting)
    impl_->connectChanged.wait(guard, [&] { return impl_->connectFinished; });
  impl_->connectBusy = false;
  if (!impl_->connectFinished) {
    // The worker may not have taken the request yet or may be halfway through it: the reset covers
    // the first case, the flag the second.
    impl_->connectCancelled = true;
    impl_->connectRequest.reset();
    impl_->worker.Wake();
    return NetResult::TimedOut;
  }
  return impl_->connectResult;
}

NetResult CNetClient::Send(std::span<const std::uint8_t> bytes) {
  std::shared_ptr<CNetLink> link;
  {
    std::lock_guard<std::mutex> guard(impl_->lock);
    // Only the pointer is copied under the lock; the send itself runs outside it and does not hold
    // up the worker.
    link = impl_->connected;
  }
  if (link == nullptr) return NetResult::NotReady;
  bool wake = false;
  const NetResult result = link->Send(bytes, &wake);
  // The worker may be asleep in a poll that does not watch for writing; once woken it builds the
  // set again and adds POLLOUT if bytes are pending.
  if (wake) impl_->worker.Wake();
  return result;
}

// The link is read under the lock, so Terminate cannot drop it meanwhile. Without a session info
// is left as it was; otherwise it must not be null.
NetResult CNetClient::GetSendQueueInfo(NetSendQueueInfo* info) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  if (impl_->connected == nullptr) return NetResult::NotReady;
  *info = impl_->connected->QueueInfo();
  return NetResult::Ok;
}

NetResult CNetClient::GetConnectionInfo(NetConnectionInfo* info) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  if (impl_->connected == nullptr) return NetResult::NotReady;
  *info = impl_->connected->ConnectionInfo();
  return NetResult::Ok;
}

// Affects enumerations only. One already running ends later, on the worker, with a Cancelled
// completion.
void CNetClient::CancelAsyncOperations() {
  if (!impl_->worker.Running()) return;
  std::lock_guard<std::mutex> guard(impl_->lock);
  impl_->enumRequest.reset();
  impl_->cancelEnum = true;
  impl_->worker.Wake();
}

void CNetClient::Close() {
  if (!impl_->worker.Running()) return;
  // Stopped before the lock is taken, since the worker needs the same lock to get through its
  // loop.
  impl_->worker.Stop();
  std::lock_guard<std::mutex> guard(impl_->lock);
  impl_->connected.reset();
  impl_->connectRequest.reset();
  impl_->enumRequest.reset();
  impl_->cancelEnum = false;
}

// ---- the transport thread ----

void CNetClient::Impl::Run() {
  std::vector<pollfd> polls;
  while (!worker.Stopping()) {
    TakeRequests();
    polls.clear();
    polls.push_back({worker.WakeFd(), POLLIN, 0});
    // Fixes the layout of the poll set for this turn: the session is entry 1 when there is one,
    // and the probes start at entry 2, otherwise at entry 1.
    const bool sessionPolled = session != nullptr;
    if (sessionPolled) {
      // A connect in progress shows its end, good or bad, as the socket becoming writable.
      short events = state == SessionState::Connecting ? POLLOUT : POLLIN;
      if (session->HasPending()) events |= POLLOUT;
      polls.push_back({session->Fd(), events, 0});
    }
    const std::size_t firstProbe = polls.size();
    for (const auto& probe : probes) {
      short events = probe->connected ? POLLIN : POLLOUT;
      if (probe->link.HasPending()) events |= POLLOUT;
      polls.push_back({probe->link.Fd(), events, 0});
    }
    int timeout = -1;
    if (enumeration.has_value()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(enumDeadline - Clock::now()).count();
      // The cast drops fractions: with 4.6 ms left it gives 4, and the poll would wake early and
      // spin. One more makes it 5, just past the deadline.
      timeout = static_cast<int>(left < 0 ? 0 : left + 1);
    }
    if (::poll(polls.data(), polls.size(), timeout) < 0) continue;  // interrupted
    // Drained before the requests are read at the top of the loop, so one posted after this leaves
    // its own wake for the next poll.
    if (polls[0].revents != 0) worker.DrainWake();
    if (worker.Stopping()) break;
    if (sessionPolled && polls[1].revents != 0) ServeSession(polls[1].revents);
    for (std::size_t i = 0; i < probes.size() && firstProbe + i < polls.size(); ++i)
      if (polls[firstProbe + i].revents != 0) ServeProbe(*probes[i], polls[firstProbe + i].revents);
    std::erase_if(probes, [](const auto& p) { return p->done; });
    // Running out of time is a normal end, reported as Ok just as when every probe is done.
    if (enumeration.has_value() && (probes.empty() || Clock::now() >= enumDeadline)) FinishEnumeration(NetResult::Ok);
  }
  // Leaving reports no loss of the session; an enumeration still running ends as cancelled.
  if (enumeration.has_value()) FinishEnumeration(NetResult::Cancelled);
  if (session != nullptr) session->Shut();
  session.reset();
  state = SessionState::Idle;
}

void CNetClient::Impl::TakeRequests() {
  std::optional<ConnectRequest> connect;
  std::optional<EnumRequest> enumerate;
  bool cancel = false;
  bool dropConnect = false;
  {
    // Requests are only swapped out here and acted on after the lock is released, because
    // FinishConnect takes the same lock and the handler may call back in.
    std::lock_guard<std::mutex> guard(lock);
    connect.swap(connectRequest);
    enumerate.swap(enumRequest);
    std::swap(cancel, cancelEnum);
    dropConnect = connectCancelled && state != SessionState::Connected && state != SessionState::Idle;
  }
  // A connect whose caller stopped waiting is dropped, also when a new connect comes before the old one
  // got that far (a caller can only ask again once it has stopped waiting).
  if (connect.has_value() && state != SessionState::Connected && state != SessionState::Idle) dropConnect = true;
  if (dropConnect) {
    session->Shut();
    session.reset();
    state = SessionState::Idle;
  }
  // EnumHosts withdraws a pending cancel and CancelAsyncOperations a pending request, so just the
  // later of the two calls is seen here.
  if (cancel && enumeration.has_value()) FinishEnumeration(NetResult::Cancelled);
  if (enumerate.has_value()) {
    if (enumeration.has_value()) FinishEnumeration(NetResult::Cancelled);
    StartEnumeration(std::move(*enumerate));
  }
  if (connect.has_value()) StartConnect(std::move(*connect));
}

void CNetClient::Impl::StartConnect(ConnectRequest request) {
  // Failures go through FinishConnect too, as it is what releases the waiting Connect.
  if (state != SessionState::Idle) return FinishConnect(NetResult::AlreadyBusy, 0);
  const int fd = netsock::StartConnect(request.port);
  if (fd < 0) return FinishConnect(NetResult::SystemError, 0);
  session = std::make_shared<CNetLink>(fd);
  state = SessionState::Connecting;
  sessionApplication = request.application;
  sessionHello.clear();
  EncodeNetHello(sessionHello, NetHelloKind::Connect, request.application, request.data);
}

void CNetClient::Impl::ServeSession(short revents) {
  if (state == SessionState::Connecting) {
    // Being writable does not prove the connection was made; a refused one wakes the poll as well,
    // so the socket's error is asked.
    if (netsock::ConnectError(session->Fd()) != 0) return FinishConnect(NetResult::ConnectionLost, 0);
    bool pending = false;
    // The pending result needs no handling: Run asks the link itself on every turn and polls for
    // writing while bytes remain.
    if (session->SendFramed(sessionHello, &pending) != NetResult::Ok)
      return FinishConnect(NetResult::ConnectionLost, 0);
    state = SessionState::AwaitingReply;
    return;
  }
  if ((revents & POLLOUT) && !session->Flush()) {
    if (state == SessionState::Connected) return Terminate(NetResult::ConnectionLost);
    return FinishConnect(NetResult::ConnectionLost, 0);
  }
  // A hang-up or error still leads to a read, to collect what arrived before it.
  if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;
  // The result is acted on only after the frames are handled. A server that sends a refusal and
  // closes at once is thus reported with its own result, not as ConnectionLost.
  const CNetLink::ReadResult read = session->ReadAvailable(kReadBudget);
  std::span<const std::uint8_t> frame;
  for (;;) {
    if (session == nullptr) return;  // the connect was refused or the session ended
    const CNetFrameReader::Status status = session->Reader().Next(&frame);
    if (status == CNetFrameReader::Status::NeedMore) break;
    if (status == CNetFrameReader::Status::TooLong) {
      if (state == SessionState::Connected) return Terminate(NetResult::ConnectionLost);
      return FinishConnect(NetResult::ConnectionLost, 0);
    }
    // The first frame is the reply. Frames behind it in the same read are already messages, since
    // FinishConnect has moved the state on by then.
    if (state == SessionState::AwaitingReply) {
      NetConnectReply reply;
      if (!ParseNetConnectReply(frame, &reply)) return FinishConnect(NetResult::ConnectionLost, 0);
      FinishConnect(reply.result, reply.player);
    } else if (!frame.empty()) {
      NetReceiveMsg message{0, nullptr, frame};
      Deliver(NetMessageId::Receive, &message);
    }
  }
  if (read != CNetLink::ReadResult::Open) {
    if (state == SessionState::Connected) return Terminate(NetResult::ConnectionLost);
    return FinishConnect(NetResult::ConnectionLost, 0);
  }
}

void CNetClient::Impl::FinishConnect(NetResult result, NetPlayerId player) {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Decided under the lock against the caller's timeout: either the cancel is seen here, or
    // connectReporting is set first and Connect waits past its deadline for the outcome.
    if (connectCancelled) result = NetResult::Cancelled;  // the caller gave up: nobody is told
    else connectReporting = true;
  }
  if (result != NetResult::Ok && session != nullptr) {
    session->Shut();
    session.reset();
    state = SessionState::Idle;
  }
  if (result == NetResult::Cancelled) return;
  if (result == NetResult::Ok) state = SessionState::Connected;
  NetConnectCompleteMsg complete{result, result == NetResult::Ok ? player : 0};
  // The handler hears the outcome before Connect returns. The link is not published yet, so a Send
  // from inside this message gives NotReady.
  Deliver(NetMessageId::ConnectComplete, &complete);
  std::lock_guard<std::mutex> guard(lock);
  connectResult = result;
  connectFinished = true;
  connectReporting = false;
  // Set under the same lock as connectFinished, so a caller returning from a successful Connect
  // finds the link in place unless the session has ended since.
  if (result == NetResult::Ok) connected = session;
  connectChanged.notify_all();
}

void CNetClient::Impl::Terminate(NetResult result) {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Taken back first, so that later Sends get NotReady; the handler is told last, when the state
    // is Idle again.
    connected.reset();
  }
  session->Shut();
  session.reset();
  state = SessionState::Idle;
  NetTerminateSessionMsg terminated{result, {}};
  Deliver(NetMessageId::TerminateSession, &terminated);
}

// Starts one connection per port, all at once, with the same encoded query. A port whose connect
// cannot even start is skipped.
void CNetClient::Impl::StartEnumeration(EnumRequest request) {
  std::vector<std::uint8_t> hello;
  EncodeNetHello(hello, NetHelloKind::EnumQuery, request.application, request.query);
  for (std::uint16_t port : request.ports) {
    const int fd = netsock::StartConnect(port);
    if (fd < 0) continue;
    auto probe = std::make_unique<Probe>(fd, port);
    bool pending = false;
    // Taken before the connection is made, so the time reported with a reply includes connecting.
    probe->askedAt = Clock::now();
    probe->link.SendFramed(hello, &pending);  // waits in the link until the connection is made
    probes.push_back(std::move(probe));
  }
  // A negative timeout counts as 0, which ends the enumeration on the first turn of the loop.
  enumDeadline = Clock::now() + std::chrono::milliseconds(request.timeoutMs < 0 ? 0 : request.timeoutMs);
  enumeration = std::move(request);
}

// Takes a probe through connecting, sending the query and reading one reply. It needs a running
// enumeration, whose application it compares with the reply's.
void CNetClient::Impl::ServeProbe(Probe& probe, short revents) {
  if (!probe.connected) {
    if (netsock::ConnectError(probe.link.Fd()) != 0) {
      probe.done = true;  // nobody listens there
      probe.link.Shut();
      return;
    }
    probe.connected = true;
  }
  // The event that completes the connection also sends the query that has waited in the link since
  // StartEnumeration.
  if ((revents & POLLOUT) && !probe.link.Flush()) {
    probe.done = true;
    probe.link.Shut();
    return;
  }
  if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;
  const CNetLink::ReadResult read = probe.link.ReadAvailable(kReadBudget);
  std::span<const std::uint8_t> frame;
  // One whole frame settles the probe. A partial one leaves it open for a later turn, unless the
  // other side has closed.
  if (probe.link.Reader().Next(&frame) == CNetFrameReader::Status::Frame) {
    NetEnumReply reply;
    // A server of another application, or a reply that cannot be parsed, is passed over without a
    // message; the probe is done either way.
    if (ParseNetEnumReply(frame, &reply) && reply.desc.application == enumeration->application) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - probe.askedAt);
      NetEnumHostsResponseMsg response{reply.desc, probe.port, static_cast<std::uint32_t>(waited.count()),
                                       reply.responseData};
      Deliver(NetMessageId::EnumHostsResponse, &response);
    }
    probe.done = true;
  } else if (read != CNetLink::ReadResult::Open) {
    probe.done = true;
  }
  if (probe.done) probe.link.Shut();
}

// Needs a running enumeration, which each caller checks first. Probes and enumeration are gone
// before the handler runs, so no host is reported after the completion.
void CNetClient::Impl::FinishEnumeration(NetResult result) {
  for (const auto& probe : probes) probe->link.Shut();
  probes.clear();
  // The handle is copied before the reset destroys it.
  NetAsyncOpCompleteMsg complete{enumeration->handle, result};
  enumeration.reset();
  Deliver(NetMessageId::AsyncOpComplete, &complete);
}
