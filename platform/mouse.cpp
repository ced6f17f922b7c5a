/*
 * Turns button and double-click messages into state that can be asked once per frame. The handlers
 * write the present flags, the readers compare them with the copies of the frame before, and
 * RollOver ends the frame by renewing those copies. A frame has to read its input before RollOver,
 * which also wipes the double clicks.
 */
#include "platform/mouse.h"

void CMouse::RollOver(float) {
  lastX = x;
  lastY = y;
  lastLeft = left;
  lastMiddle = middle;
  lastRight = right;
  leftDouble = middleDouble = rightDouble = 0;
  for (int b = 0; b < kButtons; ++b) {
    // Runs after the copies above, so a short click ends with lastLeft 1 and left 0, which the
    // next frame reads as a release.
    if (releaseAtRollOver_[b]) *Flag(static_cast<Button>(b)) = 0;
    releaseAtRollOver_[b] = false;
    pressedThisFrame_[b] = false;
  }
}

unsigned char* CMouse::Flag(Button button) {
  switch (button) {
    case kLeft: return &left;
    case kMiddle: return &middle;
    case kRight: return &right;
  }
  return nullptr;
}

void CMouse::OnButton(Button button, bool down) {
  unsigned char* flag = Flag(button);
  if (!flag) return;
  const int b = static_cast<int>(button);
  if (down) {
    *flag = 1;
    pressedThisFrame_[b] = true;
    // Down, up, down within one frame cancels the waiting release and leaves the button held.
    releaseAtRollOver_[b] = false;
  } else if (pressedThisFrame_[b]) {
    // Released before any frame saw the press: the next frame sees it down, the one after up.
    releaseAtRollOver_[b] = true;
  } else {
    *flag = 0;
  }
}

void CMouse::OnDoubleClick(Button button) {
  switch (button) {
    case kLeft: leftDouble = 1; break;
    case kMiddle: middleDouble = 1; break;
    case kRight: rightDouble = 1; break;
  }
}

bool CMouse::IsDown(Button button) const {
  switch (button) {
    case kLeft: return left != 0;
    case kMiddle: return middle != 0;
    case kRight: return right != 0;
  }
  return false;
}

bool CMouse::WasDown(Button button) const {
  switch (button) {
    case kLeft: return lastLeft != 0;
    case kMiddle: return lastMiddle != 0;
    case kRight: return lastRight != 0;
  }
  return false;
}

bool CMouse::IsDoubleClicked(Button button) const {
  switch (button) {
    case kLeft: return leftDouble != 0;
    case kMiddle: return middleDouble != 0;
    case kRight: return rightDouble != 0;
  }
  return false;
}

CMouse& Mouse() {
  static CMouse mouse;
  return mouse;
}
