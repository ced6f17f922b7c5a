// The char_* built-ins: any script's reach into the characters of the current world by name. The *first*
// built-ins act on the first living character of the name, the *all* ones on every living one in list
// order; a character marked for removal is no longer found. Handlers that share a body branch on the name
// they were registered under.
#include <string>
#include <string_view>
#include <vector>

#include "characters/character.h"
#include "characters/character_clone.h"
#include "characters/current_character.h"
#include "collision/rigid_body.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "render/scene.h"
#include "runtime/builtin_registry.h"
#include "runtime/number_limits.h"
#include "world/action_world.h"

namespace {

// Apart from char_clone and char_make, a handler here takes one path: CheckedWorld vets the
// arguments and fetches the world, FindCharacter or FindAll turns the first argument into
// characters, the work is done on them, and call.result gets the answer. The return value is
// separate from that answer: -1 when the call could not run, 1 when it did. A name that matches
// nobody still counts as a run and is answered with 0, -1 or an empty string. Nothing is kept
// between calls but constant mask tables, so the state that changes lives in the world and its
// characters.
constexpr std::int32_t kString = kJasString;
constexpr std::int32_t kNumber = kJasNumber;

// The argument check, then the world; null (after the report) when either fails.
CActionWorld* CheckedWorld(const CJasCall& call, const std::string& name, int minArgs, int maxArgs,
                           const std::int32_t* masks) {
  // The arguments come first, so a badly formed call is reported even while no world is current.
  // The mask table needs an entry for each argument up to maxArgs, optional ones included.
  if (CheckJasArgs(call, name, minArgs, maxArgs, masks) != 1) return nullptr;
  CActionWorld* world = CActionWorld::Current.Get();
  // The null world falls through to the return below, and callers turn it into -1 without setting
  // a result.
  if (world == nullptr) ReportJasError("JAS " + name + ": No Vell World Specified.");
  return world;
}

// The pointers are a snapshot that does not own the characters, so use them within the call and do
// not store them.
std::vector<CCharacter*> FindAll(const CActionWorld& world, const std::string& name) {
  std::vector<CCharacter*> found;
  world.FindCharacters(found, name);
  return found;
}

// Casting a double outside the int32 range is undefined behaviour in C++, so script numbers used
// as counts or packed colours go through SaturateToInt instead.
std::int32_t ToInt32(double v) { return SaturateToInt<std::int32_t>(v); }

int CharGetCoordinate(CJasCall& call, const std::string& name) {
  static const std::int32_t masks[] = {kString};
  const CActionWorld* world = CheckedWorld(call, name, 1, 1, masks);
  if (world == nullptr) return -1;
  const CCharacter* c = world->FindCharacter(call.args[0].GetString());
  float v = 0.0f;
  // Any name other than the x and y ones reads z, so a new wrapper needs its own branch here. With
  // no such character the result stays 0, which a script cannot tell from a character standing at
  // 0.
  if (c != nullptr) v = name == "char_get_x" ? c->GetX() : name == "char_get_y" ? c->GetY() : c->GetZ();
  call.result.SetNumber(v);
  return 1;
}

int CharGetX(CJasCall& call) { return CharGetCoordinate(call, "char_get_x"); }
int CharGetY(CJasCall& call) { return CharGetCoordinate(call, "char_get_y"); }
int CharGetZ(CJasCall& call) { return CharGetCoordinate(call, "char_get_z"); }

int CharGetCustomName(CJasCall& call) {
  static const std::int32_t masks[] = {kString};
  const CActionWorld* world = CheckedWorld(call, "char_get_c_name", 1, 1, masks);
  if (world == nullptr) return -1;
  const CCharacter* c = world->FindCharacter(call.args[0].GetString());
  call.result.SetString(c != nullptr ? c->customName : std::string());
  return 1;
}

int CharGetPaint(CJasCall& call) {
  static const std::int32_t masks[] = {kString};
  const CActionWorld* world = CheckedWorld(call, "char_get_paint", 1, 1, masks);
  if (world == nullptr) return -1;
  const CCharacter* c = world->FindCharacter(call.args[0].GetString());
  // The -1 stands for no such character.
  call.result.SetNumber(c != nullptr ? c->model.grasperModel.paintAmount : -1.0);
  return 1;
}

int CharSetPaint(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber};
  const CActionWorld* world = CheckedWorld(call, "char_set_paint", 2, 2, masks);
  if (world == nullptr) return -1;
  CCharacter* c = world->FindCharacter(call.args[0].GetString());
  if (c == nullptr) {
    call.result.SetNumber(-1);
    return 1;
  }
  CGrasperModel& grasper = c->model.grasperModel;
  grasper.paintAmount = static_cast<float>(call.args[1].GetNumber());
  // The refill timer restarts together with the new amount, so time gathered before the call does
  // not count towards the next refill.
  grasper.paintRefillTimer = 0.0f;
  // Answers with the stored float, not the script's double: 0.1 comes back as the nearest float to
  // 0.1.
  call.result.SetNumber(grasper.paintAmount);
  return 1;
}

int CharGetAttribute(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kString};
  const CActionWorld* world = CheckedWorld(call, "char_get_attribute", 2, 2, masks);
  if (world == nullptr) return -1;
  CCharacter* c = world->FindCharacter(call.args[0].GetString());
  // A missing character and a missing attribute both end as a null stat and give -1. An attribute
  // whose base is really -1 reads the same.
  const TStat* stat = c != nullptr ? c->stats.Find(call.args[1].GetString()) : nullptr;
  call.result.SetNumber(stat != nullptr ? stat->base : -1.0);
  return 1;
}

int CharSetAttribute(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kString, kNumber};
  const CActionWorld* world = CheckedWorld(call, "char_set_attribute", 3, 3, masks);
  if (world == nullptr) return -1;
  const std::vector<CCharacter*> found = FindAll(*world, call.args[0].GetString());
  // Sets the base value, the same one char_get_attribute reads back. The result counts the
  // characters found, so 0 means that nobody had the name.
  for (CCharacter* c : found) c->stats.Get(call.args[1].GetString()).SetBase(call.args[2].GetNumber());
  call.result.SetNumber(static_cast<double>(found.size()));
  return 1;
}

int CharSetVelocity(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber, kNumber, kNumber};
  const CActionWorld* world = CheckedWorld(call, "char_set_vel", 4, 4, masks);
  if (world == nullptr) return -1;
  const std::vector<CCharacter*> found = FindAll(*world, call.args[0].GetString());
  for (CCharacter* c : found) {
    CRigidBody* body = c->GetBody();
    // A character without a rigid body is passed over, yet it still counts in the result, which is
    // the number found and not the number moved.
    if (body == nullptr) continue;
    // The first two numbers are the velocity in the ground plane and the third is the vertical
    // speed, which the body keeps apart. Both replace what the body had; nothing is added to the
    // old motion.
    body->Velocity() = CPlaneVector(static_cast<float>(call.args[1].GetNumber()),
                                    static_cast<float>(call.args[2].GetNumber()));
    body->SetVerticalSpeed(static_cast<float>(call.args[3].GetNumber()));
    // Set even when the vertical speed given is 0.
    body->SetAirborne(true);
  }
  call.result.SetNumber(static_cast<double>(found.size()));
  return 1;
}

// The shared body of jump and push. With two arguments the source is empty and flag is true; a
// fourth argument that is not 0 turns flag false, which marks the source as inline text and gives
// the request an origin.
int CharControlRequest(CJasCall& call, bool jump) {
  static const std::int32_t masks[] = {kString, kString, kString, kNumber};
  const std::string name = jump ? "char_control_jump" : "char_control_push";
  const CActionWorld* world = CheckedWorld(call, name, 2, 4, masks);
  if (world == nullptr) return -1;
  const std::string source = call.args.size() >= 3 ? call.args[2].GetString() : std::string();
  const bool flag = call.args.size() < 4 || call.args[3].GetNumber() == 0.0;
  const std::string type = call.args[1].GetString();
  const std::vector<CCharacter*> found = FindAll(*world, call.args[0].GetString());
  // An inline text is named, should it not read, by where this call was written.
  const std::string origin = flag ? std::string() : InlineScriptOrigin();
  for (CCharacter* c : found) {
    if (jump)
      c->requests.emplace_back(CControlRequest::kJump, type, source, flag);
    else
      c->PushControl(type, source, flag);
    // This relies on both branches leaving their new request last in the list. A PushControl that
    // put it elsewhere would give the origin to another request.
    c->requests.back().origin = origin;
  }
  call.result.SetNumber(static_cast<double>(found.size()));
  return 1;
}

int CharControlJump(CJasCall& call) { return CharControlRequest(call, true); }
int CharControlPush(CJasCall& call) { return CharControlRequest(call, false); }

int CharControlPop(CJasCall& call) {
  static const std::int32_t masks[] = {kString};
  const CActionWorld* world = CheckedWorld(call, "char_control_pop", 1, 1, masks);
  if (world == nullptr) return -1;
  const std::vector<CCharacter*> found = FindAll(*world, call.args[0].GetString());
  // A pop is queued like a jump or a push, behind the requests already waiting, and carries
  // neither type nor source.
  for (CCharacter* c : found) c->requests.emplace_back(CControlRequest::kPop, std::string(), std::string(), false);
  call.result.SetNumber(static_cast<double>(found.size()));
  return 1;
}

int CharActivate(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber};
  const CActionWorld* world = CheckedWorld(call, "char_activate", 2, 2, masks);
  if (world == nullptr) return -1;
  const std::vector<CCharacter*> found = FindAll(*world, call.args[0].GetString());
  // Any number but 0 switches the controls on, 0.5 and -1 included.
  for (CCharacter* c : found) c->controlsActive = call.args[1].GetNumber() != 0.0 ? 1 : 0;
  // Answers whether anyone was found, unlike the neighbouring setters, which answer how many.
  call.result.SetNumber(found.empty() ? 0 : 1);
  return 1;
}

int CharOverrideColor(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber};
  const CActionWorld* world = CheckedWorld(call, "char_override_color", 1, 2, masks);
  if (world == nullptr) return -1;
  const std::vector<CCharacter*> found = FindAll(*world, call.args[0].GetString());
  for (CCharacter* c : found) {
    if (call.args.size() < 2) {
      // Without a colour argument the override is switched off; the stored colour stays but is no
      // longer flagged for use.
      c->overrideColor = 0;
    } else {
      c->overrideColorValue = UnpackColorRGB(ToInt32(call.args[1].GetNumber()));
      c->overrideColor = 1;
    }
  }
  call.result.SetNumber(static_cast<double>(found.size()));
  return 1;
}

// char_item_make and char_item_kill.
int CharItems(CJasCall& call, const std::string& name) {
  static const std::int32_t masks[] = {kString, kString, kNumber};
  const CActionWorld* world = CheckedWorld(call, name, 2, 3, masks);
  if (world == nullptr) return -1;
  // The count holds for each character, not for the whole call. Killing 2 of an item when one
  // character holds 5 and another holds 1 removes 2 + 1 and answers 3.
  const std::int32_t count = call.args.size() >= 3 ? ToInt32(call.args[2].GetNumber()) : 1;
  const std::string item = call.args[1].GetString();
  CItemCopies copies("char_item_make", item, count);
  std::int32_t total = 0;
  for (CCharacter* c : FindAll(*world, call.args[0].GetString())) {
    if (name == "char_item_make") {
      total += copies.AddTo(*c);
    } else {
      std::vector<CItemDesc*> held;
      c->FindInventoryItems(item, held);
      // The index is compared as a signed 64-bit number, so a count of 0 or below removes nothing.
      // Compared as unsigned, -1 would become a huge limit and empty the inventory.
      for (std::size_t i = 0; i < held.size() && static_cast<std::int64_t>(i) < count; ++i) {
        held[i]->removed = 1;
        ++total;
      }
      // Items are only marked in the loop, and the inventory is compacted after it, once the
      // pointers in held are no longer needed.
      c->CompactInventory();
    }
  }
  call.result.SetNumber(total);
  return 1;
}

int CharItemMake(CJasCall& call) { return CharItems(call, "char_item_make"); }
int CharItemKill(CJasCall& call) { return CharItems(call, "char_item_kill"); }

int CharItemTotal(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kString};
  const CActionWorld* world = CheckedWorld(call, "char_item_total", 2, 2, masks);
  if (world == nullptr) return -1;
  double total = 0;
  std::vector<CItemDesc*> held;
  for (CCharacter* c : FindAll(*world, call.args[0].GetString())) {
    c->FindInventoryItems(call.args[1].GetString(), held);
    total += static_cast<double>(held.size());
  }
  call.result.SetNumber(total);
  return 1;
}

// char_damage and char_heal.
int CharDamageOrHeal(CJasCall& call, const std::string& name) {
  static const std::int32_t masks[] = {kString, kNumber};
  const CActionWorld* world = CheckedWorld(call, name, 2, 2, masks);
  if (world == nullptr) return -1;
  // One amount serves every character found: it is not shared out among them.
  const float amount = static_cast<float>(call.args[1].GetNumber());
  double total = 0;
  // Each character's damage script runs inside this loop and may mark or make characters: the list is
  // taken first, as the lookup gives it.
  for (CCharacter* c : FindAll(*world, call.args[0].GetString())) {
    CDamageTarget& target = *c;
    // The result adds up what ApplyDamage or Heal returns for each target, which need not equal
    // the amount times the number of characters.
    total += name == "char_damage" ? target.ApplyDamage(amount, kDamagePiercing) : target.Heal(amount);
  }
  call.result.SetNumber(total);
  return 1;
}

int CharDamage(CJasCall& call) { return CharDamageOrHeal(call, "char_damage"); }
int CharHeal(CJasCall& call) { return CharDamageOrHeal(call, "char_heal"); }

// On the ground at (x, y).
void Place(CCharacter& c, CActionWorld& world, float x, float y) {
  c.SetDynamic(true);
  if (CAttachedCircle* circle = c.GetCircle()) {
    circle->SetCentre(x, y);
  } else if (CAttachedPolygon* polygon = c.GetPolygon()) {
    polygon->MoveTo(x, y);
  }
  // Read after the move, so that GetX and GetY give the new spot; taken earlier, the height would
  // belong to the old one. A character with neither circle nor polygon is not moved.
  const float ground = world.GetTerrain().GetGroundHeight(c.GetX(), c.GetY());
  c.SetDynamic(true);
  if (c.GetShape() != nullptr) c.SetBaseHeight(ground);
}

int CharClone(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber, kNumber, kString};
  CActionWorld* world = CheckedWorld(call, "char_clone", 3, 4, masks);
  if (world == nullptr) return -1;
  const std::string sourceName = call.args[0].GetString();
  // By custom name, marked characters included.
  CCharacter* source = nullptr;
  // The scan stops at the first match in list order. It does not use FindCharacter, which would
  // skip a marked source.
  for (int i = 0; i < world->GetCharacterCount() && source == nullptr; ++i)
    if (world->GetCharacter(i)->customName == sourceName) source = world->GetCharacter(i);
  if (source == nullptr) {
    call.result.SetNumber(0);
    return 1;
  }
  // Room is checked before anything is made, so a refusal leaves the world as it was. It returns
  // -1, while an unknown source is a normal run answered with 0.
  if (!WorldRoomForMake(*world, EWorldMade::kCharacter, "char_clone")) return -1;
  CCharacter* copy = world->MakeCharacter(0);
  copy->madeTicket = world->TakeTicket(EWorldMade::kCharacter);
  CloneCharacter(source, copy);
  // The controls, place and name are set after CloneCharacter, so they stand whatever it copied
  // from the source.
  copy->controlsActive = 1;
  Place(*copy, *world, static_cast<float>(call.args[1].GetNumber()), static_cast<float>(call.args[2].GetNumber()));
  // Without a fourth argument the copy shares the source's name, and the *all* built-ins then act
  // on both while they live.
  copy->customName = call.args.size() >= 4 ? call.args[3].GetString() : sourceName;
  call.result.SetNumber(1);
  return 1;
}

int CharMake(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber, kNumber, kString, kNumber};
  CActionWorld* world = CheckedWorld(call, "char_make", 3, 5, masks);
  // The null test must stay on the left: WorldRoomForMake takes the world by reference.
  if (world == nullptr || !WorldRoomForMake(*world, EWorldMade::kCharacter, "char_make")) return -1;
  CCharacter* c = world->MakeCharacter(0);
  c->madeTicket = world->TakeTicket(EWorldMade::kCharacter);
  Place(*c, *world, static_cast<float>(call.args[1].GetNumber()), static_cast<float>(call.args[2].GetNumber()));
  const std::string npc = call.args[0].GetString();
  // The character is placed before its file is read, so the general block sizes a body that
  // already stands at its spot.
  const bool loaded = c->LoadNpc(npc);
  if (loaded) c->controlsActive = 1;
  // Named whether or not the file loaded. After a failed load the character stays in the world
  // under this name and the script gets 0.
  c->customName = call.args.size() >= 4 ? call.args[3].GetString() : npc;
  if (call.args.size() >= 5 && call.args[4].GetNumber() != 0.0) {
    // Inert: settled where it stands, then out of collision, drawing and ray tests, its controls stopped;
    // the name built-ins still find it.
    c->Update(0.001f);
    c->Update(0.001f);
    c->SetCollides(false);
    // The character and its shape each carry their own collision flag, so both are cleared.
    if (CCollidable* shape = c->GetShape()) shape->SetCollides(false);
    if (CScene* scene = c->CRenderable::GetScene()) scene->Unregister(c);
    if (CModelBodyRegistry* bodies = c->GetBodyRegistry()) bodies->Remove(c);
    // Stopped last: the load above may have switched the controls on, and the two updates run
    // before they go off.
    c->controlsActive = 0;
  }
  call.result.SetNumber(loaded ? 1 : 0);
  return 1;
}

int CharKill(CJasCall& call) {
  static const std::int32_t masks[] = {kString};
  const CActionWorld* world = CheckedWorld(call, "char_kill", 1, 1, masks);
  if (world == nullptr) return -1;
  bool marked = false;
  // Each pass marks the first character found, which the lookup then no longer returns, so the
  // loop moves on to the next and ends when none is left. Without the mark on the character itself
  // it would never end.
  while (CCharacter* c = world->FindCharacter(call.args[0].GetString())) {
    c->CCollidable::SetRemove(true);
    if (CCollidable* shape = c->GetShape()) shape->SetRemove(true);
    marked = true;
  }
  call.result.SetNumber(marked ? 1 : 0);
  return 1;
}

// Constructing this object registers the table. Each name must equal the string its handler passes
// on, because the shared bodies compare against that string and error reports print it.
const CActionBuiltInRegistrar registrar{
    {CharGetX, "char_get_x"},
    {CharGetY, "char_get_y"},
    {CharGetZ, "char_get_z"},
    {CharGetCustomName, "char_get_c_name"},
    {CharGetPaint, "char_get_paint"},
    {CharSetPaint, "char_set_paint"},
    {CharGetAttribute, "char_get_attribute"},
    {CharSetAttribute, "char_set_attribute"},
    {CharSetVelocity, "char_set_vel"},
    {CharControlJump, "char_control_jump"},
    {CharControlPush, "char_control_push"},
    {CharControlPop, "char_control_pop"},
    {CharActivate, "char_activate"},
    {CharOverrideColor, "char_override_color"},
    {CharItemMake, "char_item_make"},
    {CharItemKill, "char_item_kill"},
    {CharItemTotal, "char_item_total"},
    {CharDamage, "char_damage"},
    {CharHeal, "char_heal"},
    {CharClone, "char_clone"},
    {CharMake, "char_make"},
    {CharKill, "char_kill"},
};

}  // namespace
