#include "platform/sys/display_lost.h"

#include <cstdlib>

#include "platform/message_box.h"

// Last: Xlib's macros (None, Status, ...) would clash with names in the game's headers.
#include <X11/Xlib.h>

namespace displaylost {
namespace {

// Xlib forbids returning from this handler: it would exit() on our behalf.
int OnConnectionBroken(Display*) {
  msgbox::NoteDisplayGone();
  ShowMessageBox("ERROR", "The Connection To The Display Was Lost.", MsgButtons::Ok, MsgIcon::Error);
  msgbox::PrintRepeatReport();
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

void Watch() { XSetIOErrorHandler(OnConnectionBroken); }

}  // namespace displaylost
