// The "human" control: the player's keys and mouse drive its character through the character's steering
// state; holding the right button also uses the selected skill.
#include "characters/character.h"
#include "controls/char_control.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

class CHumanControl : public CCharControl {
 public:
  using CCharControl::CCharControl;
  void Update(float) override {
    owner->steering.ReadPlayerInput(owner, Keyboard(), Mouse());
    owner->steering.Apply(owner);
    if (Mouse().IsDown(CMouse::kRight)) owner->ActivateSelectedSkill();
  }
};

TControlMaker<CHumanControl> g_maker("human");

}  // namespace
