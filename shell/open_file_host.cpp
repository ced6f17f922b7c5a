#include "shell/open_file_host.h"

#include <chrono>
#include <string>
#include <thread>

#include "gui/open_file_dialog.h"
#include "platform/confinement.h"
#include "platform/file_handler.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "platform/paths.h"
#include "platform/sys/events.h"
#include "platform/sys/files.h"
#include "platform/sys/gl_window.h"
#include "shell/frame_loop.h"
#include "shell/game_window.h"

namespace {

// The dialog's frames in the game window: the window's messages as the frame loop takes them (a quit ends
// the dialog and, after it, the loop), the frame shown, the mouse and keys rolled over as after a frame.
// A quit asked for and not yet taken (a signal, the window's close still in the queue) ends the dialog at
// once and is left for the frame loop; so is one taken by an earlier dialog of the same frame.
class CGameWindowModalHost : public CModalHost {
 public:
  bool TakeInput() override {
    if (QuitAsked() || IsFrameLoopDone()) return false;
    WindowEvent event;
    while (PollWindowEvent(event)) {
      if (event.kind == WindowEventKind::Quit) {
        GameWindow().done = true;
        GameWindow().exitCode = event.exitCode;
        return false;
      }
      GameWindowProc(event);
    }
    return true;
  }
  void ShowFrame(float dt) override {
    SwapGameWindowBuffers();
    Mouse().RollOver(dt);
    Keyboard().Poll(dt);
    // Where the driver does not wait for the vertical sync, the dialog must not take a whole processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

std::string GameOpenFileDialog(const OpenFileRequest& request) {
  // Headless, nothing may wait for a person: the dialog answers as cancelled, as a box answers its default.
  if (msgbox::IsHeadless() || !glwin::GlContextExists()) return {};
  std::string root = NormalizeSlashes(DeclaredFileRoot());
  if (root.empty()) root = sysfiles::CurrentFolder();
  CGameWindowModalHost host;
  return RunOpenFileDialog(request, root, host);
}

}  // namespace

void InstallGameOpenFileDialog() { CFileHandler::SetOpenFileDialogRunner(&GameOpenFileDialog); }

void RemoveGameOpenFileDialog() { CFileHandler::SetOpenFileDialogRunner(nullptr); }
