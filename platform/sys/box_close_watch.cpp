#include "platform/sys/box_close_watch.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/sys/gl_window_sdl.h"
#include "platform/sys/process_signals.h"

// Last: Xlib's macros (None, Status, ...) would clash with names in the game's headers.
#include <X11/Xlib.h>

namespace boxclose {

struct Watch::Running {
  Display* display = nullptr;
  ::Window window = 0;
  Atom protocols = 0, deleteWindow = 0;
  int wake = -1;
  std::atomic<bool> stop{false};
  std::atomic<bool> asked{false};
  std::thread thread;
};

namespace {

Bool IsCloseRequest(Display*, XEvent* event, XPointer arg) {
  const auto* r = reinterpret_cast<const Watch::Running*>(arg);
  const XClientMessageEvent& m = event->xclient;
  return event->type == ClientMessage && m.window == r->window && m.message_type == r->protocols && m.format == 32 &&
                 static_cast<Atom>(m.data.l[0]) == r->deleteWindow
             ? True
             : False;
}

// Looks at the window's messages as they come (the box's own process does not take them, and the main thread
// waits for that process); Xlib locks itself across threads, as SDL asks of it as its video starts.
void Look(Watch::Running* r) {
  pollfd sources[2] = {{ConnectionNumber(r->display), POLLIN, 0}, {r->wake, POLLIN, 0}};
  bool boxEnded = false;
  while (!r->stop.load()) {
    if (!r->asked.load()) {
      XEvent event;
      if (XCheckIfEvent(r->display, &event, IsCloseRequest, reinterpret_cast<XPointer>(r)) == True) {
        // Put back where it was: the frame loop takes it after the box, as a close in play.
        XPutBackEvent(r->display, &event);
        r->asked.store(true);
      }
    }
    // The box's process may not have been started yet when the close came: it is ended as soon as it is.
    if (r->asked.load() && !boxEnded) boxEnded = procsignals::EndWaitingBox();
    if (r->asked.load() && boxEnded) sources[0].events = 0;
    poll(sources, 2, r->asked.load() && !boxEnded ? 20 : -1);
  }
}

}  // namespace

Watch::Watch() {
  SDL_Window* window = glwin::SdlWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  auto* r = new Running;
  r->display = info.info.x11.display;
  r->window = info.info.x11.window;
  r->protocols = XInternAtom(r->display, "WM_PROTOCOLS", False);
  r->deleteWindow = XInternAtom(r->display, "WM_DELETE_WINDOW", False);
  r->wake = eventfd(0, EFD_CLOEXEC);
  if (r->wake < 0) {
    delete r;
    return;
  }
  r->thread = std::thread(Look, r);
  running_ = r;
}

Watch::~Watch() {
  if (running_ == nullptr) return;
  running_->stop.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(running_->wake, &one, sizeof one);
  running_->thread.join();
  close(running_->wake);
  delete running_;
}

bool Watch::CloseAsked() const { return running_ != nullptr && running_->asked.load(); }

}  // namespace boxclose
