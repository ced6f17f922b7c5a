#pragma once
// A plain view of one loopback TCP connection with timeouts, for tests and measurements that speak to
// the transport byte by byte, play a peer that breaks the rules, or compare the transport with the bare
// socket.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CLoopbackStream {
 public:
  CLoopbackStream() = default;
  CLoopbackStream(const CLoopbackStream&) = delete;
  CLoopbackStream& operator=(const CLoopbackStream&) = delete;
  ~CLoopbackStream() { Close(); }

  bool Connect(std::uint16_t port, int timeoutMs);
  bool IsOpen() const { return fd_ >= 0; }
  // Every byte, waiting while the socket is full; false on an error or when the time runs out.
  bool WriteAll(std::span<const std::uint8_t> bytes, int timeoutMs);
  // Writes a u32 little-endian length and the bytes.
  bool WriteFrame(std::span<const std::uint8_t> bytes, int timeoutMs);
  // Up to size bytes once some arrive: the count, 0 at the end of the stream, -1 when the time ran out,
  // -2 on an error.
  long ReadSome(std::uint8_t* buffer, std::size_t size, int timeoutMs);
  bool ReadExactly(std::uint8_t* buffer, std::size_t size, int timeoutMs);
  // One length-prefixed frame.
  bool ReadFrame(std::vector<std::uint8_t>* frame, int timeoutMs);
  // True once the peer has closed (whatever it sent before is skipped).
  bool WaitForEnd(int timeoutMs);
  void Close();

 private:
  friend class CLoopbackListener;
  friend bool MakeLoopbackPair(CLoopbackStream* a, CLoopbackStream* b);
  int fd_ = -1;
};

class CLoopbackListener {
 public:
  CLoopbackListener() = default;
  CLoopbackListener(const CLoopbackListener&) = delete;
  CLoopbackListener& operator=(const CLoopbackListener&) = delete;
  ~CLoopbackListener();

  // On 127.0.0.1:port; 0 lets the system choose.
  bool Listen(std::uint16_t port = 0);
  std::uint16_t Port() const { return port_; }
  bool Accept(CLoopbackStream* stream, int timeoutMs);

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Two ends of one loopback TCP connection.
bool MakeLoopbackPair(CLoopbackStream* a, CLoopbackStream* b);
