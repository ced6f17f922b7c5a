#include "platform/console_input.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <iterator>

namespace {

// One byte of standard input: 1 read, 0 at its end (or on an error other than an interruption).
int ReadByte(unsigned char& byte) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return 1;
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

// The terminal's settings while a key is awaited in raw mode, so that a signal that ends the program
// then still gives the user back a terminal that echoes.
struct termios g_saved;
volatile sig_atomic_t g_raw = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

void RestoreAndEnd(int signal) {
  if (g_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Raw mode for one key: no line editing, no echo, one byte at a time; signals still work.
class RawTerminal {
 public:
  RawTerminal() {
    if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
    struct termios raw = g_saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      struct sigaction action = {};
      action.sa_handler = RestoreAndEnd;
      sigemptyset(&action.sa_mask);
      sigaction(kEndingSignals[i], &action, &previous_[i]);
    }
    g_raw = 1;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    if (!g_raw) return;
    g_raw = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
      sigaction(kEndingSignals[i], &previous_[i], nullptr);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  bool active_ = false;
  struct sigaction previous_[std::size(kEndingSignals)] = {};
};

}  // namespace

bool ConsoleReadLine(std::string& line) {
  line.clear();
  unsigned char byte = 0;
  bool any = false;
  while (ReadByte(byte)) {
    any = true;
    if (byte == '\n') break;
    line.push_back(static_cast<char>(byte));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

int ConsoleReadKey(const std::function<void()>& ask) {
  unsigned char byte = 0;
  if (!isatty(STDIN_FILENO)) {
    if (ask) ask();
    return ReadByte(byte) ? byte : -1;
  }
  RawTerminal raw;
  if (ask) ask();
  return ReadByte(byte) ? byte : -1;
}
