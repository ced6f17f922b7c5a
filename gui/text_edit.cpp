#include "gui/text_edit.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "gui/draw_util.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/mouse.h"

namespace {

constexpr float kCharWidth = 9;
constexpr float kTextInset = 3;
constexpr float kBlinkPhase = 0.5f;
constexpr float kRepeatDelay = 0.5f;
constexpr float kRepeatPeriod = 0.075f;

// The keys that act on the text itself, whatever a field types: those that repeat while held, in the order
// a frame's key state tries them, then those that only jump the cursor.
constexpr int kRepeatingKeys[] = {KEY_DELETE, KEY_BACK, KEY_LEFT, KEY_RIGHT};
constexpr int kJumpKeys[] = {KEY_PAGEUP, KEY_HOME, KEY_PAGEDOWN, KEY_END};

bool Listed(std::span<const int> keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

}  // namespace

CTextEdit::CTextEdit() {
  MakeMouseNode(static_cast<CMouseTarget*>(this));
  MakeFocusNode(static_cast<CFocusTarget*>(this));
  SetWidthInChars(20);
  SetText("");
}

CTextEdit::~CTextEdit() { SetFocusedFlag(false); }

void CTextEdit::SetFocusedFlag(bool focused) {
  if (focused_ && !focused) Keyboard().ReleaseTaken();
  focused_ = focused;
}

void CTextEdit::SetWidthInChars(int n) {
  maxLength_ = std::clamp(n, 0, kMaxText);
  width = kCharWidth * static_cast<float>(maxLength_) + 6;
  height = 22;
}

void CTextEdit::SetText(const char* text) {
  if (text == nullptr) text = "";
  const int n = static_cast<int>(strnlen(text, static_cast<std::size_t>(std::min(TextLimit(), kMaxText))));
  std::memcpy(text_, text, static_cast<std::size_t>(n));
  text_[n] = '\0';
  length_ = n;
  cursor_ = 0;
}

bool CTextEdit::InsertChar(char c) {
  if (length_ >= maxLength_ || length_ >= kMaxText) return false;
  std::memmove(text_ + cursor_ + 1, text_ + cursor_, static_cast<std::size_t>(length_ - cursor_ + 1));
  text_[cursor_] = c;
  ++cursor_;
  ++length_;
  return true;
}

bool CTextEdit::DeleteChar(bool forward) {
  if (forward ? cursor_ == length_ : cursor_ == 0) return false;
  if (!forward) --cursor_;
  std::memmove(text_ + cursor_, text_ + cursor_ + 1, static_cast<std::size_t>(length_ - cursor_));
  --length_;
  return true;
}

bool CTextEdit::SetCursor(int pos) {
  if (pos < 0 || pos > length_) return false;
  cursor_ = pos;
  caretVisible_ = true;
  blinkTimer_ = kBlinkPhase;
  return true;
}

bool CTextEdit::HitTest(const CMouse& mouse, float originX, float originY) {
  const float px = static_cast<float>(mouse.x) - originX - x;
  const float py = static_cast<float>(mouse.y) - originY - y;
  return px >= 0 && px <= width && py >= 0 && py <= height;
}

void CTextEdit::HandleMouse(const CMouse& mouse, float originX, float originY) {
  if (!mouse.IsReleased(CMouse::kLeft)) return;
  const float px = static_cast<float>(mouse.x) - originX - x;
  const int pos = TruncPixel((px - kTextInset + kCharWidth / 2) / kCharWidth);
  SetCursor(std::clamp(pos, 0, length_));
}

bool CTextEdit::GainFocus() {
  focused_ = true;
  return true;
}

bool CTextEdit::LoseFocus() {
  SetFocusedFlag(false);
  return true;
}

void CTextEdit::Update(float dt) {
  if (blinkTimer_ > 0) {
    blinkTimer_ -= dt;
  } else {
    caretVisible_ = !caretVisible_;
    blinkTimer_ = kBlinkPhase;
  }
  repeatTimer_ -= dt;
  if (!focused_) return;
  CKeyboard& keys = Keyboard();
  // The editing keys act with Ctrl held as well; a key that types leaves its Ctrl chords to the program's
  // shortcuts, since struck with Ctrl it types nothing (below): Ctrl+I shows the frame timings over a name.
  for (int key = 0; key < CKeyboard::kKeyCount; ++key)
    if (TakesKey(key)) keys.Take(key, CTextEdit::TakesKey(key));
  // A key struck with Ctrl held is half of a Ctrl shortcut, not a character: Ctrl+N while New Level waits
  // puts no n into the name, though Ctrl was let go before the frame. The editing keys still act.
  for (const KeyPress& press : keys.Presses())
    if (!EditKey(press.key) && !press.ctrl) TypeKey(press);
  UnreportedEditingKeys();
  if (!keys.IsDownForEntry(KEY_CONTROL)) TypeUnreportedKeys();
}

bool CTextEdit::TakesKey(int key) const {
  return Listed(kRepeatingKeys, key) || Listed(kJumpKeys, key);
}

bool CTextEdit::ActOnEditingKey(int key) {
  switch (key) {
    case KEY_DELETE: DeleteChar(true); return true;
    case KEY_BACK: DeleteChar(false); return true;
    case KEY_LEFT: SetCursor(cursor_ - 1); return true;
    case KEY_RIGHT: SetCursor(cursor_ + 1); return true;
    case KEY_PAGEUP:
    case KEY_HOME: SetCursor(0); return true;
    case KEY_PAGEDOWN:
    case KEY_END: SetCursor(length_); return true;
    default: return false;
  }
}

bool CTextEdit::EditKey(int key) {
  if (!ActOnEditingKey(key)) return false;
  // A repeating key: its hold repeats from this press.
  if (Listed(kRepeatingKeys, key)) repeatTimer_ = kRepeatDelay;
  return true;
}

void CTextEdit::UnreportedEditingKeys() {
  const CKeyboard& keys = Keyboard();
  // Only the first rule that applies runs in a frame.
  for (int key : kRepeatingKeys) {
    if (keys.IsPressedUnreported(key)) {
      ActOnEditingKey(key);
      repeatTimer_ = kRepeatDelay;
      return;
    }
    // A reported press this frame set the timer anew, so a key held goes on only after its delay.
    if (keys.IsDownForEntry(key) && repeatTimer_ < 0) {
      ActOnEditingKey(key);
      repeatTimer_ = kRepeatPeriod;
      return;
    }
  }
  for (int key : kJumpKeys)
    if (keys.IsPressedUnreported(key)) {
      ActOnEditingKey(key);
      return;
    }
}

void CTextEdit::Draw() {
  DrawShadedQuad(0, 0, width, height, backgroundColor);
  glLineWidth(1);
  borderColor.Apply();
  glBegin(GL_LINE_LOOP);
  glVertex2f(0, height);
  glVertex2f(width, height);
  glVertex2f(width, 0);
  glVertex2f(0, 0);
  glEnd();
  textColor.Apply();
  FontPrint(kTextInset, kTextInset, 1, text_);
  if (!caretVisible_ || !focused_) return;
  const float cx = cursor_ == 0 ? kTextInset : kTextInset + kCharWidth * (static_cast<float>(cursor_) - 0.5f) + 8;
  glBegin(GL_QUADS);
  glVertex2f(cx, height - 3);
  glVertex2f(cx + 2, height - 3);
  glVertex2f(cx + 2, 3);
  glVertex2f(cx, 3);
  glEnd();
}

void CTextField::CopyOut() {
  if (boundBuffer == nullptr) return;
  const int n = std::min(GetLength(), GetMaxLength());
  std::memcpy(boundBuffer, GetText(), static_cast<std::size_t>(n));
  boundBuffer[n] = '\0';
}

void CTextField::Update(float dt) {
  CTextEdit::Update(dt);
  if (!IsFocused()) return;
  CopyOut();
  // Each character once; a few dozen say enough.
  constexpr std::size_t kMaxLeftOut = 64;
  const std::string& untypable = Keyboard().Untypable();
  for (std::size_t i = 0; i < untypable.size();) {
    const std::size_t n = Utf8CharBytes(untypable, i);
    const std::string c = untypable.substr(i, n);
    if (leftOut_.find(c) == std::string::npos && leftOut_.size() + n <= kMaxLeftOut) leftOut_ += c;
    i += n;
  }
}

bool CTextField::TakesKey(int key) const {
  return CTextEdit::TakesKey(key) || CKeyboard::CharOfKey(key, false, false) != 0 ||
         CKeyboard::CharOfKey(key, true, false) != 0;
}

void CTextField::TypeKey(const KeyPress& press) {
  if (const char c = CKeyboard::CharOfKey(press.key, press.shift, false)) Type(c);
}

void CTextField::TypeUnreportedKeys() {
  char typed[CKeyboard::kMaxTypedChars + 1];
  Keyboard().GetUnreportedChars(typed, false);
  for (const char* c = typed; *c != '\0'; ++c) Type(*c);
}

void CTextField::Type(char c) {
  if (InsertChar(c)) return;
  // A few dozen say enough.
  constexpr std::size_t kMaxCutOff = 64;
  if (cutOff_.size() < kMaxCutOff)
    cutOff_ += c;
  else
    cutOffMore_ = true;
}

std::string CTextField::LeftOutReport(const std::string& what) const {
  std::string report;
  if (!leftOut_.empty()) {
    std::string listed;
    for (std::size_t i = 0; i < leftOut_.size(); i += Utf8CharBytes(leftOut_, i))
      listed += (listed.empty() ? "" : " ") + leftOut_.substr(i, Utf8CharBytes(leftOut_, i));
    report = what + " cannot hold these characters, and they were left out of it: " + listed;
  }
  if (!cutOff_.empty()) {
    // Quoted, as a blank among them would not show otherwise.
    const int most = GetMaxLength();
    report += (report.empty() ? "" : "\n") + what + " cannot hold more than " + std::to_string(most) +
              (most == 1 ? " character" : " characters") + ", and these were left out of it: \"" + cutOff_ + "\"" +
              (cutOffMore_ ? " and more" : "");
  }
  return report;
}

bool CTextField::LoseFocus() {
  SetFocusedFlag(false);
  CopyOut();
  return true;
}
