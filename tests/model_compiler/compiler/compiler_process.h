#pragma once
// Test helper: runs the model_compiler program in a folder with the given text as its standard input (a
// file, as when input is piped), without a display, optionally under a limit on the size of the files it
// may write (with SIGXFSZ ignored, so an oversized write fails instead of ending the program).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/read_file.h"

extern char** environ;

namespace ctest {

struct CompilerRun {
  bool exited = false;
  bool timedOut = false;  // still running at the time limit: it was killed
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string CompilerProgram() { return std::string(MORVANE_BINARY_DIR) + "/model_compiler"; }

inline CompilerRun RunCompiler(const std::filesystem::path& folder, const std::string& input,
                               long fileSizeLimit = -1, int secondsLimit = 120) {
  const std::filesystem::path io = folder / ".compiler_io";
  std::filesystem::create_directories(io);
  const std::string in = (io / "in").string(), out = (io / "out").string(), err = (io / "err").string();
  std::ofstream(in, std::ios::binary) << input;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string program = CompilerProgram();
  const std::string dir = folder.string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fdIn = open(in.c_str(), O_RDONLY);
    const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdIn < 0 || fdOut < 0 || fdErr < 0 || dup2(fdIn, 0) < 0 || dup2(fdOut, 1) < 0 || dup2(fdErr, 2) < 0) _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  CompilerRun run;
  int status = 0;
  // A program stuck (on a file that never answers) is killed at the limit instead of stalling the suite.
  pid_t waited = 0;
  for (int tick = 0; pid > 0 && tick < secondsLimit * 50; ++tick) {
    waited = waitpid(pid, &status, WNOHANG);
    if (waited != 0) break;
    usleep(20000);
  }
  if (pid > 0 && waited == 0) {
    kill(pid, SIGKILL);
    waited = waitpid(pid, &status, 0);
    run.timedOut = true;
  }
  if (pid > 0 && waited == pid && !run.timedOut) {
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
  }
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::filesystem::remove_all(io);
  return run;
}

}  // namespace ctest
