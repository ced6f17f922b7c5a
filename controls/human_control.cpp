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
  // A key let go while the world waited was let go for the character too: its walk on the keys ended
  // then, and it stands; a key still held, or a walk to a point, goes on.
  void Resume() override {
    CSteeringInput& steering = owner->steering;
    steering.ReadPlayerInput(owner, Keyboard(), Mouse());
    if (steering.moveMode == CSteeringInput::kMoveAlong && steering.moveX == 0.0f && steering.moveY == 0.0f)
      owner->StandStill();
  }
};

TControlMaker<CHumanControl> g_maker("human");

}  // namespace
