#pragma once
// One stream connection of the transport: its socket, the frames arriving on it and the bytes waiting to
// go out. The transport thread reads, flushes and shuts the link; any thread may send on it. A send
// writes straight to the socket when nothing waits before it, so the usual message costs one call and
// no copy; what the socket does not take waits, in order, for the thread to flush it.
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "platform/sys/net_framing.h"
#include "platform/sys/net_session.h"

class CNetLink {
 public:
  enum class ReadResult { Open, Ended, Failed };

  explicit CNetLink(int fd) : fd_(fd) {}
  CNetLink(const CNetLink&) = delete;
  CNetLink& operator=(const CNetLink&) = delete;
  ~CNetLink() { Shut(); }

  // The socket; the transport thread's to poll.
  int Fd() const { return fd_; }

  // One framed message. *becamePending is set when bytes now wait where none did: the thread must be
  // woken to watch for the socket taking more.
  NetResult Send(std::span<const std::uint8_t> bytes, bool* becamePending);
  // Bytes already framed (a hello or a reply), queued behind whatever waits.
  NetResult SendFramed(const std::vector<std::uint8_t>& framed, bool* becamePending);
  bool HasPending() const;
  // Writes what waits; false when the socket failed.
  bool Flush();

  // Reads what the socket holds, up to `budget` bytes, into the frame reader.
  ReadResult ReadAvailable(std::size_t budget);
  CNetFrameReader& Reader() { return reader_; }

  // Closes the socket; later sends fail with ConnectionLost.
  void Shut();

  NetSendQueueInfo QueueInfo() const;
  NetConnectionInfo ConnectionInfo() const;

 private:
  NetResult Queue(const std::uint8_t* head, std::size_t headSize, const std::uint8_t* body, std::size_t bodySize,
                  bool* becamePending);
  bool FlushLocked();

  mutable std::mutex lock_;
  int fd_;
  bool failed_ = false;
  std::vector<std::uint8_t> out_;
  std::size_t outStart_ = 0;
  // Stream positions where queued messages end, and how far the socket has taken the stream.
  std::deque<std::uint64_t> messageEnds_;
  std::uint64_t streamEnd_ = 0;
  std::uint64_t written_ = 0;
  CNetFrameReader reader_;
};
