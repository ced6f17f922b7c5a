#pragma once
// Asking X about windows that other programs own: any of them may close between two requests (a box going
// away, a game switching screens or ending), and the request about it then fails with BadWindow. Xlib's own
// error handler ends the whole process on any such error, which would end the test program with the game it
// started left running. While an XErrorTrap lives, the errors of its display are counted instead, and a
// request about a window that went only fails: its caller takes the window as gone.
#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <mutex>

class XErrorTrap {
 public:
  // Sets the trap on `display`; what earlier requests of it did wrong is not counted.
  explicit XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    std::lock_guard<std::mutex> lock(Mutex());
    const bool first = Slots().empty();
    Slot& slot = Slots()[display_];
    if (first) Previous() = XSetErrorHandler(Record);
    ++slot.traps;
    start_ = slot.errors;
  }
  // The errors of requests still on their way are taken before the handler that was in place returns.
  ~XErrorTrap() {
    XSync(display_, False);
    std::lock_guard<std::mutex> lock(Mutex());
    auto slot = Slots().find(display_);
    if (--slot->second.traps == 0) Slots().erase(slot);
    if (Slots().empty()) XSetErrorHandler(Previous());
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Whether any request made since the trap was set (or last cleared) failed, once the server has answered
  // them all.
  bool Failed() {
    XSync(display_, False);
    std::lock_guard<std::mutex> lock(Mutex());
    return Slots()[display_].errors != start_;
  }
  // Forgets the errors so far: those of windows that went while others were looked for.
  void Clear() {
    XSync(display_, False);
    std::lock_guard<std::mutex> lock(Mutex());
    start_ = Slots()[display_].errors;
  }

 private:
  struct Slot {
    int traps = 0;
    unsigned long errors = 0;
  };
  // The handler is the process's one: the errors of displays with a trap are counted, those of any other
  // display go to the handler that was in place before the first trap.
  static int Record(Display* display, XErrorEvent* event) {
    std::unique_lock<std::mutex> lock(Mutex());
    auto slot = Slots().find(display);
    if (slot != Slots().end()) {
      ++slot->second.errors;
      return 0;
    }
    const XErrorHandler previous = Previous();
    lock.unlock();
    return previous != nullptr ? previous(display, event) : 0;
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::map<Display*, Slot>& Slots() {
    static std::map<Display*, Slot> slots;
    return slots;
  }
  static XErrorHandler& Previous() {
    static XErrorHandler previous = nullptr;
    return previous;
  }

  Display* display_;
  unsigned long start_ = 0;
};

// A connection to $DISPLAY that closes with its owner (null when there is none); a trap made after it is
// lifted before it closes.
struct XDisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using XDisplayConnection = std::unique_ptr<Display, XDisplayCloser>;
inline XDisplayConnection OpenXDisplay() { return XDisplayConnection(XOpenDisplay(nullptr)); }
