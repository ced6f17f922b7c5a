// The process's answers to SIGPIPE, SIGTERM and SIGINT, each case in a forked child of its own, since the
// dispositions it sets last for the whole process.
#include "platform/sys/process_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "tests/support/child_process.h"
#include "tests/support/patience.h"

namespace {

// Child exit codes that say which step of a case went wrong.
constexpr int kWriteDidNotFail = 20;
constexpr int kNotEpipe = 21;
constexpr int kNoShell = 22;
constexpr int kShellKeptGoing = 23;
constexpr int kNotAsked = 24;
constexpr int kOutlivedTheRequest = 25;
constexpr int kDispositionChanged = 26;

// A forked child that runs `body` and tells its parent by a byte on `toParent` when it reaches a step;
// Wait() reaps it.
class ForkedChild {
 public:
  bool Start(const std::function<int(int toParent)>& body) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      _exit(body(fds[1]));
    }
    close(fds[1]);
    fromChild_ = fds[0];
    return pid_ > 0;
  }
  ~ForkedChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (fromChild_ >= 0) close(fromChild_);
  }
  // The next step the child reports; 0 when it ended first.
  char Step() {
    char step = 0;
    ssize_t n;
    do n = read(fromChild_, &step, 1);
    while (n < 0 && errno == EINTR);
    return n == 1 ? step : 0;
  }
  void Signal(int signal) { kill(pid_, signal); }
  ChildExit Wait() {
    int status = 0;
    const bool reaped = pid_ > 0 && child_process_detail::Reap(pid_, &status);
    pid_ = 0;
    return reaped ? ChildExit::FromWaitStatus(status) : ChildExit{};
  }

 private:
  pid_t pid_ = 0;
  int fromChild_ = -1;
};

void Tell(int toParent, char step) {
  ssize_t n;
  do n = write(toParent, &step, 1);
  while (n < 0 && errno == EINTR);
}

// Waits for SIGTERM or SIGINT with both held back in between, so that none comes between the look at the
// flag and the wait.
void WaitUntilAsked() {
  sigset_t held, previous;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGINT);
  sigprocmask(SIG_BLOCK, &held, &previous);
  while (!procsignals::TerminationAsked()) sigsuspend(&previous);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Waits for signals for ever: only a handler that ends the process ends it.
[[noreturn]] void WaitForEver() {
  for (;;) pause();
}

TEST(ProcessSignalsTest, AWriteToAClosedPipeFailsAndWhatTheProcessStartsGetsTheDefaultBack) {
  ForkedChild child;
  ASSERT_TRUE(child.Start([](int) {
    procsignals::SurviveClosedPipes();
    int fds[2];
    if (pipe(fds) != 0) return kWriteDidNotFail;
    close(fds[0]);
    if (write(fds[1], "x", 1) != -1) return kWriteDidNotFail;
    if (errno != EPIPE) return kNotEpipe;
    // A program started from here (as the sanitizer runtime starts its symbolizer) ends by SIGPIPE as
    // programs do by default; an ignored SIGPIPE would have been inherited, and the shell would go on.
    const int shell = std::system("kill -PIPE $$; exit 0");
    if (shell == -1) return kNoShell;
    if (!WIFSIGNALED(shell) || WTERMSIG(shell) != SIGPIPE) return kShellKeptGoing;
    return 0;
  }));
  const ChildExit end = child.Wait();
  EXPECT_TRUE(ChildEndedWith(end, 0));
}

TEST(ProcessSignalsTest, AnIgnoredSigpipeThatTheProgramFoundIsLeftAsItIs) {
  ForkedChild child;
  ASSERT_TRUE(child.Start([](int) {
    signal(SIGPIPE, SIG_IGN);
    procsignals::SurviveClosedPipes();
    struct sigaction now = {};
    sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler == SIG_IGN ? 0 : kDispositionChanged;
  }));
  EXPECT_TRUE(ChildEndedWith(child.Wait(), 0));
}

// A request asks for the quit and the process goes on, however many times it comes; if it is still there
// when the grace is over, it ends with the status set for its end, whichever signal asked.
TEST(ProcessSignalsTest, ATerminationAsksForTheQuitAndEndsTheProcessWhenTheGraceIsOver) {
  const std::pair<int, int> cases[] = {{SIGTERM, 0}, {SIGINT, 1}};
  for (const auto& [asking, ending] : cases) {
    // Copies: a lambda cannot capture a structured binding.
    const int signal = asking, status = ending;
    SCOPED_TRACE(std::string(strsignal(signal)) + ", status " + std::to_string(status));
    ForkedChild child;
    ASSERT_TRUE(child.Start([status](int toParent) {
      procsignals::TakeTerminationSignals(1);
      if (procsignals::TerminationAsked()) return kNotAsked;
      procsignals::SetEndStatus(status == 0 ? 1 : 0);
      // Set again, only the last one counts.
      procsignals::SetEndStatus(status);
      Tell(toParent, 'r');
      WaitUntilAsked();
      Tell(toParent, 'a');
      WaitForEver();
    }));
    ASSERT_EQ(child.Step(), 'r');
    child.Signal(signal);
    // As GNU timeout delivers its one request: to the program, then again to its process group.
    child.Signal(signal);
    ASSERT_EQ(child.Step(), 'a') << "the child " << child.Wait().Description() << " at the request";
    EXPECT_TRUE(ChildEndedWith(child.Wait(), status));
  }
}

// While a box waits for a person the first request ends the process as the signal does by default, and a
// process forked meanwhile (SDL's box) ends with it.
TEST(ProcessSignalsTest, WhileABoxWaitsATerminationEndsTheProcessAndTheBoxsProcess) {
  int boxPipe[2];
  ASSERT_EQ(pipe2(boxPipe, O_CLOEXEC), 0);
  ForkedChild child;
  ASSERT_TRUE(child.Start([&boxPipe](int toParent) {
    close(boxPipe[0]);
    procsignals::TakeTerminationSignals(1000);
    procsignals::PersonWait wait;
    if (fork() == 0) {
      // The box's process: it keeps the pipe's writing end open for as long as it lives (and, should it
      // outlive the test, not for ever).
      alarm(static_cast<unsigned>(patience::kHangBound.count()));
      WaitForEver();
    }
    close(boxPipe[1]);
    Tell(toParent, 'r');
    WaitForEver();
    return kOutlivedTheRequest;
  }));
  close(boxPipe[1]);
  ASSERT_EQ(child.Step(), 'r');
  child.Signal(SIGTERM);
  const ChildExit end = child.Wait();
  EXPECT_TRUE(!end.exited && end.signal == SIGTERM) << "the child " << end.Description();
  // The pipe reads its end once the box's process, the last that holds it, is gone.
  pollfd gone = {boxPipe[0], POLLIN, 0};
  int ready;
  do ready = poll(&gone, 1, static_cast<int>(std::chrono::milliseconds(patience::kHangBound).count()));
  while (ready < 0 && errno == EINTR);
  char byte;
  EXPECT_TRUE(ready == 1 && read(boxPipe[0], &byte, 1) == 0) << "the box's process outlived the process that forked it";
  close(boxPipe[0]);
}

}  // namespace
