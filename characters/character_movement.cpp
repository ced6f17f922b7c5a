// Turning intentions into motion and body effects: the controls' push, the correction toward a state
// received over the network, particles that start on the body, and stains left on the ground.
#include <cmath>

#include "characters/character.h"
#include "collision/rigid_body.h"
#include "effects/texture_decal.h"
#include "jas/globals.h"
#include "platform/texture.h"
#include "render/particles/particle.h"
#include "render/random.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

constexpr float kAirborneMove = 0.333f;
// Checked per axis, so the character counts as arrived inside a tiny square around the tracked
// position, not a circle.
constexpr float kTrackTolerance = 0.00001f;
constexpr float kTrackBlend = 0.1f;
// Multiplied by the mass when applied, so the pull is an acceleration of 15 per unit of distance,
// whatever the body weighs.
constexpr float kTrackSpring = 15.0f;
constexpr float kDegree = 0.017453292f;

// (0.5 - a draw in thousandths) x scale: a jitter within +-scale / 2.
float Jitter(float scale) { return (0.5f - static_cast<float>(GameRandom::Draw() % 1001) * 0.001f) * scale; }

}  // namespace

// Null without a shape as well as for a shape without a body; the methods below test for it before
// touching velocity or force.
CRigidBody* CCharacter::GetBody() const { return GetShape() != nullptr ? GetShape()->GetRigidBody() : nullptr; }

// Rescales the caller's array in place, then adds it to the body's force. The mass factor turns
// speed into an acceleration: speed 10, mass 2 and a push of (1, 0) give 20, or 6.66 while
// airborne, before the land type's factor.
void CCharacter::ApplyMoveModifiers(float move[2]) {
  const float s = static_cast<float>(stats.Get("speed").GetValue());
  CRigidBody* body = GetBody();
  const float m = body != nullptr ? body->GetMass() : -1.0f;
  move[0] *= s * m;
  move[1] *= s * m;
  if (body != nullptr && body->IsAirborne()) {
    move[0] *= kAirborneMove;
    move[1] *= kAirborneMove;
  }
  if (const CTerrainMaps* terrain = GetTerrain()) {
    // A negative index means no land type here, which leaves the push unscaled.
    const std::int16_t index = terrain->GetLandTypeAt(terrain->ColumnOf(GetX()), terrain->RowOf(GetY()));
    const CLandType* landType = index < 0 ? nullptr : CLandType::AtIndex(index);
    const float factor = landType != nullptr ? landType->speed * landType->traction : 1.0f;
    move[0] *= factor;
    move[1] *= factor;
  }
  if (body != nullptr) body->Force() += CPlaneVector(move[0], move[1]);
}

// An airborne body is left alone, so it keeps its momentum until it lands.
void CCharacter::StandStill() {
  CRigidBody* body = GetBody();
  if (body == nullptr || body->IsAirborne()) return;
  body->Velocity() = CPlaneVector();
  body->Force() = CPlaneVector();
}

// Blends the velocity toward the received one while trackingTimer runs down, and adds a spring
// force toward the tracked position. Within tolerance it returns early, so the timer stands still
// too.
void CCharacter::TrackRemotePosition(float dt) {
  const float x = GetX();
  const float y = GetY();
  if (x > trackedPosition[0] - kTrackTolerance && x < trackedPosition[0] + kTrackTolerance &&
      y > trackedPosition[1] - kTrackTolerance && y < trackedPosition[1] + kTrackTolerance)
    return;
  const float dx = trackedPosition[0] - x;
  const float dy = trackedPosition[1] - y;
  // The received velocity's share: 1 with 0.1 left on the timer, 0.5 at 0.05, and 0 once it has
  // run out, when only the spring corrects.
  const float w = trackingTimer / kTrackBlend;
  CRigidBody* body = GetBody();
  if (body != nullptr)
    body->Velocity() = body->Velocity() * (1.0f - w) + CPlaneVector(trackedVelocity[0], trackedVelocity[1]) * w;
  const float m = body != nullptr ? body->GetMass() : -1.0f;
  if (body != nullptr) body->Force() += CPlaneVector(dx * m * kTrackSpring, dy * m * kTrackSpring);
  if (trackingTimer > 0.0f) {
    trackingTimer -= dt;
    // A timer below zero would make the share negative and push the velocity away from the
    // received one.
    if (trackingTimer < 0.0f) trackingTimer = 0.0f;
  }
}

CParticleRef CCharacter::MakeBodyParticles(const std::string& particleName) {
  CActionWorld* world = GetWorld();
  CParticleRef particle = world != nullptr ? world->MakeParticles(particleName) : CParticleRef();

  // A body without vertices starts its particles at the character's own position, with the same draws.
  const std::vector<CVector3D>& vertices = bodyModel.GetVertices().positions;
  const int pick = GameRandom::Draw();
  CVector3D p(GetX(), GetY(), GetZ());
  if (!vertices.empty()) p = TransformPoint(GetMatrix(), vertices[static_cast<std::size_t>(pick) % vertices.size()]);
  // Each offset is within 0.125 of the chosen point. These draws happen even when no particle was
  // made, so the random sequence advances alike.
  p.x += Jitter(0.25f);
  p.y += Jitter(0.25f);
  p.z += Jitter(0.25f);
  const float spin = Jitter(30.0f);
  if (CParticle* made = particle.GetParticle()) {
    made->position = p;
    made->spin = spin;
  }
  return particle;
}

CTextureDecal* CCharacter::MakeLeakDecal(const std::string& textureName, float width, float height) {
  const float size = GetShapeSize();
  // Up to 0.6 of the shape's size from the centre: size 2 and a draw of 500 give 0.6.
  const float r = static_cast<float>(GameRandom::Draw() % 1001) * (0.6f * size) * 0.001f;
  const std::string* folder = JasGlobalStore.GetString("path_texture");

  auto* decal = new CTextureDecal;
  decal->texture = folder != nullptr ? GetTexture((*folder + textureName).c_str()) : nullptr;
  decal->colour = CColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
  decal->additive = false;
  decal->alphaAmount = -0.25f;
  const float a = static_cast<float>(GameRandom::Draw() % 360) * kDegree;
  decal->x = GetX() + r * std::cos(a);
  decal->y = GetY() - r * std::sin(a);
  decal->width = width;
  decal->height = height;
  // A separate draw, so the stain's rotation does not depend on the direction it was offset in.
  decal->angle = static_cast<float>(GameRandom::Draw() % 360) * kDegree;
  // The terrain owns its ground marks; without one the mark has nowhere to go.
  if (CTerrainMaps* terrain = GetTerrain()) {
    terrain->AddMark(decal);
    return decal;
  }
  delete decal;
  return nullptr;
}
