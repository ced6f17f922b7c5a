#pragma once
// The "stun" control: the character staggers helplessly, pushed a new random way every frame, until its
// time is up; then it pops itself and the control underneath takes over again. Explosions push it with the
// inline text "*time = <seconds>;"; a stun over a stun runs out first and leaves the older one its time.
#include "controls/char_control.h"

class CStunControl : public CCharControl {
 public:
  using CCharControl::CCharControl;

  // Reads "time"; nothing is derived.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;

  // Seconds still to stagger.
  float time = 1.0f;
};
