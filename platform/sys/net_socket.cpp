/*
 * Wraps the Linux socket calls of the transport and turns their errno results into small return
 * codes. Listening and connecting sockets are bound to the loopback address and start out
 * non-blocking, so callers wait in poll and then read, write or accept until nothing more is
 * possible. An eventfd serves as the wake signal for that same poll.
 */
#include "platform/sys/net_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

namespace netsock {

namespace {

sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Small messages go out at once instead of waiting for more.
void NoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

int ListenLoopback(std::uint16_t port, std::uint16_t* bound) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Lets a restarted server bind its port while old connections are still in TIME_WAIT.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = LoopbackAddress(port);
  socklen_t length = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    ::close(fd);
    return -1;
  }
  // getsockname has overwritten the address, so this is the real port even when 0 was asked for.
  if (bound != nullptr) *bound = ntohs(a.sin_port);
  return fd;
}

int Accept(int listenFd) {
  // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is
  // requested again.
  const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) NoDelay(fd);
  return fd;
}

int StartConnect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  NoDelay(fd);
  sockaddr_in a = LoopbackAddress(port);
  // EINPROGRESS is the usual answer of a non-blocking connect, not a failure.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reading SO_ERROR also clears it, so ask once and keep the answer.
int ConnectError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

long Read(int fd, std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
  }
}

// Sends both parts with one call and may stop anywhere: with sizes 4 and 10, a result of 6 means
// all of the first and 2 bytes of the second.
long Write(int fd, const std::uint8_t* a, std::size_t aSize, const std::uint8_t* b, std::size_t bSize) {
  iovec parts[2] = {{const_cast<std::uint8_t*>(a), aSize}, {const_cast<std::uint8_t*>(b), bSize}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = bSize != 0 ? 2 : 1;
  for (;;) {
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

int UnsentBytes(int fd) {
  int bytes = 0;
  return ::ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

std::uint32_t RoundTripMs(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return 0;
  // The kernel counts in microseconds: 1499 gives 1, 1500 gives 2, and anything under 500 gives 0.
  return (info.tcpi_rtt + 500) / 1000;
}

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

int MakeWakeFd() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void SignalWake(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

// One read resets the counter, so several signals collapse into a single wake.
void DrainWake(int fd) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
}

}  // namespace netsock
