#pragma once
// The "do nothing" control: it holds nothing and does nothing. A dying character gets one pushed over
// its behaviour, so that whatever drove it stops.
#include "controls/char_control.h"

inline constexpr const char* kDoNothingControl = "do nothing";

class CDoNothingControl : public CCharControl {
 public:
  void Update(float) override {}
};

class CDoNothingControlMaker : public CCharControlMaker {
 public:
  // Never null.
  CCharControl* Create(CCharacter* owner) override;
};
