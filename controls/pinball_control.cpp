/*
 * Turns a character into a ball for a limited time. Init copies the owner's physical values into
 * the control before overwriting them, and the destructor writes the copies back, with `saved`
 * linking the two. In between, Update sets the body's speed back to `impulse` each frame, so that
 * collisions and the side force from Steer bend the course without changing the pace. The same
 * step leaves the marks and counts down to the pop.
 */
#include "controls/pinball_control.h"

#include <algorithm>

#include "characters/character.h"
#include "controls/steering_input.h"
#include "collision/rigid_body.h"
#include "effects/texture_decal.h"
#include "jas/bindings.h"
#include "jas/globals.h"
#include "platform/mouse.h"
#include "platform/texture.h"
#include "platform/vector3d.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "render/vector2d.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

// The roller control pushes this control by the same name, so the two spellings must agree.
TControlMaker<CPinballControl> g_maker("pinball");

}  // namespace

CPinballControl::~CPinballControl() {
  if (!saved || owner == nullptr) return;
  // Without a body, mass and elasticity are skipped, while the other values still go back.
  if (owner->GetBody() != nullptr) {
    owner->SetMass(savedMass);
    owner->SetElasticity(savedElasticity);
  }
  owner->SetFriction(savedFriction);
  owner->SetRollingFriction(savedFriction);
  owner->hardness = savedHardness;
  owner->colDamCap = savedCap;
}

bool CPinballControl::Init(const std::string& scriptText, const std::string&) {
  // A text that leaves x and y out launches the ball toward the world's origin.
  float x = 0.0f, y = 0.0f, mass = 70.0f, hardness = 1.0f;
  const bool ran = RunParameters(scriptText, [&](CJasBindings& b) {
    BindJasFloat(b, "x", &x);
    BindJasFloat(b, "y", &y);
    BindJasFloat(b, "mass", &mass);
    BindJasFloat(b, "hardness", &hardness);
    BindJasFloat(b, "impulse", &impulse);
    BindJasFloat(b, "steering", &steering);
    BindJasFloat(b, "time", &time);
    BindJasLong(b, "player", &player);
    BindJasString(b, "particle", &particle);
  });
  if (!ran) return false;

  // The copies come before the setters below, and `saved` is set last: a text that fails to run
  // leaves it false and the destructor then touches nothing.
  savedMass = owner->GetMass();
  savedElasticity = owner->GetElasticity();
  savedFriction = owner->GetRollingFriction();
  savedHardness = owner->hardness;
  savedCap = owner->GetDamageCap();
  saved = true;

  owner->SetMass(mass);
  owner->SetElasticity(0.95f);
  owner->SetFriction(0.0f);
  owner->SetRollingFriction(0.0f);
  owner->hardness = hardness;
  owner->colDamCap = 0.0f;

  float p[2];
  owner->GetPosition(p);
  // From (0, 0) toward (3, 4) with an impulse of 50 the velocity is (30, 40); the distance to the
  // point does not matter.
  CVector2D direction(x - p[0], y - p[1]);
  direction.Normalize();
  owner->SetVelocity(direction.x * impulse, direction.y * impulse);
  return true;
}

void CPinballControl::Steer() {
  // When the mouse is over no ground, the aim point of an earlier frame stays in use.
  if (CVector3D ground; GroundUnderPixel(*owner, Mouse().x, Mouse().y, ground)) {
    owner->aimPoint[0] = ground.x;
    owner->aimPoint[1] = ground.y;
  }
  CRigidBody* body = owner->GetBody();
  const CVector2D v = body != nullptr ? CVector2D(body->Velocity().x, body->Velocity().y) : CVector2D();
  const CVector2D d(owner->aimPoint[0] - owner->GetX(), owner->aimPoint[1] - owner->GetY());
  // The difference of two headings can exceed half a turn, so one full turn is taken off or added:
  // 170 minus -170 gives 340, which becomes -20.
  float turn = d.Angle() * 57.295776f - v.Angle() * 57.295776f;
  if (turn < -180.0f)
    turn += 360.0f;
  else if (turn > 180.0f)
    turn -= 360.0f;
  turn = std::clamp(turn, -60.0f, 60.0f);
  const float m = owner->GetMass();
  CVector2D side = v;
  side.Rotate(-90.0f * 0.017453292f);
  side.Normalize();
  // The mass factor cancels out in the acceleration. With steering at 50 and a turn of 30 degrees
  // the force is 25 times the mass, for a light ball and a heavy one alike.
  const float k = steering * (turn / 60.0f * m);
  if (body != nullptr) body->Force() += CPlaneVector(side.x * k, side.y * k);
}

void CPinballControl::LeaveGoo() {
  auto* decal = new CTextureDecal;
  const std::string* folder = JasGlobalStore.GetString("path_texture");
  decal->texture = folder != nullptr ? GetTexture((*folder + kGooTexture).c_str()) : nullptr;
  decal->x = owner->GetX();
  decal->y = owner->GetY();
  // Gives 0.5 to 0.999, so the mark is between 1 and just under 2 units wide.
  const float f = static_cast<float>(GameRandom::Draw() % 500 + 500) * 0.001f;
  decal->width = decal->height = 2.0f * f;
  decal->angle = static_cast<float>(GameRandom::Draw() % 360);
  decal->colour = CColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
  decal->additive = false;
  decal->alphaAmount = 0.0f;
  // The terrain receives the mark; with no world to receive it, it is deleted here so that it does
  // not leak.
  CActionWorld* world = owner->GetWorld();
  if (world != nullptr)
    world->GetTerrain().AddMark(decal);
  else
    delete decal;
}

void CPinballControl::Update(float dt) {
  CSteeringInput& input = owner->steering;
  input.moveMode = CSteeringInput::kMoveAlong;
  input.moveX = input.moveY = 0.0f;
  input.turnMode = CSteeringInput::kNoTurn;

  if (player != 0) Steer();

  if (const CRigidBody* body = owner->GetBody()) {
    CVector2D v(body->Velocity().x, body->Velocity().y);
    v.Normalize();
    owner->SetVelocity(v.x * impulse, v.y * impulse);
  }

  // No name, no particles: asking for one would only report a missing description every frame.
  if (!particle.empty()) owner->MakeBodyParticles(particle);
  LeaveGoo();

  time -= dt;
  // The time defaults to 0, so a text that does not set it ends the ball on its first update. The
  // velocity is cleared before the pop, or the owner would carry the ball's speed into its next
  // control.
  if (time <= 0.0f) {
    owner->SetVelocity(0.0f, 0.0f);
    owner->PopControl();
  }
}
