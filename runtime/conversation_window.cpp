#include "runtime/conversation_window.h"

#include "platform/mouse.h"

namespace {

constexpr float kGlyphWidth = 10;
constexpr float kGlyphHeight = 20;

}  // namespace

CResponseWidget::CResponseWidget(CConversationWindow* window, int index) : index_(index), window_(window) {
  margin = 3;
  baseCharWidth = kGlyphWidth;
  baseCharHeight = kGlyphHeight;
}

void CResponseWidget::HandleMouse(const CMouse&, float, float) { window_->selected = index_; }

void CResponseWidget::Update(float) { filled = window_->selected == index_; }

CConversationWindow::CConversationWindow() {
  SetTitle("");
  fillColor = CColorRGBA(0, 0, 0.4f, 0);
  frameColor = CColorRGBA(0, 0, 0.25f, 0);
  titleColor = CColorRGBA(1, 1, 1, 1);
  textArea_.fillColor = CColorRGBA(0.9f, 0.9f, 1.0f, 0.75f);
  textArea_.frameColor = CColorRGBA(0.1f, 0.1f, 0.25f, 0.9f);
  textArea_.baseCharWidth = kGlyphWidth;
  textArea_.baseCharHeight = kGlyphHeight;
  responseList_.fillColor = CColorRGBA(0.8f, 0.8f, 1.0f, 0.75f);
  responseList_.frameColor = CColorRGBA(0.1f, 0.1f, 0.25f, 0.9f);
  responseList_.clipClient = true;
}

CConversationWindow::~CConversationWindow() {
  Clear();
  RemoveChild(&textArea_);
  RemoveChild(&responseList_);
}

void CConversationWindow::SetEvent(const CVellEvent& event) {
  Clear();
  event_ = event;
  Refresh();
}

void CConversationWindow::Layout(int mode) {
  if (mode != 0) return;
  if (Contains(&textArea_)) RemoveChild(&textArea_);
  if (Contains(&responseList_)) RemoveChild(&responseList_);
  AddChild(&textArea_);
  AddChild(&responseList_);
  titled = bordered = filled = true;

  const float w = GetClientWidth(), h = GetClientHeight() - GetHeaderHeight();
  textArea_.SetPosition(10, 10);
  // 20 for the margins and 2 for the window's border.
  textArea_.SetSize(w - 22, h * 0.495f);
  textArea_.bordered = textArea_.filled = true;

  responseList_.SetPosition(10, 20 + textArea_.height);
  responseList_.SetSize(w - 22, h - responseList_.y - 10);
  responseList_.filled = responseList_.bordered = true;
  responseList_.titled = false;
  // The client goes below the title bar now, so the entries' places are right before the first update.
  UpdateScrollBars();
  Refresh();
}

void CConversationWindow::Clear() {
  textArea_.markup.clear();
  textArea_.Layout();
  while (!entries_.empty()) {
    responseList_.Client().RemoveChild(entries_.back().get());
    entries_.pop_back();
  }
  responseList_.contentWidth = 0;
  responseList_.contentHeight = 0;
  // With nothing in it the list has no bar, and the next entries are measured without one.
  responseList_.UpdateScrollBars();
}

void CConversationWindow::Refresh() {
  Clear();
  textArea_.markup = event_.CurrentText();
  textArea_.Layout();
  float top = 0;
  const std::vector<CVellChoice>& choices = event_.Choices();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto entry = std::make_unique<CResponseWidget>(this, static_cast<int>(i));
    entry->width = responseList_.GetClientWidth() - (responseList_.bordered ? 2 : 0);
    entry->markup = choices[i].text;
    entry->Layout();
    entry->height = entry->contentHeight + 0.1f;
    entry->SetPosition(0, top);
    top += entry->height;
    responseList_.AddChild(entry.get());
    responseList_.contentWidth = -1;
    responseList_.contentHeight += entry->height;
    entries_.push_back(std::move(entry));
  }
  // A list that does not fit opens at its end, on the last responses. Its bar comes up now rather than at
  // the next update, which would start it at the top again.
  responseList_.UpdateScrollBars();
  const float visible = responseList_.GetClientHeight() - responseList_.GetHeaderHeight();
  const float over = responseList_.contentHeight - visible;
  responseList_.scrollY = over > 0 ? over : 0;
  responseList_.UpdateScrollBars();
}

bool CConversationWindow::HitTest(const CMouse& mouse, float originX, float originY) {
  CGuiWindow::DispatchMouse(mouse, originX, originY);
  return true;
}

void CConversationWindow::HandleMouse(const CMouse& mouse, float, float) {
  if (!mouse.LeftReleased()) return;
  event_.ChooseResponse(selected);
  Refresh();
  selected = 0;
}
