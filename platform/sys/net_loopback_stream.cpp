/*
 * Gives blocking calls with time limits on top of the netsock descriptor calls. Reads and writes
 * try the socket first and poll only when it cannot go on. A timeout is turned into a steady-clock
 * deadline, so the retries inside a call share one allowance; ReadExactly and WaitForEnd hand
 * ReadSome only the time that is left. A descriptor of -1 marks a closed stream or listener.
 */
#include "platform/sys/net_loopback_stream.h"

#include <poll.h>

#include <chrono>

#include "platform/byte_order.h"
#include "platform/sys/net_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the descriptor until the deadline; false when the time ran out.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return false;
    pollfd p{fd, events, 0};
    // The remaining time is cut to whole milliseconds, so one is added: with 0.4 ms left, a
    // timeout of 0 would make this loop spin until the deadline.
    const int n = ::poll(&p, 1, static_cast<int>(left) + 1);
    // Poll also reports errors and hang-ups that were not asked for, so true means only that the
    // socket is worth trying again.
    if (n > 0) return true;
    // A poll interrupted by a signal returns a negative count and goes round again under the same
    // deadline.
    if (n == 0 && Clock::now() >= deadline) return false;
  }
}

Clock::time_point After(int timeoutMs) { return Clock::now() + std::chrono::milliseconds(timeoutMs); }

}  // namespace

bool CLoopbackStream::Connect(std::uint16_t port, int timeoutMs) {
  Close();
  fd_ = netsock::StartConnect(port);
  if (fd_ < 0) return false;
  // Writable means only that the connection attempt has finished; ConnectError tells whether it
  // succeeded.
  if (!WaitFor(fd_, POLLOUT, After(timeoutMs)) || netsock::ConnectError(fd_) != 0) {
    Close();
    return false;
  }
  return true;
}

bool CLoopbackStream::WriteAll(std::span<const std::uint8_t> bytes, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const long n = netsock::Write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
    if (done < bytes.size() && !WaitFor(fd_, POLLOUT, deadline)) return false;
  }
  // An empty span succeeds on an open stream and fails on a closed one.
  return fd_ >= 0;
}

bool CLoopbackStream::WriteFrame(std::span<const std::uint8_t> bytes, int timeoutMs) {
  std::vector<std::uint8_t> framed;
  AppendLe32(framed, static_cast<std::uint32_t>(bytes.size()));
  framed.insert(framed.end(), bytes.begin(), bytes.end());
  return WriteAll(framed, timeoutMs);
}

long CLoopbackStream::ReadSome(std::uint8_t* buffer, std::size_t size, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  while (fd_ >= 0) {
    const long n = netsock::Read(fd_, buffer, size);
    if (n >= 0) return n;
    if (n == -2) return -2;
    if (!WaitFor(fd_, POLLIN, deadline)) return -1;
  }
  return -2;
}

bool CLoopbackStream::ReadExactly(std::uint8_t* buffer, std::size_t size, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  std::size_t done = 0;
  while (done < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // When the time has run out, 0 is passed instead of giving up, so bytes that have already
    // arrived are still read.
    const long n = ReadSome(buffer + done, size - done, static_cast<int>(left < 0 ? 0 : left));
    // The stream ending early is a failure too, and the bytes read so far are not put back.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool CLoopbackStream::ReadFrame(std::vector<std::uint8_t>* frame, int timeoutMs) {
  std::uint8_t header[4];
  if (!ReadExactly(header, sizeof header, timeoutMs)) return false;
  frame->resize(LoadLe32(header));
  return frame->empty() || ReadExactly(frame->data(), frame->size(), timeoutMs);
}

bool CLoopbackStream::WaitForEnd(int timeoutMs) {
  const auto deadline = After(timeoutMs);
  std::uint8_t skipped[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Checked on each round, so a peer that keeps sending cannot hold the call past its deadline.
    if (left < 0) return false;
    const long n = ReadSome(skipped, sizeof skipped, static_cast<int>(left));
    if (n == 0 || n == -2) return true;  // a reset counts as an end
    if (n < 0) return false;
  }
}

void CLoopbackStream::Close() {
  netsock::Close(fd_);
  fd_ = -1;
}

CLoopbackListener::~CLoopbackListener() { netsock::Close(fd_); }

bool CLoopbackListener::Listen(std::uint16_t port) {
  netsock::Close(fd_);
  // MakeLoopbackPair listens on port 0 and then connects to Port(), so port_ has to receive the
  // port actually chosen.
  fd_ = netsock::ListenLoopback(port, &port_);
  return fd_ >= 0;
}

bool CLoopbackListener::Accept(CLoopbackStream* stream, int timeoutMs) {
  if (fd_ < 0 || !WaitFor(fd_, POLLIN, After(timeoutMs))) return false;
  // Reached only once a connection is waiting; after a timeout the stream keeps the one it had.
  stream->Close();
  stream->fd_ = netsock::Accept(fd_);
  return stream->fd_ >= 0;
}

bool MakeLoopbackPair(CLoopbackStream* a, CLoopbackStream* b) {
  CLoopbackListener listener;
  // One thread can do both ends, because the system completes the connect from the listening queue
  // before Accept is called. The listener closes on return without ending the accepted connection.
  return listener.Listen(0) && a->Connect(listener.Port(), 5000) && listener.Accept(b, 5000);
}
