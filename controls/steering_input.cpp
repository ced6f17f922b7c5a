#include "controls/steering_input.h"

#include <cmath>

#include "characters/character.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "render/vector2d.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

constexpr float kStill = 0.00001f;
constexpr float kArrival = 0.5f;
constexpr float kPi = 3.141592f;
constexpr float kTwoPi = 6.283184f;

bool IsZero(float x, float y) { return x > -kStill && x < kStill && y > -kStill && y < kStill; }

float Clamp(float v, float high) {
  if (v < 0.0f) return 0.0f;
  return v > high ? high : v;
}

// While a character is attached to something its keys and turning are ignored. Nothing attaches characters
// yet: the model body has no second registration that could hold the attachment.
bool IsAttached(const CCharacter*) { return false; }

}  // namespace

bool GroundUnderPixel(const CCharacter& character, int x, int y, CVector3D& out) {
  CActionWorld* world = character.GetWorld();
  if (world == nullptr) return false;
  // A level's ground may stand far above z = 0 (a new level's at 20 units): met on that plane, the pointer
  // would aim many units beyond the ground it is over.
  const CTerrainMaps* terrain = character.GetTerrain();
  const float z = terrain != nullptr ? terrain->GetGroundHeight(character.GetX(), character.GetY()) : 0.0f;
  world->GetCamera().ScreenToPlane(out, x, y, z);
  return true;
}

void CSteeringInput::ReadPlayerInput(CCharacter* character, const CKeyboard& keys, const CMouse& mouse) {
  const bool left = keys.IsDown('A') || keys.IsDown(KEY_LEFT);
  const bool right = keys.IsDown('D') || keys.IsDown(KEY_RIGHT);
  const bool up = keys.IsDown('W') || keys.IsDown(KEY_UP);
  const bool down = keys.IsDown('S') || keys.IsDown(KEY_DOWN);

  // The ground point under the mouse, kept on the map.
  CVector3D g;
  GroundUnderPixel(*character, mouse.x, mouse.y, g);
  if (const CTerrainMaps* terrain = character->GetTerrain()) {
    g.x = Clamp(g.x, static_cast<float>(terrain->GetCols()) * terrain->GetCellWidth());
    g.y = Clamp(g.y, static_cast<float>(terrain->GetRows()) * terrain->GetCellHeight());
  }
  character->aimPoint[0] = g.x;
  character->aimPoint[1] = g.y;

  const bool rightDown = mouse.IsDown(CMouse::kRight);
  if ((moveMode == kMoveToPoint && rightDown) || (moveMode != kMoveToPoint && mouse.IsPressed(CMouse::kRight))) {
    moveMode = kMoveToPoint;
    moveX = g.x;
    moveY = g.y;
  }
  if (moveMode == kMoveToPoint) {
    const float dx = moveX - character->GetX();
    const float dy = moveY - character->GetY();
    if (std::sqrt(dx * dx + dy * dy) < kArrival) {
      moveMode = kMoveAlong;
      moveX = moveY = 0.0f;
    }
  }

  if (!IsAttached(character)) {
    float dx = left ? -1.0f : 0.0f;
    if (right) dx += 1.0f;
    float dy = up ? -1.0f : 0.0f;
    if (down) dy += 1.0f;
    if (!IsZero(dx, dy) || moveMode == kMoveAlong) {
      moveMode = kMoveAlong;
      moveX = dx;
      moveY = dy;
    }
  }

  turnMode = kTurnToLook;
  lookX = g.x;
  lookY = g.y;
  moveScale = 1.0f;
  turnScale = 1.0f;
}

void CSteeringInput::Apply(CCharacter* character) {
  float m[2] = {0.0f, 0.0f};
  if (moveMode == kMoveAlong) {
    m[0] = moveX;
    m[1] = moveY;
  } else if (moveMode == kMoveToPoint) {
    m[0] = moveX - character->GetX();
    m[1] = moveY - character->GetY();
  }
  if (!IsZero(m[0], m[1])) {
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    m[0] = m[0] / length * moveScale;
    m[1] = m[1] / length * moveScale;
    character->ApplyMoveModifiers(m);
  }

  if (turnMode == kNoTurn || IsAttached(character)) return;
  const float a = CVector2D(lookX - character->GetX(), lookY - character->GetY()).Angle();
  float d = a - character->GetHeading();
  while (d > kPi) d -= kTwoPi;
  while (d < -kPi) d += kTwoPi;
  character->AddSpinAcceleration(d * static_cast<float>(character->stats.Get("rot_speed").GetValue()) * turnScale);
}
