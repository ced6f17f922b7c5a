#include "shell/game_window.h"

#include "frontend/game_mode_manager.h"
#include "platform/camera.h"
#include "platform/display_list.h"
#include "platform/font.h"
#include "platform/message_box.h"
#include "platform/mouse.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"
#include "shell/main_module.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>

namespace {

GameWindowState g_window;
// The screen (counted by the changes of the top game mode) on which each mouse button was last pressed.
std::uint64_t g_pressScreen[3] = {};
bool g_refuseFullscreen = false;

bool FullscreenOffered(int width, int height) {
  return !g_refuseFullscreen && glwin::FullscreenModeAvailable(width, height);
}

// The question asked when the display refuses the full-screen mode; false when the answer is No (the
// program then ends).
bool AcceptWindowedInstead() {
  MsgBoxRequest question;
  question.caption = "Lumo GL";
  question.text = "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";
  question.buttons = MsgButtons::YesNo;
  question.icon = MsgIcon::Warning;
  question.defaultAnswer = MsgAnswer::Yes;
  if (ShowMessageBox(question) == MsgAnswer::Yes) {
    g_window.fullscreen = false;
    return true;
  }
  ShowMessageBox("ERROR", "Corvalin Will Now Close.", MsgButtons::Ok, MsgIcon::Error);
  return false;
}

bool CreationFailed(const char* text) {
  DestroyGameWindow();
  ShowMessageBox("ERROR", text, MsgButtons::Ok, MsgIcon::Warning);
  return false;
}

const char* CreateStepText(glwin::CreateStep step) {
  switch (step) {
    case glwin::CreateStep::PixelFormat: return "Can't Find A Suitable PixelFormat.";
    case glwin::CreateStep::Context: return "Can't Create A GL Rendering Context.";
    case glwin::CreateStep::MakeCurrent: return "Can't Activate The GL Rendering Context.";
    case glwin::CreateStep::VideoInit:
    case glwin::CreateStep::Window:
    case glwin::CreateStep::None: break;
  }
  return "Window Creation Error.";
}

// The box keeps its fixed text; what the system itself said of the failing step goes to stderr.
bool WindowFailed(glwin::CreateStep step) {
  std::fprintf(stderr, "morvane: the window could not be made: %s\n", glwin::LastError().c_str());
  return CreationFailed(CreateStepText(step));
}

CMouse::Button ButtonOf(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return CMouse::kLeft;
    case MouseButton::Middle: return CMouse::kMiddle;
    case MouseButton::Right: return CMouse::kRight;
  }
  return CMouse::kLeft;
}

}  // namespace

GameWindowState& GameWindow() { return g_window; }

namespace gamewindow_test {
void RefuseFullscreen(bool refuse) { g_refuseFullscreen = refuse; }
}  // namespace gamewindow_test

bool CreateGameWindow(const char* title, int width, int height, int bits, bool fullscreen) {
  // The colour depth is fixed by the layer: 8 bits per channel with alpha, depth 24, stencil 8.
  (void)bits;
  g_window.fullscreen = fullscreen;
  if (g_window.fullscreen && !FullscreenOffered(width, height) && !AcceptWindowedInstead()) return false;

  glwin::CreateRequest request;
  request.title = title;
  request.width = width;
  request.height = height;
  request.fullscreen = g_window.fullscreen;
  glwin::CreateStep failed = glwin::CreateStep::None;
  if (!glwin::Create(request, &failed)) {
    // A full-screen window that the display turns down at creation gets the same question.
    if (!(request.fullscreen && failed == glwin::CreateStep::Window)) return WindowFailed(failed);
    if (!AcceptWindowedInstead()) return false;
    request.fullscreen = false;
    if (!glwin::Create(request, &failed)) return WindowFailed(failed);
  }

  ResizeViewport(width, height);
  if (!SetUpGLState()) return CreationFailed("Initialization Failed.");
  if (!MainWindowStartUp()) return CreationFailed("MainWindowStartUp Returned False.");
  CTextureManager::RecreateAll();
  CDisplayListRegistry::RebuildAll();
  ++g_window.windowsCreated;
  return true;
}

void DestroyGameWindow() {
  // Display lists die with the context; deleting them first keeps every GL call inside a live context.
  if (glwin::GlContextExists()) {
    DeleteFontLists();
    CDisplayListRegistry::DeleteAll();
  }
  glwin::Destroy();
}

void GameWindowProc(const WindowEvent& event) {
  CMouse& mouse = Mouse();
  switch (event.kind) {
    case WindowEventKind::Move: CCamera3D::SetWindowPos(event.x, event.y); break;
    case WindowEventKind::Size: ResizeViewport(event.x, event.y); break;
    case WindowEventKind::Activate: g_window.active = !event.minimised; break;
    case WindowEventKind::Close: PostQuitEvent(0); break;
    case WindowEventKind::MouseMove: mouse.OnMove(event.x, event.y); break;
    case WindowEventKind::ButtonDown:
      g_pressScreen[ButtonOf(event.button)] = GameModeManager().TopChanges();
      mouse.OnButton(ButtonOf(event.button), true);
      break;
    case WindowEventKind::ButtonUp: mouse.OnButton(ButtonOf(event.button), false); break;
    case WindowEventKind::DoubleClick: {
      // The double click comes in place of its second press, and that is a click of its own: a tool that acts
      // on each click (a light placed at each) lost every second one of quick clicks on one spot. But when
      // its first click changed the screen (a menu's "Back"), both were meant for the screen that has gone:
      // the new one takes no press from it, or a double click on Options' "Back" would also press the main
      // menu's "Quit" standing where it was.
      const CMouse::Button button = ButtonOf(event.button);
      const std::uint64_t screen = GameModeManager().TopChanges();
      if (g_pressScreen[button] == screen) mouse.OnButton(button, true);
      g_pressScreen[button] = screen;
      mouse.OnDoubleClick(button);
      break;
    }
    case WindowEventKind::Quit:
    case WindowEventKind::None: break;
  }
}

void ResizeViewport(int width, int height) {
  if (height == 0) height = 1;
  if (glwin::GlContextExists()) glViewport(0, 0, width, height);
  CCamera3D::SetScreenSize(width, height);
}

bool SetUpGLState() {
  LoadFontTexture();
  BuildFontLists();
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  return true;
}

bool DrawGLScene() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}

void SwapGameWindowBuffers() { glwin::Swap(); }
