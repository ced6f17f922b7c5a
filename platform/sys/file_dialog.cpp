/*
 * Asks the player for a file by running zenity as a child process and reading the path it prints.
 * RunOpenFileDialog turns the request into arguments, runs the program and trims its output. An
 * environment variable answers instead when the run is headless or zenity cannot be started; a
 * dialog that ran and was cancelled does not fall back to it.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/sys/files.h"

extern char** environ;

namespace {

// Runs the program, found on PATH, with the arguments as given (no shell, so nothing in them is
// interpreted) and collects its standard output. False when it could not be started (not installed).
bool RunAndCapture(const std::string& program, const std::vector<std::string>& args, std::string& output,
                   int& exitCode) {
  int pipefd[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes as its
  // standard output stays open.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (rc != 0) {
    ::close(pipefd[0]);
    return false;
  }
  char buffer[4096];
  // Reads to end of file before waiting: a child blocked on a full pipe would never exit.
  for (;;) {
    ssize_t n = ::read(pipefd[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipefd[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child ended by a signal gives -1, which the caller takes like any other nonzero code: no
  // file chosen.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool AnswerFromEnvironment(std::string& chosen) {
  const char* answer = std::getenv("MORVANE_OPEN_FILE");
  if (!answer || !*answer) return false;
  chosen = answer;
  return true;
}

}  // namespace

namespace sysfiles {

std::vector<std::string> OpenDialogArguments(const OpenDialogRequest& request) {
  std::vector<std::string> args = {"--file-selection"};
  if (!request.title.empty()) args.push_back("--title=" + request.title);
  if (!request.initialFolder.empty()) {
    std::string folder = request.initialFolder;
    // The closing slash makes zenity open inside the folder: "/home/maps" without it would mean
    // the entry "maps" in "/home".
    if (folder.back() != '/') folder += '/';
    args.push_back("--filename=" + folder);
  }
  for (const auto& [description, patterns] : request.filters) {
    // A description "Maps" with patterns "*.a" and "*.b" becomes "Maps | *.a *.b".
    std::string filter = description + " |";
    for (const std::string& p : patterns) filter += " " + p;
    args.push_back("--file-filter=" + filter);
  }
  return args;
}

bool RunOpenFileDialog(const OpenDialogRequest& request, std::string& chosen) {
  chosen.clear();
  if (msgbox::IsHeadless()) return AnswerFromEnvironment(chosen);

  const std::vector<std::string> args = OpenDialogArguments(request);
  std::string output;
  int exitCode = -1;
  if (!RunAndCapture("zenity", args, output, exitCode)) return AnswerFromEnvironment(chosen);
  if (exitCode != 0) return false;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  if (output.empty()) return false;
  chosen = output;
  return true;
}

}  // namespace sysfiles
