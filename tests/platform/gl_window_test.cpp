#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform/gl_test_window.h"

extern char** environ;

namespace {

TEST_F(GlWindowTest, GrantsTheFormatWeAskFor) {
  EXPECT_TRUE(glwin::GlContextExists());
  glwin::GrantedFormat g = glwin::Granted();
  EXPECT_GE(g.red, 8);
  EXPECT_GE(g.green, 8);
  EXPECT_GE(g.blue, 8);
  EXPECT_GE(g.alpha, 8);
  EXPECT_GE(g.depth, 24);
  EXPECT_GE(g.stencil, 8);
  EXPECT_TRUE(g.compatibilityProfile);
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  EXPECT_GE(stencilBits, 8);
  int w = 0, h = 0;
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
}

TEST_F(GlWindowTest, ClearsToAColourAndReadsItBack) {
  glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_TRUE(Near(Pixel(0, 0), {51, 102, 153, 204}));
  EXPECT_TRUE(Near(Pixel(kWidth - 1, kHeight - 1), {51, 102, 153, 204}));
  glwin::Swap();
}

TEST_F(GlWindowTest, DestroyAndCreateAgainGivesAWorkingContext) {
  glwin::Destroy();
  EXPECT_FALSE(glwin::GlContextExists());
  int w = -1, h = -1;
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  glwin::Destroy();  // a second destroy finds nothing to do

  glwin::CreateRequest request;
  request.width = 48;
  request.height = 32;
  ASSERT_TRUE(glwin::Create(request)) << glwin::LastError();
  EXPECT_TRUE(glwin::GlContextExists());
  EXPECT_TRUE(glwin::MakeCurrent());
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 32);
  glViewport(0, 0, 48, 32);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_TRUE(Near(Pixel(47, 31), {255, 0, 0, 255}));
}

TEST(GlWindow, NoContextBeforeCreation) {
  glwin::Destroy();
  EXPECT_FALSE(glwin::GlContextExists());
  EXPECT_FALSE(glwin::MakeCurrent());
  glwin::Swap();  // nothing to swap, nothing happens
  EXPECT_EQ(glwin::Granted().stencil, 0);
}

TEST(GlWindow, FullscreenTakesTheScreenSize) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") GTEST_SKIP() << "no display modes offscreen";
  // Xvfb's only mode is its screen size (800 x 600 in the test command).
  if (!glwin::FullscreenModeAvailable(800, 600)) GTEST_SKIP() << "display has no 800 x 600 mode";
  EXPECT_FALSE(glwin::FullscreenModeAvailable(801, 599));
  glwin::CreateRequest request;
  request.fullscreen = true;
  ASSERT_TRUE(glwin::Create(request)) << glwin::LastError();
  EXPECT_TRUE(glwin::IsFullscreen());
  int w = 0, h = 0;
  glwin::ClientSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  glwin::Destroy();
  EXPECT_FALSE(glwin::IsFullscreen());
}

// Runs this test program again in a child process with the given gtest filter; the variables named in
// `drop` are removed from its environment and `add` is appended. True when the child passed.
bool RunInChild(const std::string& filter, const std::vector<std::string>& drop,
                const std::vector<std::string>& add, const std::string& logName) {
  std::string self(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return false;
  self.resize(static_cast<size_t>(n));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool dropped = false;
    for (const std::string& name : drop) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) env.push_back(entry);
  }
  env.insert(env.end(), add.begin(), add.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filterArg = "--gtest_filter=" + filter;
  char* argv[] = {self.data(), filterArg.data(), nullptr};
  // The child's own report goes to a file: its skip lines would make ctest count this test as skipped.
  std::string log = ::testing::TempDir() + logName;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!passed) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    ADD_FAILURE() << "child " << filter << " failed:\n" << text.str();
  }
  return passed;
}

// The same window tests again in a child process on SDL's offscreen driver, which needs no X server.
TEST(GlWindow, OffscreenDriverPassesTheSameTests) {
  if (std::getenv("MORVANE_GL_OFFSCREEN_CHILD")) GTEST_SKIP() << "already the child";
  EXPECT_TRUE(RunInChild("GlWindowTest.*:GlWindow.*", {"SDL_VIDEODRIVER", "DISPLAY"},
                         {"SDL_VIDEODRIVER=offscreen", "MORVANE_GL_OFFSCREEN_CHILD=1"}, "gl_offscreen_child.log"));
}

// Without a display, and with no driver asked for by name, SDL would pick one that draws nowhere and the
// game would run unseen; creation must fail instead, so the player gets the window-creation error.
TEST(GlWindow, WithoutADisplayCreationFails) {
  if (std::getenv("MORVANE_GL_NODISPLAY_CHILD")) {
    glwin::CreateStep step = glwin::CreateStep::None;
    EXPECT_FALSE(glwin::Create(glwin::CreateRequest{}, &step));
    EXPECT_EQ(step, glwin::CreateStep::VideoInit);
    EXPECT_FALSE(glwin::GlContextExists());
    return;
  }
  EXPECT_TRUE(RunInChild("GlWindow.WithoutADisplayCreationFails", {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"},
                         {"MORVANE_GL_NODISPLAY_CHILD=1"}, "gl_nodisplay_child.log"));
}

}  // namespace
