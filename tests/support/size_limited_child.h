#pragma once
// Test helper: runs a piece of this test program in a forked child whose files may not grow beyond a limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored so an oversized write fails instead of killing the child). Tests run
// as root in CI, where folder permissions stop nothing; a size limit still makes a writer fail part-way.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/support/child_process.h"

// How the child ended: status 0 when body answered true, 1 when false. Its stderr is this process's.
inline ChildExit RunWithFileSizeLimit(rlim_t bytes, const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!child_process_detail::LimitFileSize(static_cast<long>(bytes))) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || !child_process_detail::Reap(pid, &status)) return ChildExit{};
  return ChildExit::FromWaitStatus(status);
}
