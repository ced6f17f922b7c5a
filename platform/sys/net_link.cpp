/*
 * Sends framed messages over one socket and feeds arriving bytes to the frame reader. Send and
 * SendFramed both go through Queue, which tries the socket first and keeps the remainder in out_;
 * Flush later writes that remainder in order. The sending state is guarded by lock_, while
 * ReadAvailable takes no lock and so must not run alongside Shut.
 */
#include "platform/sys/net_link.h"

#include "platform/sys/net_socket.h"

NetResult CNetLink::Send(std::span<const std::uint8_t> bytes, bool* becamePending) {
  *becamePending = false;
  if (bytes.size() > kNetFrameCap) return NetResult::TooLarge;
  if (bytes.empty()) return NetResult::Ok;  // an empty message carries nothing and is never delivered
  std::uint8_t header[kNetFrameHeaderBytes];
  StoreNetFrameHeader(header, static_cast<std::uint32_t>(bytes.size()));
  return Queue(header, sizeof header, bytes.data(), bytes.size(), becamePending);
}

NetResult CNetLink::SendFramed(const std::vector<std::uint8_t>& framed, bool* becamePending) {
  *becamePending = false;
  return Queue(framed.data(), framed.size(), nullptr, 0, becamePending);
}

NetResult CNetLink::Queue(const std::uint8_t* head, std::size_t headSize, const std::uint8_t* body,
                          std::size_t bodySize, bool* becamePending) {
  std::lock_guard<std::mutex> guard(lock_);
  if (fd_ < 0 || failed_) return NetResult::ConnectionLost;
  const std::size_t waiting = out_.size() - outStart_;
  // A message is refused whole, before any write, so a full queue leaves no partial frame in the
  // stream.
  if (waiting + headSize + bodySize > kNetMaxQueuedBytes) return NetResult::QueueFull;
  const std::size_t total = headSize + bodySize;
  std::size_t done = 0;
  // Direct writing is allowed only when nothing waits; otherwise these bytes would overtake older
  // ones and could land inside a half-sent frame.
  if (waiting == 0) {
    const long n = netsock::Write(fd_, head, headSize, body, bodySize);
    if (n < 0) {
      failed_ = true;  // the thread sees the socket fail and ends the link
      return NetResult::ConnectionLost;
    }
    done = static_cast<std::size_t>(n);
    written_ += done;
  }
  streamEnd_ += total;
  if (done == total) return NetResult::Ok;
  if (outStart_ == out_.size()) {
    out_.clear();
    outStart_ = 0;
  }
  // The socket may stop inside the header. With a 4-byte header, a 10-byte body and done = 2, the
  // last 2 header bytes and the whole body are kept; with done = 9 the other branch keeps the body
  // from offset 5.
  if (done < headSize) {
    out_.insert(out_.end(), head + done, head + headSize);
    if (bodySize != 0) out_.insert(out_.end(), body, body + bodySize);
  } else {
    out_.insert(out_.end(), body + (done - headSize), body + bodySize);
  }
  // Only messages with bytes left over get an entry; FlushLocked drops it once written_ reaches
  // this position.
  messageEnds_.push_back(streamEnd_);
  *becamePending = waiting == 0;
  return NetResult::Ok;
}

bool CNetLink::HasPending() const {
  std::lock_guard<std::mutex> guard(lock_);
  return outStart_ < out_.size();
}

bool CNetLink::Flush() {
  std::lock_guard<std::mutex> guard(lock_);
  return FlushLocked();
}

bool CNetLink::FlushLocked() {
  while (fd_ >= 0 && !failed_ && outStart_ < out_.size()) {
    const long n = netsock::Write(fd_, out_.data() + outStart_, out_.size() - outStart_);
    if (n < 0) failed_ = true;
    // Zero ends the loop without failing the link, and the bytes stay queued for a later flush.
    if (n <= 0) break;
    outStart_ += static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  while (!messageEnds_.empty() && messageEnds_.front() <= written_) messageEnds_.pop_front();
  if (outStart_ == out_.size()) {
    out_.clear();
    outStart_ = 0;
  } else if (outStart_ > (1u << 20) && outStart_ > out_.size() / 2) {
    // Erasing moves the remaining bytes, so it waits until more than 1 MiB, and more than half of
    // the buffer, has been sent; fewer bytes are then moved than dropped.
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outStart_));
    outStart_ = 0;
  }
  return !failed_;
}

CNetLink::ReadResult CNetLink::ReadAvailable(std::size_t budget) {
  std::uint8_t buffer[16384];
  while (budget > 0) {
    // Asking for no more than the budget keeps the subtraction below from wrapping. A budget of
    // 20000 allows a first read of 16384 and then at most 3616.
    const long n = netsock::Read(fd_, buffer, sizeof buffer < budget ? sizeof buffer : budget);
    if (n == 0) return ReadResult::Ended;
    if (n == -1) return ReadResult::Open;
    if (n < 0) return ReadResult::Failed;
    reader_.Append(buffer, static_cast<std::size_t>(n));
    budget -= static_cast<std::size_t>(n);
  }
  return ReadResult::Open;
}

void CNetLink::Shut() {
  std::lock_guard<std::mutex> guard(lock_);
  netsock::Close(fd_);
  // Set under the lock, so a sender that comes next sees -1 and does not write to a descriptor
  // number the system may have reused.
  fd_ = -1;
}

NetSendQueueInfo CNetLink::QueueInfo() const {
  std::lock_guard<std::mutex> guard(lock_);
  NetSendQueueInfo info;
  info.messages = static_cast<int>(messageEnds_.size());
  const std::size_t waiting = out_.size() - outStart_;
  info.bytes = static_cast<int>(waiting) + (fd_ >= 0 ? netsock::UnsentBytes(fd_) : 0);
  return info;
}

NetConnectionInfo CNetLink::ConnectionInfo() const {
  std::lock_guard<std::mutex> guard(lock_);
  NetConnectionInfo info;
  if (fd_ >= 0) info.roundTripMs = netsock::RoundTripMs(fd_);
  return info;
}
