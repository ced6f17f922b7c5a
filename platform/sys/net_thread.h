#pragma once
// The transport thread of a server or a client and the signal that wakes it from its wait on the
// sockets: other threads wake it when they have queued bytes or a request for it.
#include <atomic>
#include <functional>
#include <thread>

#include "platform/sys/net_session.h"

class CNetThread {
 public:
  CNetThread() = default;
  CNetThread(const CNetThread&) = delete;
  CNetThread& operator=(const CNetThread&) = delete;
  ~CNetThread() { Stop(); }

  NetResult Start(std::function<void()> run);
  bool Running() const { return thread_.joinable(); }
  // For the thread's own loop.
  bool Stopping() const { return stop_; }
  int WakeFd() const { return wakeFd_; }
  void DrainWake() const;
  // From any thread while running.
  void Wake() const;
  // Asks the loop to end, waits for it and closes the signal.
  void Stop();

 private:
  int wakeFd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};
