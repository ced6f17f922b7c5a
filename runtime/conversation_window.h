#pragma once
// The window that shows a running dialogue event: the prompt's text at the top, one entry per offered
// response below it. Pointing at an entry selects it (only the selected one has a background); releasing
// the left button anywhere chooses the selected response, and the window rebuilds itself from the event's
// new state with the first entry selected again. The window takes every mouse event the GUI offers it
// while it is on top, so the game behind it gets none.
//
// The world owns one, gives it the event when a dialogue starts (SetEvent, then Layout(0) once placed),
// and takes it away when the event has ended. The window plays its own copy of the event.
#include <memory>
#include <vector>

#include "gui/rich_text.h"
#include "gui/window.h"
#include "runtime/vell_event.h"

class CConversationWindow;

// One offered response: a rich-text entry that selects itself under the mouse.
class CResponseWidget : public CRichText {
 public:
  CResponseWidget(CConversationWindow* window, int index);

  bool HitTest(const CMouse& mouse, float originX, float originY) override {
    return CGuiWindow::DispatchMouse(mouse, originX, originY);
  }
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  // Only the background flag: on for the selected entry.
  void Update(float dt) override;

  int GetIndex() const { return index_; }

 private:
  int index_;
  CConversationWindow* window_;
};

class CConversationWindow : public CGuiWindow {
 public:
  CConversationWindow();
  ~CConversationWindow() override;

  // Plays a copy of the event from its present state.
  void SetEvent(const CVellEvent& event);
  // Mode 0 arranges the text area over the response list inside the window's present size.
  void Layout(int mode);
  // Empties the text and the entries.
  void Clear();
  // The text and the entries again from the event.
  void Refresh();

  // Offers the mouse to the entries, then takes it whatever they did.
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  // A left release chooses the selected response.
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;

  const CVellEvent& Event() const { return event_; }
  CRichText& TextArea() { return textArea_; }
  CGuiWindow& ResponseList() { return responseList_; }
  const std::vector<std::unique_ptr<CResponseWidget>>& Entries() const { return entries_; }

  int selected = 0;

 private:
  CVellEvent event_;
  CRichText textArea_;
  CGuiWindow responseList_;
  std::vector<std::unique_ptr<CResponseWidget>> entries_;
};
