// The character object: construction with its defaults, teardown, the interface casts and the collision
// hook.
#include "characters/character.h"

#include "characters/character_view.h"

#include <algorithm>
#include <cmath>

#include "collision/collision_world.h"
#include "jas/globals.h"
#include "skills/skill_desc.h"
#include "world/action_world.h"

// Both statics are shared by all characters and rewritten by each constructor, so these values
// stand only until the first character is made.
std::int32_t CCharacter::lightBrackets = 5;
float CCharacter::lightPerBracket = 20.0f;

namespace {

// Going through CCharacter lets the compiler adjust the pointer to the right base subobject; a
// null result stays null.
template <class Interface>
Interface* CastCharacter(CCollidable* c) {
  return CCharacter::FromCollidable(c);
}

float GlobalNumber(const char* name) { return static_cast<float>(JasGlobalStore.GetNumber(name)); }

}  // namespace

// The light settings are read from the script globals at construction, so a global changed later
// reaches only characters made after it, apart from the shared bracket values.
CCharacter::CCharacter(std::uint32_t id) : playerId(id) {
  RegisterCasterOnce<CDamageTarget, &CastCharacter<CDamageTarget>>();
  RegisterCasterOnce<CPushTarget, &CastCharacter<CPushTarget>>();
  RegisterCasterOnce<CFaction, &CastCharacter<CFaction>>();
  RegisterCasterOnce<CInteractTarget, &CastCharacter<CInteractTarget>>();

  SetMask(kCharacterMask);
  AttachCircle(-100.0f, -100.0f, kNewBodyRadius);
  AddRigidBody();
  SetDeleteOnRemove(true);
  SetIgnoreMask(kIgnoreMask);

  SetSkillCount(static_cast<std::int32_t>(JasGlobalStore.GetNumber("ch_max_skills")));

  const float maxLight = GlobalNumber("ch_light_max");
  const float startLight = GlobalNumber("ch_light_start");
  lightSpirits.SetLight(std::max(startLight, 0.0f));
  lightSpirits.SetMaxLight(maxLight);
  lightSpirits.attraction = GlobalNumber("ch_light_attract");
  lightSpirits.range = GlobalNumber("ch_light_range");
  lightSpirits.height = GlobalNumber("ch_light_offset");
  lightSpirits.glowLevel = GlobalNumber("ch_light_glow_lvl");
  lightSpirits.lamp.exponent = GlobalNumber("ch_light_soft");
  lightSpirits.spiritColour = CColorRGBA(1.0f, 0.9f, 0.9f, 1.0f);
  lightSpirits.ownerRenderable = this;

  // Fewer than one bracket would divide by zero (or turn the brackets upside down): it counts as one.
  lightBrackets = std::max(static_cast<std::int32_t>(JasGlobalStore.GetNumber("ch_light_brackets")), 1);
  // With a maximum of 100 and 5 brackets, each bracket spans 20 units of light.
  lightPerBracket = lightSpirits.maxLight / static_cast<float>(lightBrackets);

  SetSkill(0, "interact");
  SelectSkill(0);
}

// The body runs before members and bases are destroyed, so the world link and the containers are
// still usable here.
CCharacter::~CCharacter() {
  ClearSkills();
  // Controls go from the top down, the reverse of the order they were pushed.
  while (!controls.empty()) {
    delete controls.back();
    controls.pop_back();
  }
  if (CActionWorld* world = GetWorld()) world->ForgetCharacter(this);
  CCharControl::ForgetCharacter(this);
}

// The mask bit is a quick first test and not proof: the owner must also turn out to be a
// CCharacter. Other shape kinds leave the owner null, which the last cast passes on as null.
CCharacter* CCharacter::FromCollidable(CCollidable* shape) {
  if (shape == nullptr || (shape->GetMask() & kCharacterBit) != kCharacterBit) return nullptr;
  CWorldObject* owner = nullptr;
  if (shape->GetKind() == kShapeCircle) {
    if (auto* circle = dynamic_cast<CAttachedCircle*>(shape)) owner = circle->GetOwner();
  } else if (shape->GetKind() == kShapePolygon) {
    if (auto* polygon = dynamic_cast<CAttachedPolygon*>(shape)) owner = polygon->GetOwner();
  }
  return dynamic_cast<CCharacter*>(owner);
}

CViewBase* CCharacter::CreateView() { return new CCharacterView(this); }

bool CCharacter::IsMarkedForRemoval() const {
  return ShouldRemove() || (GetShape() != nullptr && GetShape()->ShouldRemove());
}

// Only the host applies collision damage; without a handler there is none.
void CCharacter::OnCollide(CCollidable* other) {
  CWorldObject::OnCollide(other);
  CViewHandler* handler = CReplicatedObject::GetHandler();
  if (handler != nullptr && handler->IsHost()) ApplyCollisionDamage(GetShape(), other);
}

CVector3D CCharacter::GetFactionPosition() { return CVector3D(GetX(), GetY(), GetZ()); }

// An offset of (3, 4, 0) and a shape size of 2 give 5 - 1 = 4. Points within half the size of the
// centre give a negative distance.
float CCharacter::GetDistance(const CVector3D& point) {
  const float dx = point.x - GetX();
  const float dy = point.y - GetY();
  const float dz = point.z - GetZ();
  return std::sqrt(dx * dx + dy * dy + dz * dz) - 0.5f * GetShapeSize();
}

// Pushes and pops share one queue, so a pop followed by a push replaces the top control in that
// order.
void CCharacter::PushControl(const std::string& typeName, const std::string& source, bool flag) {
  requests.emplace_back(CControlRequest::kPush, typeName, source, flag);
}

void CCharacter::PopControl() { requests.emplace_back(CControlRequest::kPop, std::string(), std::string(), false); }

// Damage is kept apart from the stat and not clamped here: health 100 with damage 130 gives -30.
float CCharacter::GetRemainingHealth() { return static_cast<float>(stats.Get("health").GetValue()) - damage; }
