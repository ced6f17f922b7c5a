#include "platform/mouse.h"

void CMouse::RollOver(float) {
  lastX = x;
  lastY = y;
  lastLeft = left;
  lastMiddle = middle;
  lastRight = right;
  leftDouble = middleDouble = rightDouble = 0;
}

void CMouse::OnButton(Button button, bool down) {
  const unsigned char v = down ? 1 : 0;
  switch (button) {
    case kLeft: left = v; break;
    case kMiddle: middle = v; break;
    case kRight: right = v; break;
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
