// The obstacle object: set-up from its type, the per-frame update, the hide cycle, drawing and the pull.
#include "objects/obstacle.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/rigid_body.h"
#include "objects/object_matrix.h"
#include "objects/pull_spin.h"
#include "objects/obstacle_desc.h"
#include "objects/obstacle_view.h"
#include "render/draw_params.h"
#include "render/model/model_desc.h"
#include "render/random.h"
#include "terrain/terrain_maps.h"

namespace {

// Carries an obstacle from set-up out of its CObstacleDesc through the per-frame update to drawing
// and pulling. SetupObstacle builds the collision shape, body, lamp and model; Update then
// advances model, hide cycle, lifetime, motion, ground and lamp in that order. The moved flags
// link these steps: placing an obstacle raises the shape's flag, which FollowLamp and UpdateModel
// read. Immobile obstacles have their base kSunkDepth below the ground, and the height and drawing
// code allows for that depth.
constexpr float kHideMinArea = 0.2f;
// Box area taken off or added per unit of dt: a step of 0.01 changes the area by at most 16.
constexpr float kHideRate = 1600.0f;
// Immobile obstacles reach this far below the ground, so that nothing slips under them on a slope.
constexpr float kSunkDepth = 100.0f;

// Both casters go through Cast, so a hit on an attached shape finds the obstacle that owns it.
CDamageTarget* ObstacleAsDamageTarget(CCollidable* c) { return CObstacle::Cast(c); }
CPushTarget* ObstacleAsPushTarget(CCollidable* c) { return CObstacle::Cast(c); }

// A missing shape counts as not mobile, so callers that go on to use the shape must test it for
// null themselves.
bool IsMobile(const CCollidable* shape) { return shape != nullptr && shape->IsDynamic(); }

}  // namespace

// An object without a handler is treated as not on the host.
bool IsOnHost(const CReplicatedObject& object) {
  const CViewHandler* handler = object.GetHandler();
  return handler != nullptr && handler->IsHost();
}

CObstacle::CObstacle() {
  RegisterCasterOnce<CDamageTarget, ObstacleAsDamageTarget>();
  RegisterCasterOnce<CPushTarget, ObstacleAsPushTarget>();
  SetColor(CColorRGBA(1, 1, 1, 1));
  SetMask(kObstacleMask);
}

CObstacle::~CObstacle() = default;

CObstacle* CObstacle::Cast(CCollidable* c) {
  // The mask test comes before the dynamic casts and applies to attached shapes too: a circle or
  // polygon must carry kObstacleBit itself to be traced to its owner.
  if (c == nullptr || (c->GetMask() & kObstacleBit) == 0) return nullptr;
  if (auto* obstacle = dynamic_cast<CObstacle*>(c)) return obstacle;
  if (auto* circle = dynamic_cast<CAttachedCircle*>(c)) return dynamic_cast<CObstacle*>(circle->GetOwner());
  if (auto* polygon = dynamic_cast<CAttachedPolygon*>(c)) return dynamic_cast<CObstacle*>(polygon->GetOwner());
  return nullptr;
}

// Without a description the maximum is -1, not 0.
float CObstacle::GetMaxLife() const { return desc != nullptr ? desc->life : -1.0f; }
float CObstacle::GetHardness() { return desc != nullptr ? desc->hardness : 0.0f; }
float CObstacle::GetDamageIgnore() { return desc != nullptr ? desc->col_dam_ignore : 0.0f; }
float CObstacle::GetDamageCap() { return desc != nullptr ? desc->col_dam_cap : 0.0f; }

void CObstacleDesc::SetupObstacle(CObstacle* o, float x, float y) {
  if (shapeKind == kShapeCircle) {
    o->AttachCircle(x, y, rad);
  } else if (shapeKind == kShapePolygon) {
    std::vector<float> points;
    for (const CObstacleVertex& v : vertices) {
      points.push_back(v.x);
      points.push_back(v.y);
    }
    const float centre[2] = {0.0f, 0.0f};
    o->AttachPolygon(centre, points);
    // The vertices are laid out around the origin, then the placement is added to whatever
    // position attaching has left, not written over it.
    o->SetPosition(o->GetX() + x, o->GetY() + y);
  }
  if (is_physical != 0) {
    o->AddRigidBody();
    o->SetMass(mass);
    o->SetElasticity(elasticity);
    o->SetDrag(drag);
    o->SetFriction(s_fric);
    o->SetRollingFriction(k_fric);
  }
  const bool mobile = is_mobile != 0;
  // Mobility changes only while the object or shape is outside a collision world; one that is
  // already inside keeps the mobility it has.
  if (o->CCollidable::GetWorld() == nullptr) o->CCollidable::SetDynamic(mobile);
  if (CCollidable* shape = o->GetShape(); shape != nullptr && shape->GetWorld() == nullptr) shape->SetDynamic(mobile);

  // The obstacle goes on reading life, hardness, damage limits and lamp offsets through this
  // pointer, while mass, hide times and model settings are copied here once.
  o->desc = this;
  o->life = life;
  // The hide counter starts full. With hide_life at 0 or below, Update never enters the hide
  // cycle.
  o->hideLife = o->hideLifeLeft = hide_life;
  o->hideTime = hide_time;

  // Dropped first, so that setting up again with a type that holds no light leaves no old lamp
  // behind.
  o->lightHolder.reset();
  if (is_light_hoarder != 0) {
    auto holder = std::make_unique<CLightSpiritSet>();
    holder->ownerRenderable = o;
    holder->SetLight(std::max(start_light, 0.0f));
    holder->SetMaxLight(max_light);
    holder->glowLevel = min_glow_light;
    holder->range = light_range;
    holder->attraction = light_attract;
    holder->height = gfx_light_offset;
    holder->spiritColour = CColorRGBA(1, 1, 1, 1);
    o->lightHolder = std::move(holder);
  }

  CModel& m = o->model;
  m.SetScale(vis_res_model_scale);
  m.strokeOpacity = vis_res_model_outlines != 0 ? 1.0f : -1.0f;
  m.sphereMap = vis_res_model_sphere_map != 0;
  if (model != nullptr) model->Link(&m);
  o->castsShadows = m.castsShadows;
  // Tests one bit: animType 2 or 3 starts the idle animation, 1 or 4 does not.
  if ((animType & 2) != 0) {
    const int idle = m.GetAnimationIndex("idle");
    m.BlendAnimation(idle, 100.0f, 0.0f);
    // Speeds run from 0.9 to 1.1 (a remainder of 500 gives 1.0), so neighbours of the same type
    // drift out of step.
    m.SetAnimationSpeed(idle, 0.9f + static_cast<float>(GameRandom::Draw() % 1001) * 0.2f * 0.001f);
  }
  o->CRenderable::MarkReshaped();
  o->CRenderable::MarkMoved();
  // An immobile obstacle stands sunk into the ground from the start: placed now when it already has its
  // terrain, else by the world as it enters it, and in any case at its first update.
  o->SetMoved(true);
  o->StandOnGround();
}

// The object and its attached shape carry separate removal flags, so both are set.
void CObstacle::MarkForRemoval() {
  SetRemove(true);
  if (GetShape() != nullptr) GetShape()->SetRemove(true);
}

float CObstacle::StandingHeight() const {
  const CCollidable* shape = GetShape();
  float z = shape != nullptr ? shape->GetBaseHeight() : 0.0f;
  // Undoes the sinking: on ground at 5 the base is -95 and the result is 5 again. A base still at
  // 0, not yet sunk, is returned as it is.
  if (shape != nullptr && !IsMobile(shape) && z < 0.0f) z += kSunkDepth;
  return z;
}

void CObstacle::DrawShapeOutline() {
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1.0f);
  // The shapes draw on the plane z = 0: lifted to the ground the model stands on, the outline lies where a
  // press on the ground meets it, not under the level's ground.
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, StandingHeight());
  DrawShape();
  glPopMatrix();
}

void CObstacle::OnCollide(CCollidable* other) {
  CWorldObject::OnCollide(other);
  ApplyCollisionDamage(GetShape(), other);
}

float CObstacle::ShapeArea() const {
  // The area of the box around the circle, not of the disc: radius 2 gives 16. Polygons are
  // measured by their box as well, so the hide cycle compares like with like.
  if (const CAttachedCircle* c = GetCircle()) return 4.0f * c->GetRadius() * c->GetRadius();
  if (const CAttachedPolygon* p = GetPolygon()) return (p->GetMaxX() - p->GetMinX()) * (p->GetMaxY() - p->GetMinY());
  return 0.0f;
}

void CObstacle::UpdateModel(float dt) {
  if (desc != nullptr && desc->life > 0.0f) {
    // The share of life lost, held just under 1: 75 of 100 gives 0.25. The test above keeps the
    // division away from zero.
    const float ratio = std::min(1.0f - life / desc->life, 0.999f);
    const int damage = model.GetAnimationIndex("damage");
    float t = model.GetAnimationTime(damage, true);
    if (t < ratio) {
      // The track creeps towards the ratio, so damage shows gradually: with dt 0.02 it gains 0.06
      // per update and reaches 0.25 from 0 in five.
      t = std::min(t + 3.0f * dt, ratio);
      model.SetAnimationTime(damage, t, true);
      model.BlendAnimation(damage, 1.0f, 0.0f);
      model.SetAnimationSpeed(damage, 0.0f);
    } else {
      model.BlendAnimation(damage, 0.0f, 0.0f);
    }
  }
  AnimateDeformed(model, dt);
  // The box must be fresh before the shape's height is taken from it below.
  if (model.localBoxDirty) {
    model.RefreshLocalBox();
    CRenderable::MarkReshaped();
  }
  CCollidable* shape = GetShape();
  if (shape == nullptr) return;
  // The sunk depth is added so that the top stays level with the model: on ground at 5 a model 3
  // high has base -95, height 103 and top 8.
  shape->SetHeight(model.localMax.z - model.localMin.z + (IsMobile(shape) ? 0.0f : kSunkDepth));
  if (shape->IsMoved()) {
    CRenderable::MarkMoved();
    renderCountdown = 2;
  }
}

// Jumps straight to the pose that UpdateModel would reach over several updates. An undamaged
// obstacle, or one whose type has no positive life, is left alone.
void CObstacle::PoseDamageSettled() {
  if (desc == nullptr || !(desc->life > 0.0f)) return;
  const float ratio = std::min(1.0f - life / desc->life, 0.999f);
  if (!(ratio > 0.0f)) return;
  const int damage = model.GetAnimationIndex("damage");
  model.SetAnimationTime(damage, ratio, true);
  model.BlendAnimation(damage, 1.0f, 0.0f);
  model.SetAnimationSpeed(damage, 0.0f);
  // Posed with no time passing; the next update finds the track at its ratio and lets it rest there.
  model.Update(0.0f);
  if (model.localBoxDirty) {
    model.RefreshLocalBox();
    CRenderable::MarkReshaped();
  }
}

void CObstacle::UpdateGround(float dt) {
  CCollidable* shape = GetShape();
  if (shape == nullptr) return;
  if (IsMobile(shape)) {
    UpdateContact(dt, this, this, this);
    return;
  }
  const CTerrainMaps* terrain = GetTerrain();
  // The collision step of this frame has already cleared the shape's moved flag (the quadtree re-files
  // what moved before the objects update): the object's own flag, which every move sets together with the
  // shape's and which nothing in the collision world touches, tells that the obstacle moved since it was
  // last placed.
  const bool moved = CCollidable::IsMoved() || shape->IsMoved();
  // An obstacle that has not moved is placed again only while the count since the last ground edit
  // is below 2, which spares the height lookup otherwise.
  if (terrain == nullptr || (!moved && terrain->GetUpdatesSinceGroundEdit() >= 2)) return;
  StandOnGround();
}

void CObstacle::StandOnGround() {
  CCollidable* shape = GetShape();
  const CTerrainMaps* terrain = GetTerrain();
  if (shape == nullptr || IsMobile(shape) || terrain == nullptr) return;
  const float ground = terrain->GetGroundHeight(GetX(), GetY());
  // Raises the shape's flag even when only the ground changed, so that the lamp and the renderer
  // follow. The object's own flag is cleared again at the end; left up, it would have UpdateGround
  // place the obstacle at every update.
  SetMoved(true);
  shape->SetBaseHeight(ground - kSunkDepth);
  CRenderable::MarkMoved();
  // Placed: the object's own flag waits for the next move (the shape's stays up for the quadtree).
  CCollidable::ClearMovedFlag();
}

void CObstacle::Update(float dt) {
  UpdateModel(dt);
  if (hideLife > 0.0f) UpdateHiding(dt);
  if (hasLifetime != 0) {
    lifetime -= dt;
    if (lifetime < 1.0f) {
      CColorRGBA colour = GetColor();
      // Fades out over the last unit of lifetime: with 0.25 left, alpha is 0.25.
      colour.a = lifetime / 1.0f;
      SetColor(colour);
    }
    // The steps below still run after this call, so Break must leave the object usable until
    // Update returns.
    if (lifetime <= 0.0f) Break();
  }
  UpdateMotion(dt);
  UpdateGround(dt);
  // Comes last because placing on the ground may just have changed the base height and raised the
  // moved flag.
  FollowLamp();
}

// The update without hide cycle, lifetime countdown or UpdateMotion: those clocks stand still
// meanwhile. A mobile obstacle is kept on the ground here instead of going through the contact
// update.
void CObstacle::UpdateHeld(float dt) {
  UpdateModel(dt);
  if (CCollidable* shape = GetShape(); shape != nullptr && IsMobile(shape))
    KeepOnGround(this);
  else
    UpdateGround(dt);
  FollowLamp();
}

void CObstacle::FollowLamp() {
  CCollidable* shape = GetShape();
  if (lightHolder != nullptr && desc != nullptr && shape != nullptr && shape->IsMoved()) {
    // The model is drawn turned by minus the heading; the lamp follows it.
    const float a = -GetHeading();
    const float c = std::cos(a), s = std::sin(a);
    // Turns the offset by minus the heading: offset (1, 0) at a heading of a quarter turn puts the
    // lamp at (x, y - 1).
    lightHolder->position[0] = GetX() + desc->light_offset_x * c - desc->light_offset_y * s;
    lightHolder->position[1] = GetY() + desc->light_offset_x * s + desc->light_offset_y * c;
    lightHolder->position[2] = shape->GetBaseHeight() + desc->light_offset_z;
  }
}

void CObstacle::ScaleShape(float f) { ScaleSize(f); }

void CObstacle::UpdateHiding(float dt) {
  // The cycle waits until the hide counter is used up. Each call then handles one state, armed,
  // shrinking, hidden, growing, and the counter is refilled only when the full size is back.
  if (hideLifeLeft > 0.0f) return;
  const float area = ShapeArea();
  switch (hideState) {
    case kHideArmed:
      // Remembers the full size, which is the target when the obstacle grows back.
      hideStartArea = area;
      hideState = kHideShrinking;
      break;
    case kHideShrinking:
      // The margin of 0.01 absorbs rounding in the repeated scaling, which might otherwise never
      // land exactly on the minimum.
      if (kHideMinArea + 0.01f > area) {
        // The old mask is kept before everything is ignored, as the end of the hidden state puts
        // it back.
        savedIgnoreMask = static_cast<std::int32_t>(GetIgnoreMask());
        SetIgnoreMask(0xFFFFFFFFu);
        AddMask(kSensorBit);
        hiddenTime = 0.0f;
        hideState = kHideHidden;
      } else {
        // The step is capped so that the area stops at the minimum and never reaches zero, which
        // growing later divides by.
        const float shrink = std::min(dt * kHideRate, area - kHideMinArea);
        // The factor applies to lengths, hence the root: taking 16 from an area of 100 scales by
        // about 0.917 and leaves 84.
        ScaleShape(std::sqrt(1.0f - shrink / area));
      }
      break;
    case kHideHidden:
      if (hiddenTime < hideTime) {
        hiddenTime += dt;
      } else {
        SetIgnoreMask(static_cast<std::uint32_t>(savedIgnoreMask));
        RemoveMask(kSensorBit);
        hideState = kHideGrowing;
      }
      break;
    // Growing. The counter is refilled and the cycle armed again once the area is within 0.01 of
    // the remembered one.
    default:
      if (hideStartArea - 0.01f < area) {
        hideLifeLeft = hideLife;
        hideState = kHideArmed;
      } else {
        const float grow = std::min(dt * kHideRate, hideStartArea - area);
        // The reverse of shrinking: adding 16 to an area of 84 scales by about 1.091 and gives
        // 100.
        ScaleShape(std::sqrt(grow / area + 1.0f));
      }
      break;
  }
}

const float* CObstacle::CalcMatrix(float out[16]) {
  return BuildGroundMatrix(out, GetX(), GetY(), StandingHeight(), GetHeading() * -kObstacleRadiansToDegrees);
}

void CObstacle::GetLocalBounds(CVector3D& min, CVector3D& max) {
  model.RefreshLocalBox();
  min = model.localMin;
  max = model.localMax;
}

void CObstacle::Draw(CDrawParams& params) {
  model.Draw(params);
  // The highlight is added only in the ordinary pass, and on a copy, so the caller's parameters
  // stay as they were.
  if (selected != 0 && !params.additive) {
    // A reddish additive pass over the model.
    CDrawParams highlight = params;
    highlight.additive = true;
    highlight.textured = false;
    highlight.ambientScale = 0.0f;
    highlight.overrideEmission = true;
    highlight.overrideEmissionColour = CColorRGBA(0.3f, 0.2f, 0.2f, 1.0f);
    model.Draw(highlight);
  }
  renderCountdown = 2;
}

void CObstacle::Draw() {
  glPushMatrix();
  glMultMatrixf(GetMatrix());
  CDrawParams params;
  Draw(params);
  glPopMatrix();
}

void CObstacle::Pull(float ax, float ay, float tx, float ty, float force, float dt) {
  CCollidable* shape = GetShape();
  // Rejects a zero dt, since the change below is divided by it.
  if (!IsMobile(shape) || !(dt > 0.0f)) return;
  CRigidBody* body = shape->GetRigidBody();
  const float m = body != nullptr ? body->GetMass() : -1.0f;
  const float maxChange = force / m * dt;
  const CPlaneVector velocity = body != nullptr ? body->Velocity() : CPlaneVector(0, 0);
  // Aims to close a tenth of the gap left after this step's own movement: a gap of 1 at rest with
  // dt 0.02 asks for a change of 5.
  CPlaneVector change(((tx - ax) - velocity.x * dt) * 0.1f / dt, ((ty - ay) - velocity.y * dt) * 0.1f / dt);
  const float length = std::sqrt(change.x * change.x + change.y * change.y);
  const bool clamped = length > maxChange;
  // Keeps the direction and cuts the size to what the force allows: force 1000 on mass 10 for 0.02
  // permits 2, so a change of 5 is scaled by 0.4.
  if (clamped && length > 0.0f) change = change * (maxChange / length);
  if (body != nullptr) body->Velocity() = velocity + change;
  // Spin is added only when the force limit was reached; a pull within the limit changes the
  // velocity alone.
  if (clamped) AddSpinAcceleration(PullSpinChange(*this, ax, ay, tx, ty, force, m));
}

CViewBase* CObstacle::CreateView() { return new CObstacleView(this); }
