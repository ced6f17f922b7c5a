#pragma once
// Test helper for readers that must not wait on a FIFO: runs the read and, should it never come back by
// itself (an open or read that waits for a writer waits for ever), opens the FIFO's other end once so that
// the read returns and the test fails with a message instead of hanging. Whether the read returned by itself
// is the answer, not how long it took, so a loaded machine cannot fail it.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/patience.h"

// True when `read` came back without the watch opening the writer's end of `path` (a FIFO or anything else).
inline bool ReturnedWithoutAWriter(const std::filesystem::path& path, const std::function<void()>& read) {
  std::atomic<bool> done{false};
  std::atomic<bool> unblocked{false};
  std::thread watch([&] {
    const auto limit = std::chrono::steady_clock::now() + patience::kHangBound;
    while (!done && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done) return;
    unblocked = true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  read();
  done = true;
  watch.join();
  return !unblocked;
}
