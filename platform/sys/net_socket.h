#pragma once
// The few socket calls the transport makes, on loopback TCP only. Every socket is non-blocking and
// closed on exec; none raises SIGPIPE.
#include <cstddef>
#include <cstdint>

namespace netsock {

// A socket listening on 127.0.0.1:port (0: the system picks); the bound port in *bound. -1 on failure.
int ListenLoopback(std::uint16_t port, std::uint16_t* bound);
// The next waiting connection, or -1 when none waits (or the call failed).
int Accept(int listenFd);
// Starts a connection to 127.0.0.1:port; -1 on failure. Done once the socket is writable: ask
// ConnectError then.
int StartConnect(std::uint16_t port);
// 0 when the connection was made, else the error.
int ConnectError(int fd);

// Bytes read (0 at the end of the stream); -1 when nothing is waiting; -2 on an error.
long Read(int fd, std::uint8_t* buffer, std::size_t size);
// Bytes written, 0 when the socket takes nothing now; -1 on an error.
long Write(int fd, const std::uint8_t* a, std::size_t aSize, const std::uint8_t* b = nullptr, std::size_t bSize = 0);

// Bytes the socket holds that the peer has not acknowledged; 0 when unknown.
int UnsentBytes(int fd);
// The smoothed round-trip time in milliseconds (rounded); 0 when unknown.
std::uint32_t RoundTripMs(int fd);

void Close(int fd);

// An eventfd that wakes a thread waiting in poll.
int MakeWakeFd();
void SignalWake(int fd);
void DrainWake(int fd);
}  // namespace netsock
