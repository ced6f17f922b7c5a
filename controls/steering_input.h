#pragma once
// The steering state every character owns: where its controls want it to go and where it is to look.
// The "human" control fills it from the keys and the mouse each frame and applies it; a control pushed
// over "human" leaves it alone, so a walk to a point resumes when that control is popped.
//
// Mode 0 moves along a direction vector (the keys); mode 1 walks to a point (a right click) until the
// character is within 0.5 of it. Turning mode 0 turns the character toward the look point.
#include <cstdint>

class CCharacter;
class CKeyboard;
class CMouse;
class CVector3D;

// The point of the ground under the screen pixel (x, y) in the view of the character's world, met at the
// height of the ground the character stands on; writes out.x and out.y, and false (out untouched) for a
// character in no world.
bool GroundUnderPixel(const CCharacter& character, int x, int y, CVector3D& out);

class CSteeringInput {
 public:
  enum : std::int32_t { kMoveAlong = 0, kMoveToPoint = 1 };
  enum : std::int32_t { kTurnToLook = 0, kNoTurn = 1 };

  CSteeringInput() = default;

  // Fills the state from this frame's input; also makes the mouse's ground point the character's aim
  // point.
  void ReadPlayerInput(CCharacter* character, const CKeyboard& keys, const CMouse& mouse);
  // Pushes the character by the state: a unit move (times moveScale) through its move modifiers, and a
  // turning torque toward the look point.
  void Apply(CCharacter* character);

  std::int32_t moveMode = kMoveAlong;
  std::int32_t turnMode = kNoTurn;
  float moveX = 0.0f, moveY = 0.0f;
  float lookX = 0.0f, lookY = 0.0f;
  float moveScale = 1.0f;
  float turnScale = 1.0f;
};
