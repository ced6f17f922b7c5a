// Dialogue events inside the world: scripts queue one, the world starts it at its next update in the
// conversation window, shows the cursor and stops the clock; when it has ended the world closes the window,
// hides the cursor and lets the clock run again.
#include <sstream>

#include "jas/globals.h"
#include "platform/camera.h"
#include "platform/paths.h"
#include "platform/sys/input.h"
#include "runtime/vell_event.h"
#include "world/action_world.h"

void CActionWorld::QueueEvent(const std::string& text, bool isFile, const std::string& textFile,
                              CJasTextPlace textPlace) {
  pendingEvent = PendingEvent{text, isFile, textFile, textPlace};
}

bool CActionWorld::StartEvent(const std::string& text, bool isFile, const std::string& textFile,
                              CJasTextPlace textPlace) {
  CVellEvent event;
  if (isFile) {
    // The name comes from a script or a save and becomes a file name in the event folder: nothing else.
    if (!IsBareFileName(text)) return false;
    const std::string* folder = JasGlobalStore.GetString("path_event");
    if (folder == nullptr || !event.ReadFile(*folder + text + ".ded")) return false;
  } else {
    std::istringstream in(text);
    if (!event.ReadStream(in, textFile, textPlace)) return false;
  }
  // An event with nothing to show has ended at once: no window, cursor or clock change for it. Nor is one
  // opened whose first prompt stopped at a mistake (the event has said so): it could offer no way out.
  if (!event.Begin()) return false;
  OpenEvent(event);
  return true;
}

void CActionWorld::OpenEvent(const CVellEvent& event) {
  const bool wasRunning = !conversation_.Event().IsEnded();
  conversation_.SetEvent(event);
  if (!gui_.Contains(&conversation_)) gui_.AddChild(&conversation_);
  const float screenWidth = static_cast<float>(CCamera3D::GetScreenWidth());
  const float screenHeight = static_cast<float>(CCamera3D::GetScreenHeight());
  const float width = screenWidth - 60.0f;
  const float height = 0.475f * screenHeight;
  conversation_.SetSize(width, height);
  conversation_.SetPosition((screenWidth - width) / 2.0f, screenHeight - height - 30.0f);
  conversation_.Layout(0);
  // The cursor is shown once per dialogue, so the one EndEvent that follows balances it.
  if (!wasRunning) input::ShowCursor(true);
  if (CActionClock::Current != nullptr) CActionClock::Current->stopped = true;
}

bool CActionWorld::EndEvent() {
  conversation_.SetEvent(CVellEvent());
  if (!gui_.Contains(&conversation_)) return false;
  gui_.RemoveChild(&conversation_);
  input::ShowCursor(false);
  if (CActionClock::Current != nullptr) CActionClock::Current->stopped = false;
  return true;
}
