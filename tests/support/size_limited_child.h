#pragma once
// Test helper: runs a piece of this test program in a forked child whose files may not grow beyond a limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored so an oversized write fails instead of killing the child). Tests run
// as root in CI, where folder permissions stop nothing; a size limit still makes a writer fail part-way.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The child's exit code: 0 when body answered true, 1 when false; -1 when it did not end normally.
inline int RunWithFileSizeLimit(rlim_t bytes, const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
