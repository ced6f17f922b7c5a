// Window starts against a display that refuses a connection for a moment. Xvfb does so each time its last
// client leaves: it resets itself, and whoever connects meanwhile is dropped. A private Xvfb whose only
// client is this test sees such a reset before every start.
#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/message_box.h"
#include "platform/sys/gl_window.h"
#include "tests/support/child_process.h"
#include "tests/support/private_display.h"
#include "tests/support/read_file.h"

namespace {

// Without the retry about one start in five fails here, so 20 starts all but always catch it (a start can
// take seconds in a sanitizer build on a loaded machine, and the test's time has its bound); a longer run
// asks for more with MORVANE_WINDOW_STARTS.
int Starts() {
  const char* asked = std::getenv("MORVANE_WINDOW_STARTS");
  return asked ? std::atoi(asked) : 20;
}
constexpr const char* kChildMark = "MORVANE_GL_START_CHILD";

// An Xvfb of its own; empty name when it could not start.
class PrivateDisplay {
 public:
  PrivateDisplay() { server_.Start("320x240x24", ::testing::TempDir() + std::to_string(getpid()) + "_xvfb.log"); }
  const std::string& Name() const { return server_.Name(); }
  std::string Report() { return server_.Report(); }

 private:
  CPrivateXvfb server_;
};

bool InChild() { return std::getenv(kChildMark) != nullptr; }

// Keeps every library now loaded (the GL driver among them) mapped for the rest of the process. Closing the
// video system unloads the driver, and the leak checker cannot name the frames of a library gone by the
// end: the driver's own leaks would then pass its suppressions and fail the test.
void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// Runs the named test again in a child whose only display is `display`. Mesa's shader cache is off there:
// closing the display joins the cache's worker thread, which can hang when the video system is closed
// and opened again in one process, as only this test does.
bool RunOnDisplay(const std::string& test, const std::string& display) {
  return RunThisTestOnDisplay("GlWindowStart." + test, display,
                              {"MESA_SHADER_CACHE_DISABLE=true", std::string(kChildMark) + "=1"}, "gl_start_child.log");
}

TEST(GlWindowStart, EveryStartSucceedsOnADisplayThatResetsBetweenThem) {
  if (!InChild()) {
    PrivateDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "no private Xvfb could be started";
    EXPECT_TRUE(RunOnDisplay("EveryStartSucceedsOnADisplayThatResetsBetweenThem", display.Name()))
        << display.Report();
    return;
  }
  const int starts = Starts();
  int failures = 0;
  std::string firstError;
  for (int i = 0; i < starts; ++i) {
    glwin::CreateRequest request;
    request.width = 64;
    request.height = 64;
    if (glwin::Create(request)) {
      PinLoadedLibraries();
      glwin::Destroy();
    } else if (failures++ == 0) {
      firstError = glwin::LastError();
    }
    // Closing the video system closes the display connection: the server, left without clients, resets.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  EXPECT_EQ(failures, 0) << "of " << starts << " starts; the first said: " << firstError;
  std::printf("%d of %d window starts failed\n", failures, starts);
}

// A display that never answers fails the start with a text that names it, not with whatever an earlier
// SDL call left behind.
TEST(GlWindowStart, ADisplayThatNeverAnswersIsNamedInTheError) {
  if (!InChild()) {
    // A number no server holds, far above the lowest free ones that servers started with -displayfd (the
    // other tests here, running beside this one) take: a display started and stopped for this test left
    // its number free for them, and the child then found a server there.
    std::string gone;
    for (int number = 7300; number < 7400 && gone.empty(); ++number) {
      const std::string n = std::to_string(number);
      if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock"))
        gone = ":" + n;
    }
    ASSERT_FALSE(gone.empty());
    EXPECT_TRUE(RunOnDisplay("ADisplayThatNeverAnswersIsNamedInTheError", gone));
    return;
  }
  SDL_SetError("an earlier call's error");
  glwin::CreateStep step = glwin::CreateStep::None;
  EXPECT_FALSE(glwin::Create(glwin::CreateRequest{}, &step));
  EXPECT_EQ(step, glwin::CreateStep::VideoInit);
  const std::string error = glwin::LastError();
  EXPECT_NE(error.find(std::getenv("DISPLAY")), std::string::npos) << error;
  EXPECT_FALSE(glwin::GlContextExists());
}

// A display that goes away under a running window ends the program with its box on stderr and status 1,
// not with a crash: no static destructor runs (the game's would save a game from a half-run frame), as the
// file a destructor of the child would write shows.
TEST(GlWindowStart, LosingTheDisplayEndsWithItsBoxAndStatusOne) {
  constexpr const char* kDestructorFile = "MORVANE_GL_DESTRUCTOR_FILE";
  if (!InChild()) {
    const std::string stem = ::testing::TempDir() + std::to_string(getpid());
    const std::string ready = stem + "_window_up", errors = stem + "_display_lost.log",
                      destructed = stem + "_destructed";
    std::filesystem::remove(destructed);
    ChildProcess child;
    {
      PrivateDisplay display;
      if (display.Name().empty()) GTEST_SKIP() << "no private Xvfb could be started";
      ChildSpec spec;
      spec.argv = {ThisExecutable(), "--gtest_filter=GlWindowStart.LosingTheDisplayEndsWithItsBoxAndStatusOne"};
      spec.dropEnv = kOtherDisplayVariables;
      spec.addEnv = {"DISPLAY=" + display.Name(), "MESA_SHADER_CACHE_DISABLE=true", std::string(kChildMark) + "=1",
                     std::string(kDestructorFile) + "=" + destructed};
      spec.stdoutFile = ready;
      spec.stderrFile = errors;
      ASSERT_TRUE(child.Start(spec));
      // However long a loaded machine takes; a child that fails to open its window ends.
      while (ReadFile(ready).find("window up") == std::string::npos && !child.Ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      ASSERT_NE(ReadFile(ready).find("window up"), std::string::npos)
          << "the child " << child.Wait().Description() << "\n" << ReadFile(ready) << ReadFile(errors);
    }  // the server ends here, under the child's running frames
    EXPECT_TRUE(ChildEndedWith(child.Wait(), 1, ReadFile(ready) + ReadFile(errors)));
    EXPECT_NE(ReadFile(errors).find("ERROR: The Connection To The Display Was Lost."), std::string::npos)
        << ReadFile(errors);
    EXPECT_FALSE(std::filesystem::exists(destructed));
    return;
  }
  struct WritesAtExit {
    ~WritesAtExit() {
      if (const char* file = std::getenv(kDestructorFile)) std::fclose(std::fopen(file, "w"));
    }
  };
  static WritesAtExit writesAtExit;
  glwin::CreateRequest request;
  request.width = 64;
  request.height = 64;
  ASSERT_TRUE(glwin::Create(request)) << glwin::LastError();
  std::printf("window up\n");
  std::fflush(stdout);
  // Frames as the game runs them, until the broken connection ends the process: however long the parent
  // takes to end the server on a loaded machine.
  for (;;) {
    SDL_PumpEvents();
    glClear(GL_COLOR_BUFFER_BIT);
    glwin::Swap();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace
