#pragma once
// The "do nothing" control: it holds nothing and does nothing. A dying character gets one pushed over
// its behaviour, so that whatever drove it stops; scripts push it to freeze a character.
#include "controls/char_control.h"

inline constexpr const char* kDoNothingControl = "do nothing";

class CDoNothingControl : public CCharControl {
 public:
  using CCharControl::CCharControl;
  void Update(float) override {}
};
