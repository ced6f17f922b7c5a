#include "platform/sys/process_signals.h"

#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace procsignals {
namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read and written by signal handlers");
static_assert(std::atomic<pid_t>::is_always_lock_free, "shared with the box's process");

std::atomic<bool> g_asked{false};
std::atomic<bool> g_graceRunning{false};
std::atomic<int> g_graceSeconds{0};
std::atomic<int> g_endStatus{0};
std::atomic<bool> g_personWaits{false};
pid_t g_boxParent = 0;
// The process of the box now waiting, which that process writes itself as it starts: a page shared across
// the fork, made before the first box.
std::atomic<pid_t>* g_boxChild = nullptr;

void NothingOnClosedPipe(int) {}

void OnTermination(int signal) {
  if (g_personWaits.load()) {
    // Held while this handler runs, the signal comes again as it returns, and then does what it does by
    // default.
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  g_asked.store(true);
  if (!g_graceRunning.exchange(true)) alarm(static_cast<unsigned>(g_graceSeconds.load()));
}

void OnGraceOver(int) {
  constexpr char kSaid[] = "morvane: the quit asked for did not end the game in time; it ends now\n";
  // Only async-signal-safe calls here. The line is left out where its write would wait (a stderr that
  // nobody reads may be what holds the game up).
  pollfd out = {STDERR_FILENO, POLLOUT, 0};
  if (poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
  }
  _exit(g_endStatus.load());
}

// No SA_RESTART, as SDL's own handler had none: a write blocked when the signal comes returns, so that the
// frame loop can get on to the quit.
void Install(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// In a child forked while a box waits (SDL's box process): it ends when the game does, whoever ends it.
void BoxChildEndsWithTheGame() {
  if (!g_personWaits.load()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_boxParent) _exit(1);
  if (g_boxChild != nullptr) g_boxChild->store(getpid());
}

}  // namespace

void SurviveClosedPipes() {
  struct sigaction current = {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action = {};
  action.sa_handler = NothingOnClosedPipe;
  sigemptyset(&action.sa_mask);
  // The write that raised it fails with EPIPE either way; nothing else is interrupted.
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

void TakeTerminationSignals(int graceSeconds) {
  // SDL would put its own handlers in place as its event system starts, and those only file a quit
  // message, whatever stands in the way of its being read.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  g_graceSeconds.store(graceSeconds > 0 ? graceSeconds : 1);
  Install(SIGALRM, OnGraceOver);
  Install(SIGTERM, OnTermination);
  Install(SIGINT, OnTermination);
}

bool TerminationAsked() { return g_asked.load(); }

void SetEndStatus(int status) { g_endStatus.store(status); }

PersonWait::PersonWait() {
  static const bool forksWatched = pthread_atfork(nullptr, nullptr, BoxChildEndsWithTheGame) == 0;
  (void)forksWatched;
  static std::atomic<pid_t>* const shared = [] {
    void* page = mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : new (page) std::atomic<pid_t>(0);
  }();
  g_boxChild = shared;
  if (g_boxChild != nullptr) g_boxChild->store(0);
  g_boxParent = getpid();
  g_personWaits.store(true);
}

PersonWait::~PersonWait() {
  g_personWaits.store(false);
  if (g_boxChild != nullptr) g_boxChild->store(0);
}

bool EndWaitingBox() {
  const pid_t box = g_personWaits.load() && g_boxChild != nullptr ? g_boxChild->load() : 0;
  return box > 0 && kill(box, SIGKILL) == 0;
}

}  // namespace procsignals
