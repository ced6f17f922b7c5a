#pragma once
// The mouse record: filled by the window's message handling as messages arrive and rolled over once per
// frame, so "last" is the state at the end of the previous frame. A click is a release. A button pressed
// and released again between two frames stays down for the next frame and goes up at its roll-over, so
// a click shorter than a frame is seen as a press and then a release.

class CMouse {
 public:
  // A fixed underlying type: callers may pass any number, which the handlers refuse.
  enum Button : int { kLeft = 0, kMiddle = 1, kRight = 2 };

  // lastX/lastY/last buttons := the present values; the double-click flags are cleared; a button released
  // in the frame it was pressed in goes up now. dt is not used.
  void RollOver(float dt);

  // Message handling. Positions are client pixels (negative left of or above the client area).
  void OnMove(int newX, int newY) {
    x = newX;
    y = newY;
  }
  void OnButton(Button button, bool down);
  // A double click sets its flag only; the button's down flag follows the down and up messages.
  void OnDoubleClick(Button button);

  bool IsDown(Button button) const;
  bool WasDown(Button button) const;
  bool IsPressed(Button button) const { return IsDown(button) && !WasDown(button); }
  bool IsReleased(Button button) const { return !IsDown(button) && WasDown(button); }
  bool IsDoubleClicked(Button button) const;

  bool LeftPressed() const { return IsPressed(kLeft); }
  bool LeftReleased() const { return IsReleased(kLeft); }

  int x = 0, y = 0;
  int lastX = 0, lastY = 0;
  unsigned char left = 0, middle = 0, right = 0;
  unsigned char lastLeft = 0, lastMiddle = 0, lastRight = 0;
  unsigned char leftDouble = 0, middleDouble = 0, rightDouble = 0;

 private:
  static constexpr int kButtons = 3;
  unsigned char* Flag(Button button);

  bool pressedThisFrame_[kButtons] = {};
  bool releaseAtRollOver_[kButtons] = {};
};

// The program's mouse record.
CMouse& Mouse();
