// The compiler on a terminal (a pseudo-terminal here): its questions take one key as it is pressed,
// without Enter and without echo, and the terminal is as it was afterwards.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>


#include "tests/model_compiler/compiler/compiler_fixture.h"
#include "tests/model_compiler/compiler/compiler_process.h"

namespace {

class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
  }
  ~Terminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool Start(const std::string& folder) {
    if (slave_.empty()) return false;
    const std::string program = ctest::CompilerProgram();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int fd = open(slave_.c_str(), O_RDWR);
      if (fd < 0 || dup2(fd, 0) < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || chdir(folder.c_str()) != 0) _exit(126);
      unsetenv("DISPLAY");
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid_ > 0;
  }

  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  // Everything the program wrote until the text appears (or the program ends), however long a loaded
  // machine takes.
  std::string ReadUntil(const std::string& text) {
    while (seen_.find(text) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t at = seen_.find(text);
    if (at == std::string::npos) return seen_;
    std::string out = seen_.substr(0, at + text.size());
    seen_.erase(0, at + text.size());
    return out;
  }

  ChildExit Wait() {
    int status = 0;
    const bool reaped = child_process_detail::Reap(pid_, &status);
    pid_ = 0;
    return reaped ? ChildExit::FromWaitStatus(status) : ChildExit{};
  }
  // What the program wrote that no ReadUntil has taken.
  const std::string& Unread() const { return seen_; }

  bool Echoes() const {
    termios t{};
    return tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
  }

 private:
  int master_ = -1;
  std::string slave_;
  pid_t pid_ = 0;
  std::string seen_;
};

using TerminalTest = ctest::CompilerTest;

TEST_F(TerminalTest, KeysOnATerminalNeedNoEnterAndAreNotEchoed) {
  WriteFrame("cube", mbytes::Cube());
  WriteScript("cube", "add_anim( \"idle\", \"cube\", 1 );");
  Terminal terminal;
  ASSERT_TRUE(terminal.Start(root_.Path().string()));
  terminal.ReadUntil("compile it.\r\n");
  terminal.Type("cube\n");
  const std::string compiled = terminal.ReadUntil("Continue compiling (y/n)?\r\n");
  // The question shows only once the terminal takes single keys, so a key pressed at once is not echoed.
  EXPECT_FALSE(terminal.Echoes());
  EXPECT_NE(compiled.find("cube\r\n"), std::string::npos) << compiled;  // the line is echoed as typed
  EXPECT_NE(compiled.find("Compilation complete."), std::string::npos) << compiled;
  terminal.Type("y");
  // The key alone answered: the dialogue starts again without Enter, and the key was not echoed.
  EXPECT_EQ(terminal.ReadUntil("Type \"cmplall\""), "\r\n\r\n\r\n\r\nType \"cmplall\"");
  terminal.ReadUntil("compile it.\r\n");
  terminal.Type("cube\n");
  terminal.ReadUntil("Continue compiling (y/n)?\r\n");
  terminal.Type("n");
  EXPECT_EQ(terminal.ReadUntil("Press any key to exit.\r\n"), "\r\n\r\nPress any key to exit.\r\n");
  EXPECT_FALSE(terminal.Echoes());
  terminal.Type("q");
  EXPECT_TRUE(ChildEndedWith(terminal.Wait(), 0, "(on the terminal) " + terminal.Unread()));
  EXPECT_TRUE(terminal.Echoes());
}

}  // namespace
