#pragma once
// Test helper: runs a program (or this test program again) as a child process with an adjusted
// environment and working folder, its output sent to files, and waits for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/read_file.h"

extern char** environ;

struct ChildSpec {
  std::vector<std::string> argv;      // argv[0] is the program; without a "/" it is looked up on PATH
  std::vector<std::string> dropEnv;   // variable names removed from this process's environment
  std::vector<std::string> addEnv;    // "NAME=value" entries, each replacing any of the same name
  std::filesystem::path workDir;      // empty: this process's working folder
  std::filesystem::path stdinFile;    // empty: shared with this process
  std::filesystem::path stdoutFile;   // empty: shared with this process
  std::filesystem::path stderrFile;   // empty: shared with this process
  long fileSizeLimit = -1;            // bytes a file may grow to (SIGXFSZ ignored, so a write fails); -1: none
};

// How a child ended, as its parent saw it.
struct ChildExit {
  bool started = false;
  bool exited = false;  // ended by exit rather than by a signal
  int exitCode = -1;
  int signal = 0;       // the signal that ended it, when it did not exit
  bool Passed() const { return exited && exitCode == 0; }

  static ChildExit FromWaitStatus(int status) {
    ChildExit end;
    end.started = true;
    end.exited = WIFEXITED(status);
    end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
  }

  // "exited with status 3", "was ended by signal 13 (Broken pipe)", ...
  std::string Description() const {
    if (!started) return "did not start (or could not be waited for)";
    if (exited) return "exited with status " + std::to_string(exitCode);
    if (signal != 0) return "was ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "ended in a way its wait status does not say";
  }
};

// The judgement of a child's end: it exited with `status`. Otherwise the failure says how it did end and
// what it wrote to stderr (or where that went).
inline ::testing::AssertionResult ChildEndedWith(const ChildExit& end, int status, const std::string& stderrText) {
  if (end.exited && end.exitCode == status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the child " << end.Description() << " (status " << status
                                       << " was wanted); its stderr:\n"
                                       << stderrText;
}

inline ::testing::AssertionResult ChildEndedWith(const ChildExit& end, int status,
                                                 const std::filesystem::path& stderrFile) {
  return ChildEndedWith(end, status, ReadFile(stderrFile));
}

// For a child that wrote to this process's stderr: its lines are in the test's own output.
inline ::testing::AssertionResult ChildEndedWith(const ChildExit& end, int status) {
  return ChildEndedWith(end, status, std::string("(written to this test's own stderr)"));
}

namespace child_process_detail {

inline std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

inline bool Listed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

inline std::vector<std::string> ChildEnvironment(const ChildSpec& spec) {
  std::vector<std::string> drop = spec.dropEnv;
  for (const std::string& entry : spec.addEnv) drop.push_back(NameOf(entry));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!Listed(drop, NameOf(*e))) env.emplace_back(*e);
  env.insert(env.end(), spec.addEnv.begin(), spec.addEnv.end());
  return env;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only async-signal-safe calls between fork and exec.
inline bool RedirectTo(const char* file, int fd) {
  if (!*file) return true;
  const int out = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return false;
  const bool ok = dup2(out, fd) == fd;
  close(out);
  return ok;
}

inline bool ReadFrom(const char* file) {
  if (!*file) return true;
  const int in = open(file, O_RDONLY);
  if (in < 0) return false;
  const bool ok = dup2(in, 0) == 0;
  close(in);
  return ok;
}

inline bool LimitFileSize(long bytes) {
  if (bytes < 0) return true;
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Waits for `pid`, through signals that interrupt the wait; false when it cannot be waited for.
inline bool Reap(pid_t pid, int* status, int options = 0) {
  pid_t got;
  do got = waitpid(pid, status, options);
  while (got < 0 && errno == EINTR);
  return got == pid;
}

}  // namespace child_process_detail

// One child process; Wait() (or the destructor, which kills it first) reaps it.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }

  bool Start(const ChildSpec& spec) {
    using namespace child_process_detail;
    if (spec.argv.empty()) return false;
    // Everything the child needs is made before the fork.
    std::vector<std::string> env = ChildEnvironment(spec);
    std::vector<std::string> args = spec.argv;
    std::vector<char*> envp = Pointers(env);
    std::vector<char*> argv = Pointers(args);
    const std::string dir = spec.workDir.string();
    const std::string outFile = spec.stdoutFile.string();
    const std::string errFile = spec.stderrFile.string();
    const std::string inFile = spec.stdinFile.string();
    const pid_t pid = fork();
    if (pid == 0) {
      // A test that dies takes its children with it: a game or display server left running would hold the
      // test's output open, and the run would wait on it until its time-out.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
      if (!ReadFrom(inFile.c_str()) || !RedirectTo(outFile.c_str(), 1) || !RedirectTo(errFile.c_str(), 2)) _exit(126);
      if (!LimitFileSize(spec.fileSizeLimit)) _exit(126);
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (pid < 0) return false;
    pid_ = pid;
    return true;
  }

  // True once the child has ended; its end is then what Wait() returns.
  bool Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (!child_process_detail::Reap(pid_, &status, WNOHANG)) return false;
    Record(status);
    return true;
  }

  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }

  // The child's process id while it runs (0 once reaped), for what /proc says of it.
  pid_t Pid() const { return pid_; }

  ChildExit Wait() {
    if (pid_ > 0) {
      int status = 0;
      if (child_process_detail::Reap(pid_, &status)) Record(status);
      else pid_ = 0;
    }
    return exit_;
  }

 private:
  void Record(int status) {
    pid_ = 0;
    exit_ = ChildExit::FromWaitStatus(status);
  }

  pid_t pid_ = 0;
  ChildExit exit_;
};

// Runs the child to its end.
inline ChildExit RunChild(const ChildSpec& spec) {
  ChildProcess child;
  if (!child.Start(spec)) return ChildExit{};
  return child.Wait();
}

// Runs a data generator of tools/ with no arguments in a game root; its output is dropped, its stderr
// kept in `stderrFile`.
inline ChildExit RunDataTool(const std::filesystem::path& tool, const std::filesystem::path& root,
                             const std::filesystem::path& stderrFile) {
  ChildSpec spec;
  spec.argv = {tool.string()};
  spec.workDir = root;
  spec.stdoutFile = "/dev/null";
  spec.stderrFile = stderrFile;
  return RunChild(spec);
}

inline std::string ThisExecutable() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// Runs this test program again with the given gtest filter and environment changes. The child's report
// and its stderr go to files under the test temp folder, named with this process's id since that folder is
// shared (its skip lines would make ctest count the parent as skipped); when the child fails, the failure
// says how it ended and holds both. True when the child passed.
inline bool RunThisTestInChild(const std::string& filter, const std::vector<std::string>& dropEnv,
                               const std::vector<std::string>& addEnv, const std::string& logName) {
  ChildSpec spec;
  spec.argv = {ThisExecutable(), "--gtest_filter=" + filter};
  spec.dropEnv = dropEnv;
  spec.addEnv = addEnv;
  spec.stdoutFile = ::testing::TempDir() + std::to_string(getpid()) + "_" + logName;
  spec.stderrFile = spec.stdoutFile.string() + ".stderr";
  if (spec.argv[0].empty()) return false;
  const ::testing::AssertionResult passed = ChildEndedWith(RunChild(spec), 0, spec.stderrFile);
  if (!passed) ADD_FAILURE() << "child " << filter << ": " << passed.message() << "\n--- its report:\n" << ReadFile(spec.stdoutFile);
  return passed;
}
