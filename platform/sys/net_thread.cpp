/*
 * Runs one thread together with the eventfd that wakes it; Stop sets the flag, signals, joins and
 * only then closes the descriptor.
 */
#include "platform/sys/net_thread.h"

#include <system_error>

#include "platform/sys/net_socket.h"

NetResult CNetThread::Start(std::function<void()> run) {
  if (Running()) return NetResult::AlreadyBusy;
  // Created before the thread, whose loop polls it from the start.
  wakeFd_ = netsock::MakeWakeFd();
  if (wakeFd_ < 0) return NetResult::SystemError;
  stop_ = false;
  try {
    thread_ = std::thread(std::move(run));
  } catch (const std::system_error&) {
    netsock::Close(wakeFd_);
    wakeFd_ = -1;
    return NetResult::SystemError;
  }
  return NetResult::Ok;
}

void CNetThread::DrainWake() const { netsock::DrainWake(wakeFd_); }

void CNetThread::Wake() const { netsock::SignalWake(wakeFd_); }

void CNetThread::Stop() {
  if (!Running()) return;
  stop_ = true;
  Wake();
  thread_.join();
  netsock::Close(wakeFd_);
  wakeFd_ = -1;
}
