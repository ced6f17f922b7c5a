// The item object: set-up from its description, the per-frame update, drawing, pick-up, damage, the
// sparkle and the pull. The record, the class creator and item_make are in item_record.cpp.
#include "objects/item.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "characters/character.h"
#include "collision/collision_world.h"
#include "collision/rigid_body.h"
#include "jas/bindings.h"
#include "jas/globals.h"
#include "objects/object_matrix.h"
#include "objects/pull_spin.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/texture.h"
#include "render/draw_params.h"
#include "render/random.h"
#include "render/scene.h"
#include "runtime/context.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

constexpr std::uint32_t kCharacterBit = 0x200;

// A CItem pointer converts to each interface part here, and null stays null, so CastInterface goes
// on to the next caster.
CDamageTarget* ItemAsDamageTarget(CCollidable* c) { return CItem::Cast(c); }
CPushTarget* ItemAsPushTarget(CCollidable* c) { return CItem::Cast(c); }
CInteractTarget* ItemAsInteractTarget(CCollidable* c) { return CItem::Cast(c); }

// r / 1000 - 0.5 for a fresh draw r of 0..1000.
float Jitter() { return 0.5f - static_cast<float>(GameRandom::Draw() % 1001) / 1000.0f; }

}  // namespace

CItem::CItem() {
  RegisterCasterOnce<CDamageTarget, ItemAsDamageTarget>();
  RegisterCasterOnce<CPushTarget, ItemAsPushTarget>();
  RegisterCasterOnce<CInteractTarget, ItemAsInteractTarget>();
  // A placeholder size: SetupFromDesc scales the circle to the description's radius.
  AttachCircle(-200.0f, -200.0f, 0.1f);
  AddRigidBody();
  SetDeleteOnRemove(true);
  SetMask(kItemMask);
  SetIgnoreMask(kIgnoreMask);
  lightHolder.SetMaxLight(100.0f);
  lightHolder.SetLight(0.0f);
  lightHolder.glowLevel = 1.0f;
  lightHolder.ownerRenderable = this;
}

CItem::~CItem() = default;

CItem* CItem::Cast(CCollidable* c) {
  // The mask test spares most collidables the dynamic casts. What is met is usually the attached
  // shape, so the item is then looked for as the shape's owner.
  if (c == nullptr || (c->GetMask() & kItemBit) == 0) return nullptr;
  if (auto* item = dynamic_cast<CItem*>(c)) return item;
  if (auto* circle = dynamic_cast<CAttachedCircle*>(c)) return dynamic_cast<CItem*>(circle->GetOwner());
  if (auto* polygon = dynamic_cast<CAttachedPolygon*>(c)) return dynamic_cast<CItem*>(polygon->GetOwner());
  return nullptr;
}

void CItem::SetupFromDesc(const CItemDesc& from) {
  desc = from;
  if (!desc.model.empty()) {
    model.SetScale(desc.modelScale);
    model.sphereMap = desc.sphereMap != 0;
    CModelDesc::Request(desc.model);
    CModelDesc::LoadRequested();
    if (CModelDesc* found = CModelDesc::Find(AsciiLower(desc.model))) found->Link(&model);
    const int idle = model.GetAnimationIndex("idle");
    model.BlendAnimation(idle, 1.0f, 0.0f);
    model.SetAnimationSpeed(idle, 1.0f);
  }
  // Cleared first, so that a setup without a usable texture name doesn't keep the texture of an
  // earlier one.
  texture = nullptr;
  if (!desc.texture.empty()) {
    const std::string* folder = JasGlobalStore.GetString("path_texture");
    // The texture name comes from the .itm file and becomes a path below the texture folder.
    if (folder != nullptr && IsPlainRelativeName(desc.texture)) texture = GetTexture((*folder + desc.texture).c_str());
  }
  const float size = GetShapeSize();
  if (size > 0.0f) {
    CCollidable::SetDynamic(true);
    if (GetShape() != nullptr) GetShape()->SetDynamic(true);
    // Half the present size is the present radius, so the factor is right whatever size the shape
    // has now: from radius 0.1 to 0.5 it is 5. The test above keeps a size of 0 out of the
    // division.
    ScaleSize(desc.radius / (0.5f * size));
  }
  AddRigidBody();
  SetMass(desc.mass);
  SetElasticity(desc.elasticity);
  SetDrag(desc.drag);
  SetFriction(desc.friction);
  // Both frictions get the same value; UpdateItem relies on this, as it restores both from the
  // rolling one.
  SetRollingFriction(desc.friction);
  if (desc.playerOnly != 0) SetIgnoreMask(GetIgnoreMask() | kNotPlayerBit);
  if (desc.attracted != 0)
    if (CRigidBody* body = GetShape() != nullptr ? GetShape()->GetRigidBody() : nullptr) body->SetPushable(false);
  CRenderable::MarkReshaped();
  CRenderable::MarkMoved();
}

void CItem::MarkForRemoval() {
  SetRemove(true);
  // AttachToCollisionWorld enters the shape, not the item, so the shape's flag has to go up with
  // the item's own.
  if (GetShape() != nullptr) GetShape()->SetRemove(true);
}

void CItem::UpdateItem(float dt) {
  const float x = GetX(), y = GetY();
  float traction = 1.0f;
  if (CTerrainMaps* terrain = GetTerrain(); terrain != nullptr && terrain->HasGrid())
    traction = terrain->GetTraction(static_cast<int>(x / terrain->GetCellWidth()),
                                    static_cast<int>(y / terrain->GetCellHeight()));
  // The land's traction holds for this one motion step. Without the restore below it would
  // multiply up from frame to frame: a traction of 0.5 would leave a quarter of the friction after
  // two.
  const float friction = GetRollingFriction();
  SetFriction(friction * traction);
  SetRollingFriction(friction * traction);
  UpdateMotion(dt);
  SetFriction(friction);
  SetRollingFriction(friction);

  UpdateContact(dt, this, this, this);
  UpdateShown(dt);

  if (desc.removed != 0) MarkForRemoval();
  age += dt;
  const float t = LifeFraction();
  if (t > 0.75f) {
    castsShadows = false;
    model.castsShadows = false;
    // Strokes fade on the same ramp as the alpha in DrawColour: 1 at t = 0.75, 0.4 at 0.9, 0 at 1.
    model.strokeOpacity = (1.0f - t) * 4.0f;
  }
  if (t > 1.0f) MarkForRemoval();
}

void CItem::UpdateHeld(float dt) {
  // No motion step runs here, so the item is set on the ground before UpdateShown copies its place
  // to the lamp.
  KeepOnGround(this);
  UpdateShown(dt);
}

void CItem::UpdateShown(float dt) {
  AnimateDeformed(model, dt);
  // The box is refreshed before the shape's height is taken from it, so the height follows the
  // animation.
  if (model.localBoxDirty) {
    model.RefreshLocalBox();
    CRenderable::MarkReshaped();
  }
  CCollidable* shape = GetShape();
  if (shape != nullptr) shape->SetHeight(model.localMax.z - model.localMin.z);
  if (shape != nullptr && shape->IsMoved()) {
    CRenderable::MarkMoved();
    CRenderable::MarkReshaped();
    renderCountdown = 2;
  }
  lightHolder.position[0] = GetX();
  lightHolder.position[1] = GetY();
  lightHolder.position[2] = GetZ();
}

void CItem::Draw(CDrawParams& params) {
  // The model can only say that it has nothing to draw: the terminal is told first which file gave it none.
  if (!model.IsLinked() && !model.UnlinkedReported())
    LogLineOnce(ReadableText(desc.filePath) + ": no *model is given: nothing is drawn for the item.");
  // The overrides go into a copy, so the caller's parameters stay as they were for whatever it
  // draws next. Only the diffuse colour darkens with age; the ambient one stays the description's.
  CDrawParams own = params;
  own.overrideTexture = texture;
  own.overrideAmbient = own.overrideDiffuse = true;
  own.overrideAmbientColour = desc.colour;
  own.overrideDiffuseColour = DrawColour();
  model.Draw(own);
  renderCountdown = 2;
}

CColorRGBA CItem::DrawColour() const {
  CColorRGBA c = desc.colour;
  const float t = LifeFraction();
  // Written so that a not-a-number t (age 0 over lifetime 0) also gives the plain colour.
  if (!(t > 0.5f)) return c;
  // The ramps run outside 0 to 1 and rely on the clamp: t = 0.6 gives dim 0.6 and alpha 1.6,
  // clamped to 1; t = 0.8 gives dim -0.2, clamped to 0, and alpha 0.8. From t = 0.5 on, this alpha
  // replaces the description's own.
  const float dim = (0.75f - t) * 4.0f;
  c = CColorRGBA(c.r * dim, c.g * dim, c.b * dim, (1.0f - t) * 4.0f);
  return c.Clamp(0.0f, 1.0f);
}

const float* CItem::CalcMatrix(float out[16]) {
  return BuildGroundMatrix(out, GetX(), GetY(), GetZ(), GetHeading() * kItemRadiansToDegrees);
}

void CItem::Draw() {
  glPushMatrix();
  glMultMatrixf(GetMatrix());
  CDrawParams params;
  Draw(params);
  glPopMatrix();
}

void CItem::OnOverlap(CCollidable* other) {
  CWorldObject::OnOverlap(other);
  PickUp(other);
}

void CItem::OnCollide(CCollidable* other) {
  CWorldObject::OnCollide(other);
  // Damage comes before the pick-up, so an item whose damage script raises desc.removed is no
  // longer picked up. The shape is passed, and CItem::Cast leads from it back to the item.
  ApplyCollisionDamage(GetShape(), other);
  PickUp(other);
}

void CItem::PickUp(CCollidable* other) {
  // MarkForRemoval at the end makes this test stop a second contact, so one item isn't added to
  // the inventory twice.
  if (ShouldRemove() || desc.removed != 0) return;
  if (other == nullptr || (other->GetMask() & kCharacterBit) == 0) return;
  CCharacter* player = CCharacter::FromCollidable(other);
  if (player == nullptr || player->name != "player") return;
  if (!desc.pickUpScript.empty()) {
    // A copy is run, as the script works with built-ins registered by desc, and the view passed to
    // Run must stay valid even if desc changes.
    const std::string script = desc.pickUpScript;
    CJasContext context;
    desc.RegisterBuiltins(context);
    // The script is bound to local copies: writing to x, y or z doesn't move the item.
    float x = GetX(), y = GetY(), z = GetZ();
    BindJasFloat(context.Bindings(), "x", &x);
    BindJasFloat(context.Bindings(), "y", &y);
    BindJasFloat(context.Bindings(), "z", &z);
    desc.NameScript(context, "on_pick_up");
    context.Run(std::string_view(script));
  }
  // Added after the script has run, so the inventory gets the description as the script left it.
  player->AddInventoryItem(desc);
  MarkForRemoval();
}

float CItem::ApplyDamage(float amount, std::int32_t typeBits) {
  // Also turns away not-a-number.
  if (!(amount > 0.0f)) return 0.0f;
  if (desc.damageScript.empty()) return amount;
  const std::string script = desc.damageScript;
  CJasContext context;
  desc.RegisterBuiltins(context);
  // The script reads and overwrites this local: if it halves 40, 20 is returned; if it leaves it
  // alone, the full amount is.
  float damage = amount;
  std::string type = DamageTypeName(typeBits);
  BindJasFloat(context.Bindings(), "damage", &damage);
  BindJasString(context.Bindings(), "type", &type);
  desc.NameScript(context, "on_damage");
  context.Run(std::string_view(script));
  return damage;
}

float CItem::GetDistance(const CVector3D& p) {
  const float dx = p.x - GetX(), dy = p.y - GetY(), dz = p.z - GetZ();
  // Half the shape's size is its radius, so the result is negative for a point inside. With
  // offsets 3, 4, 0 and size 1 it is 4.5.
  return std::sqrt(dx * dx + dy * dy + dz * dz) - 0.5f * GetShapeSize();
}

void CItem::Highlight(float probability) {
  const int k = GameRandom::Draw() % 1000;
  // k runs from 0 to 999: a probability of 0.25 lets 0 to 249 through, 0 lets none and 1 all.
  if (static_cast<float>(k) * 0.001f >= probability) return;
  const CVertexList& vertices = model.GetVertices();
  CActionWorld* world = GetWorld();
  if (vertices.Size() == 0 || world == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    CParticleRef made = world->MakeParticles("sparkle_01");
    // The empty-model test above also keeps this remainder from dividing by zero. The vertex is in
    // model space and is taken to the world by the item's matrix before the jitter of up to half a
    // unit per axis.
    const std::size_t index = static_cast<std::size_t>(GameRandom::Draw()) % vertices.Size();
    CVector3D p = TransformPoint(GetMatrix(), vertices.positions[index]);
    p.x += Jitter();
    p.y += Jitter();
    p.z += Jitter();
    const float spin = Jitter() * 30.0f;
    if (CParticle* particle = made.GetParticle()) {
      particle->position = p;
      particle->boundsDirty = true;
      particle->spin = spin;
    }
  }
}

void CItem::Pull(float ax, float ay, float bx, float by, float force, float time) {
  CCollidable* shape = GetShape();
  CRigidBody* body = shape != nullptr ? shape->GetRigidBody() : nullptr;
  if (body == nullptr || !shape->IsDynamic() || !(time > 0.0f)) return;
  const float m = body->GetMass();
  // The largest change of velocity the force can give this mass in the time.
  const float limit = force / m * time;
  // The change of velocity that would take a point from a to b in exactly the time. For 2 units in
  // 0.5 from rest it is 4; with force 10 and mass 5 the limit is 1, so w is cut to length 1 in the
  // same direction. Only such a limited pull also changes the spin.
  CPlaneVector w((bx - ax) / time - body->Velocity().x, (by - ay) / time - body->Velocity().y);
  const float length = std::sqrt(w.x * w.x + w.y * w.y);
  const bool limited = length > limit;
  if (limited && length > 0.0f) w = w * (limit / length);
  body->Velocity() = body->Velocity() + w;
  if (limited) SetSpin(GetSpin() + PullSpinChange(*this, ax, ay, bx, by, force, m));
}

void CItem::AttachToCollisionWorld(CCollisionWorld* world) {
  if (GetShape() != nullptr) world->AddObject(GetShape());
}

void CItem::AttachToScene(CScene* scene) { scene->AddRenderable(this); }

void CItem::AttachToLightSpirits(CLightSpiritManager* manager) { manager->Enter(&lightHolder); }

void CItem::AttachToModelBodies(CModelBodyRegistry* bodies) { bodies->Enter(this); }
