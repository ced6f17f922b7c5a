// The this_* built-ins: a control script's reach into its own character. Handlers that share a body
// branch on the name they were registered under.
#include "characters/current_character.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "characters/character.h"
#include "jas/errors.h"
#include "render/scene.h"
#include "render/vector2d.h"
#include "runtime/context.h"
#include "runtime/number_limits.h"
#include "world/action_world.h"

CCharacter* CurrentCharacter = nullptr;

namespace {

constexpr std::int32_t kString = kJasString;
constexpr std::int32_t kNumber = kJasNumber;

// Puts the character of the enclosing run back when a run ends. The live scopes are listed so that a
// character's teardown can take itself out of the ones that would restore it.
class CCurrentCharacterScope : public CJasContext::CRunScope {
 public:
  // RegisterBuiltins passes in the character of the enclosing run. If A's script starts a run for
  // B, the new scope holds A and puts it back when B's run ends.
  explicit CCurrentCharacterScope(CCharacter* previous) : previous_(previous) { Live().push_back(this); }
  ~CCurrentCharacterScope() override {
    CurrentCharacter = previous_;
    std::vector<CCurrentCharacterScope*>& live = Live();
    live.erase(std::find(live.begin(), live.end(), this));
  }
  static void Forget(const CCharacter* character) {
    for (CCurrentCharacterScope* scope : Live())
      if (scope->previous_ == character) scope->previous_ = nullptr;
  }

 private:
  static std::vector<CCurrentCharacterScope*>& Live() {
    static std::vector<CCurrentCharacterScope*> live;
    return live;
  }
  CCharacter* previous_;
};

// The zero-argument built-ins count their arguments themselves. A run whose control has no owner (or
// whose character went during the run) has nothing to act on: the built-ins fail without a word.
bool NoArgs(const CJasCall& call, const char* message) {
  if (!call.args.empty()) {
    ReportJasError(message);
    return false;
  }
  return CurrentCharacter != nullptr;
}

// masks needs an entry for each argument up to maxArgs. The arguments are judged first, so a wrong
// call fails the same way with or without a current character.
bool Checked(const CJasCall& call, const char* name, int minArgs, int maxArgs, const std::int32_t* masks) {
  return CheckJasArgs(call, name, minArgs, maxArgs, masks) == 1 && CurrentCharacter != nullptr;
}

int ThisCoordinate(CJasCall& call, std::string_view name) {
  if (!NoArgs(call, name == "this_x"   ? "JAS this_x: Requires Exactly 0 Args."
                    : name == "this_y" ? "JAS this_y: Requires Exactly 0 Args."
                                       : "JAS this_z: Requires Exactly 0 Args."))
    return -1;
  const CCharacter& c = *CurrentCharacter;
  const float v = name == "this_x" ? c.GetX() : name == "this_y" ? c.GetY() : c.GetZ();
  call.result.SetNumber(v);
  return 1;
}

int ThisX(CJasCall& call) { return ThisCoordinate(call, "this_x"); }
int ThisY(CJasCall& call) { return ThisCoordinate(call, "this_y"); }
int ThisZ(CJasCall& call) { return ThisCoordinate(call, "this_z"); }

int ThisCustomName(CJasCall& call) {
  if (!NoArgs(call, "JAS this_c_name: Requires Exactly 0 Args.")) return -1;
  call.result.SetString(CurrentCharacter->customName);
  return 1;
}

int ThisGetAttribute(CJasCall& call) {
  static const std::int32_t masks[] = {kString};
  if (!Checked(call, "this_get_attribute", 1, 1, masks)) return -1;
  const TStat* stat = CurrentCharacter->stats.Find(call.args[0].GetString());
  // Answers the base value. An unknown attribute gives -1, whereas this_set_attribute gives 0 for
  // one.
  call.result.SetNumber(stat != nullptr ? stat->base : -1.0);
  return 1;
}

int ThisSetAttribute(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber};
  if (!Checked(call, "this_set_attribute", 2, 2, masks)) return -1;
  TStat* stat = CurrentCharacter->stats.Find(call.args[0].GetString());
  if (stat != nullptr) stat->SetBase(call.args[1].GetNumber());
  // Read back from the stat, so the script sees what SetBase stored, not necessarily the number it
  // passed. An unknown name changes nothing.
  call.result.SetNumber(stat != nullptr ? stat->base : 0.0);
  return 1;
}

int ThisControlRequest(CJasCall& call, std::string_view name) {
  static const std::int32_t masks[] = {kString, kString, kNumber};
  // name.data() serves as a C string, which holds because both callers pass string literals.
  if (!Checked(call, name.data(), 1, 3, masks)) return -1;
  std::string source = call.args.size() >= 2 ? call.args[1].GetString() : std::string();
  // True when the third argument is left out or 0. A third argument of 1 gives false, and the
  // request then also records its origin below.
  const bool flag = call.args.size() < 3 || call.args[2].GetNumber() == 0.0;
  const std::int32_t kind = name == "this_control_jump" ? CControlRequest::kJump : CControlRequest::kPush;
  // The request is only queued on the character: a result of 1 means it was accepted, not that the
  // script was found or read.
  CurrentCharacter->requests.emplace_back(kind, call.args[0].GetString(), std::move(source), flag);
  // An inline text is named, should it not read, by where this call was written.
  if (!flag) CurrentCharacter->requests.back().origin = InlineScriptOrigin();
  call.result.SetNumber(1);
  return 1;
}

int ThisControlJump(CJasCall& call) { return ThisControlRequest(call, "this_control_jump"); }
int ThisControlPush(CJasCall& call) { return ThisControlRequest(call, "this_control_push"); }

int ThisControlPop(CJasCall& call) {
  if (!NoArgs(call, "JAS this_control_pop: Requires 0 Args.")) return -1;
  CurrentCharacter->requests.emplace_back(CControlRequest::kPop, std::string(), std::string(), false);
  call.result.SetNumber(1);
  return 1;
}

int ThisOverrideColor(CJasCall& call) {
  static const std::int32_t masks[] = {kNumber};
  if (!Checked(call, "this_override_color", 0, 1, masks)) return -1;
  CCharacter& c = *CurrentCharacter;
  if (call.args.empty()) {
    c.overrideColor = 0;
  } else {
    c.overrideColorValue = UnpackColorRGB(SaturateToInt<std::int32_t>(call.args[0].GetNumber()));
    c.overrideColor = 1;
  }
  call.result.SetNumber(1);
  return 1;
}

int ThisItemMake(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber};
  if (!Checked(call, "this_item_make", 1, 2, masks)) return -1;
  // Saturated, so a huge number cannot overflow the conversion. A count of 0 or less makes AddTo
  // return 0 without reading the item's file.
  const std::int32_t count = call.args.size() >= 2 ? SaturateToInt<std::int32_t>(call.args[1].GetNumber()) : 1;
  call.result.SetNumber(CItemCopies("this_item_make", call.args[0].GetString(), count).AddTo(*CurrentCharacter));
  return 1;
}

// [-180, 180).
float WrapBearing(float a) { return a - std::floor((a + 180.0f) / 360.0f) * 360.0f; }

// The eye or target point: the shape's centre at half its height (a character without shape counts base
// height 0 and height -1).
CVector3D EyePoint(const CCharacter& c) {
  // Only x and y come from the character's position; the height comes from its shape. Base 1 and
  // height 2 give z = 2, and no shape gives 0 - 0.5 = -0.5.
  const CCollidable* shape = c.GetShape();
  const float base = shape != nullptr ? shape->GetBaseHeight() : 0.0f;
  const float height = shape != nullptr ? shape->GetHeight() : -1.0f;
  return CVector3D(c.GetX(), c.GetY(), base + 0.5f * height);
}

int ThisSeesChar(CJasCall& call) {
  static const std::int32_t masks[] = {kString, kNumber, kNumber};
  if (!Checked(call, "this_sees_char", 1, 3, masks)) return -1;
  // SeenCharacterDistance would answer -1 for a missing world, as if nobody were seen, so the case
  // is reported here as an error of the call.
  if (CActionWorld::Current.Get() == nullptr) {
    ReportJasError("JAS this_sees_char: No Vell World Specified.");
    return -1;
  }
  // The defaults stop short of 180 because WrapBearing(180) is -180: a window from -180 to 180
  // would shrink to a single bearing.
  const float low = call.args.size() >= 2 ? static_cast<float>(call.args[1].GetNumber()) : -179.95f;
  const float high = call.args.size() >= 3 ? static_cast<float>(call.args[2].GetNumber()) : 179.95f;
  call.result.SetNumber(SeenCharacterDistance(*CurrentCharacter, call.args[0].GetString(), low, high));
  return 1;
}

int ThisDamage(CJasCall& call) {
  static const std::int32_t masks[] = {kNumber};
  if (!Checked(call, "this_damage", 1, 1, masks)) return -1;
  CDamageTarget& target = *CurrentCharacter;
  call.result.SetNumber(target.ApplyDamage(static_cast<float>(call.args[0].GetNumber()), kDamagePiercing));
  return 1;
}

int ThisKill(CJasCall& call) {
  if (!NoArgs(call, "JAS this_kill: Requires 0 Args.")) return -1;
  CCharacter& c = *CurrentCharacter;
  c.CCollidable::SetRemove(true);
  if (CCollidable* shape = c.GetShape()) shape->SetRemove(true);
  call.result.SetNumber(1);
  return 1;
}

}  // namespace

// Loads the item on the first call that has copies to give, then reuses item_ and the outcome, so
// one object can serve several characters with one read and a failed read stays failed.
std::int32_t CItemCopies::AddTo(CCharacter& character) {
  if (count_ <= 0) return 0;
  if (read_ == Read::kNotYet) read_ = item_.Load(name_) ? Read::kLoaded : Read::kFailed;
  if (read_ == Read::kFailed) return 0;
  // The size is capped before the subtraction, which keeps room at 0 rather than below it for an
  // inventory already above the limit.
  const auto room = static_cast<std::int32_t>(
      kMostItemCopies - std::min(character.inventory.size(), static_cast<std::size_t>(kMostItemCopies)));
  const std::int32_t asked = std::min(count_, kMostItemCopies);
  // With 9990 items held and 25 asked for, room is 10, so 10 are added and the shortfall is
  // reported. A count of 50000 is first cut to 10000, and with an empty inventory that causes no
  // report.
  const std::int32_t copies = std::min(asked, room);
  for (std::int32_t i = 0; i < copies; ++i) character.AddInventoryItem(item_);
  if (copies < asked)
    ReportJasErrorOnce(std::string("inventory full\n") + builtin_,
                       std::string("JAS ") + builtin_ + ": Too Many Items Held.\n    Most Allowed: " +
                           std::to_string(kMostItemCopies));
  return copies;
}

// Goes through the characters of that name and keeps the shortest distance so far. A candidate
// must pass the distance and bearing tests before a line of sight is traced through the scene.
float SeenCharacterDistance(CCharacter& viewer, const std::string& name, float low, float high) {
  CScene* scene = viewer.CRenderable::GetScene();
  CActionWorld* world = CActionWorld::Current.Get();
  if (scene == nullptr || world == nullptr) return -1.0f;
  std::vector<CCharacter*> candidates;
  world->FindCharacters(candidates, name);
  float lo = WrapBearing(low);
  float hi = WrapBearing(high);
  // Once ordered, the window is the span between the two bearings that does not cross 180: 90 and
  // 200 wrap to 90 and -160 and give -160..90.
  if (lo > hi) std::swap(lo, hi);

  const CVector3D eye = EyePoint(viewer);
  const float heading = static_cast<float>(viewer.GetHeading() * 57.29579f) * 0.017453292f;
  // Viewer and candidate are both left out of the sight test, since the line runs from one to the
  // other and their own bodies could block it.
  std::vector<CRenderable*> ignore{&viewer};
  float best = -1.0f;
  for (CCharacter* candidate : candidates) {
    const CVector3D target = EyePoint(*candidate);
    const CVector3D d(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // best stays -1 until someone is seen. With distances 12, 5 and 9, all in clear view, 12 and
    // then 5 are kept and 9 is skipped here.
    if (best >= 0.0f && dist > best) continue;
    CVector2D plane(d.x, d.y);
    plane.Rotate(heading);
    float bearing = plane.Angle() * 57.295776f;
    if (bearing > 180.0f) bearing -= 360.0f;
    // Written as a negation so that a NaN bearing is rejected too.
    if (!(lo <= bearing && bearing <= hi)) continue;
    ignore.push_back(candidate);
    const bool clear = scene->LineOfSight(eye, target, ignore);
    ignore.pop_back();
    if (clear) best = dist;
  }
  return best;
}

const CJasSharedTable& CurrentCharacterBuiltinTable() {
  static const CJasSharedTable table{
      {ThisX, "this_x"},
      {ThisY, "this_y"},
      {ThisZ, "this_z"},
      {ThisCustomName, "this_c_name"},
      {ThisGetAttribute, "this_get_attribute"},
      {ThisSetAttribute, "this_set_attribute"},
      {ThisControlJump, "this_control_jump"},
      {ThisControlPush, "this_control_push"},
      {ThisControlPop, "this_control_pop"},
      {ThisOverrideColor, "this_override_color"},
      {ThisItemMake, "this_item_make"},
      {ThisSeesChar, "this_sees_char"},
      {ThisDamage, "this_damage"},
      {ThisKill, "this_kill"},
  };
  return table;
}

void CCharControl::RegisterBuiltins(CJasContext& context) {
  // The scope must take the old CurrentCharacter before the next line overwrites it. The context
  // holds the scope and ends it with the run.
  context.AddRunScope(std::make_unique<CCurrentCharacterScope>(CurrentCharacter));
  // A control without an owner sets null here, and the built-ins then return -1.
  CurrentCharacter = owner;
  context.ShareTable(CurrentCharacterBuiltinTable());
}

CCharacter* CCharControl::GetBuiltinCharacter() { return CurrentCharacter; }

// Clears the running character and the saved ones alike. If A goes during a nested run for B,
// CurrentCharacter stays B, and the scope that would have brought A back restores null.
void CCharControl::ForgetCharacter(const CCharacter* character) {
  if (CurrentCharacter == character) CurrentCharacter = nullptr;
  CCurrentCharacterScope::Forget(character);
}
