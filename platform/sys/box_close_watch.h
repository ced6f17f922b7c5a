#pragma once
// The game window's close button while a message box waits for its answer. SDL shows the box from a process
// of its own and waits for it, and nothing reads the game window's messages meanwhile: a close asked for
// then would only be taken after the answer, and would end the game whatever the answer was. The watch
// reads the window's close request as it comes, ends the box's process (the box then answers as closed) and
// leaves the request where it was, so that the frame loop takes it next as it takes one in play.

namespace boxclose {

class Watch {
 public:
  // Watches the game's window, when there is one on X11, until the watch goes.
  Watch();
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // True once the window's close was asked for while the watch stood.
  bool CloseAsked() const;

  // What the watching thread shares with the watch.
  struct Running;

 private:
  Running* running_ = nullptr;
};

}  // namespace boxclose
