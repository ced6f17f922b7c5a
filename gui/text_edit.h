#pragma once
// Single-line entry fields in the plain glyph set. CTextEdit is the editing core: the text, the cursor, a
// blinking caret, the editing keys with key repeat, placing the cursor by clicking, and the focus, which
// the container's mouse dispatch gives it on a left release. CTextField takes the characters typed on the
// keyboard and keeps an owner's buffer equal to its text.
//
// Key repeat: a held editing key acts when pressed, again 0.5 s later and then every 0.075 s (at most once
// a frame); the four repeating keys share one timer.
//
// Keys: each press the window reported acts in the order the keys went down, however many share a frame,
// so a key struck twice within one frame acts twice; a key the arrays alone show pressed (its press not
// reported) acts after them, as one frame's key state gives it. While focused, the field takes the keys
// it acts on from the rest of the program (CKeyboard::Take): a letter typed into a name is no shortcut.
// Nor is a shortcut typed: in a frame polled with Ctrl down no key types a character, and a Ctrl chord of a
// key that types stays the program's (Ctrl+I switches the frame timings over a focused field too).
#include <string>

#include "gui/color.h"
#include "gui/element.h"
#include "gui/interfaces.h"
#include "platform/keyboard.h"

class CTextEdit : public CGuiElement, public CMouseTarget, public CFocusTarget {
 public:
  static constexpr int kMaxText = 255;

  CTextEdit();
  // A focused field gives back the keys it took.
  ~CTextEdit() override;

  // The longest text typing may produce, and the width: 9 pixels a character plus 6, 22 high. Widths are
  // kept within 0..255 characters.
  void SetWidthInChars(int n);
  // Copies the text, cut at the field's text limit (255 characters here; a text field's is its maximum
  // length), and puts the cursor at 0. The maximum length does not limit it otherwise, since number
  // fields read their whole text back.
  void SetText(const char* text);
  const char* GetText() const { return text_; }
  int GetLength() const { return length_; }
  int GetCursor() const { return cursor_; }
  int GetMaxLength() const { return maxLength_; }
  bool IsFocused() const { return focused_; }
  bool IsCaretVisible() const { return caretVisible_; }

  // False, and nothing changes, when the text is at its maximum length.
  bool InsertChar(char c);
  // False at the end (forward) or at the start (backward). Backward moves the cursor left first.
  bool DeleteChar(bool forward);
  // False outside 0..length; else moves the cursor and shows the caret at once, restarting its blink.
  bool SetCursor(int pos);

  // The edges count as inside.
  bool HitTest(const CMouse& mouse, float originX, float originY) override;
  // A left release puts the cursor at the nearest character boundary.
  void HandleMouse(const CMouse& mouse, float originX, float originY) override;
  CGuiElement* GetElement() override { return this; }
  bool GainFocus() override;
  bool LoseFocus() override;

  // Blink and key repeat every frame; while focused, the keys of the frame (see the top of this file).
  void Update(float dt) override;
  // Face, frame, the text as it is, and the caret while focused.
  void Draw() override;

  CColorRGBA backgroundColor{0.7f, 0.7f, 0.9f, 1.0f};
  CColorRGBA borderColor{0.5f, 0.5f, 0.5f, 1.0f};
  CColorRGBA textColor{0.0f, 0.0f, 0.0f, 1.0f};

 protected:
  // The most characters SetText keeps.
  virtual int TextLimit() const { return kMaxText; }
  // Losing the focus gives back the keys the field took.
  void SetFocusedFlag(bool focused);
  // Moves the cursor within 0..length without touching the caret's blink.
  void PlaceCursor(int pos) { cursor_ = pos < 0 ? 0 : pos > length_ ? length_ : pos; }
  // Whether the focused field acts on the key; the editing keys here.
  virtual bool TakesKey(int key) const;
  // A reported press of a key that is no editing key, in its turn; nothing here.
  virtual void TypeKey(const KeyPress& press) {}
  // After the editing keys of the frame: the keys pressed with no reported press; nothing here.
  virtual void TypeUnreportedKeys() {}

 private:
  // What the editing key does to the text or the cursor; false (and nothing done) for any other key.
  bool ActOnEditingKey(int key);
  // The editing action of a reported press, which restarts a repeating key's delay; false when the key is
  // no editing key.
  bool EditKey(int key);
  // The editing keys pressed with no reported press, and the held key's repeat: one rule a frame.
  void UnreportedEditingKeys();

  bool focused_ = false;
  char text_[kMaxText + 1] = {};
  int maxLength_ = 20;
  int length_ = 0;
  int cursor_ = 0;
  bool caretVisible_ = false;
  float blinkTimer_ = 0;
  float repeatTimer_ = 0.5f;
};

// A text field bound to an owner's buffer, which must hold the maximum length plus the terminator.
class CTextField : public CTextEdit {
 public:
  CTextField() = default;

  // Copies the text and its terminator into the bound buffer, never more than the maximum length of it.
  void CopyOut();
  // While focused, inserts the characters typed this frame (no control characters; those that do not
  // fit are dropped) and copies out.
  void Update(float dt) override;
  bool LoseFocus() override;
  // The characters typed at the focused field that the game's keyboard layout cannot type, so that the
  // field typed nothing for them (CKeyboard::Untypable): each once, in the order first typed, until
  // ForgetLeftOut. The field's owner says which were left out of the text.
  const std::string& LeftOut() const { return leftOut_; }
  // The characters typed at the focused field while it was full, so that they went into no text: in the
  // order typed (the first 64), until ForgetLeftOut.
  const std::string& CutOff() const { return cutOff_; }
  // Whether more were cut off than CutOff holds.
  bool CutOffMore() const { return cutOffMore_; }
  // Forgets both kinds of characters left out.
  void ForgetLeftOut() {
    leftOut_.clear();
    cutOff_.clear();
    cutOffMore_ = false;
  }
  // What the owner says of the characters left out of the text since ForgetLeftOut, `what` naming the
  // field's text ("A level name"); "" when none were. One line for the characters the keyboard layout
  // cannot type, each once ("... cannot hold these characters, and they were left out of it: ö é"), one for
  // those typed past the field's length, as typed ("... cannot hold more than 20 characters, and these were
  // left out of it: "uvw"", with " and more" after more than CutOff holds).
  std::string LeftOutReport(const std::string& what) const;

  char* boundBuffer = nullptr;

 protected:
  // A longer text given to the field is cut at its maximum length, so it fits the bound buffer.
  int TextLimit() const override { return GetMaxLength(); }
  // Every key that types a character, and the editing keys.
  bool TakesKey(int key) const override;
  void TypeKey(const KeyPress& press) override;
  void TypeUnreportedKeys() override;

 private:
  // Inserts the typed character; when the field is full it is noted as cut off.
  void Type(char c);

  std::string leftOut_;
  std::string cutOff_;
  bool cutOffMore_ = false;
};
