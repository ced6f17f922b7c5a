/*
 * Keeps the skill descriptions, fills them from scripts and runs the instances they make.
 * Registrars enter descriptions and remember their makers during static initialisation; LoadAll
 * later restores absent ones and runs each script, and UnloadAll empties the registry while the
 * makers stay. MakeSkill ties an instance to its description and character and attaches the
 * continuous modifiers. From then on Update drives Activate and Deactivate, which attach and drop
 * the active modifiers. The two script built-ins reach the description being loaded through
 * file-level pointers that are set just for the script's run.
 */
#include "skills/skill_desc.h"

#include <cmath>
#include <limits>

#include "characters/character.h"
#include "jas/bindings.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "jas/globals.h"
#include "jas/served_value.h"
#include "jas/value.h"
#include "platform/message_box.h"

namespace {

// The registry, and the descriptions still in it when the program ends.
struct CSkillRegistryHolder {
  // Covers a program that ends without UnloadAll; after UnloadAll the map is empty and the loop
  // does nothing.
  ~CSkillRegistryHolder() {
    for (auto& [id, entry] : map) {
      delete entry->desc;
      delete entry;
    }
  }
  std::map<std::string, CSkillEntry*> map;
};

// The lists the two modifier built-ins append to: those of the description being loaded, else null.
std::vector<CAttModifierSpec>* g_activeSpecs = nullptr;
std::vector<CAttModifierSpec>* g_continuousSpecs = nullptr;

// Shared by both built-ins. The list is changed after every check has passed, so a bad call adds
// nothing and returns -1. Arguments of a name, 1.5 and 2 make a spec that turns a stat of 10 into
// 17.
int AddModifierSpec(CJasCall& call, std::vector<CAttModifierSpec>* list) {
  if (list == nullptr) return -1;
  if (call.args.size() != 3) {
    ReportJasError("JAS add_***_att_modifer: Requires Exactly 3 Arguments.");
    return -1;
  }
  if (call.args[0].GetType() != kJasString) {
    ReportJasError("JAS add_***_att_modifer: Arg 1 Not An Attribute Name.");
    return -1;
  }
  for (int i : {1, 2}) {
    if (call.args[static_cast<std::size_t>(i)].GetType() != kJasNumber) {
      ReportJasError("JAS add_***_att_modifer: Arg " + std::to_string(i + 1) + " Not A Number.");
      return -1;
    }
  }
  list->push_back({call.args[0].GetString(), static_cast<float>(call.args[1].GetNumber()),
                   static_cast<float>(call.args[2].GetNumber())});
  call.result.SetNumber(1);
  return 1;
}

int AddActiveAttModifier(CJasCall& call) { return AddModifierSpec(call, g_activeSpecs); }
int AddContinuousAttModifier(CJasCall& call) { return AddModifierSpec(call, g_continuousSpecs); }

// Lower-cases A to Z only.
std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void AttachSpec(const CAttModifierSpec& spec, CCharacter* owner,
                std::vector<std::unique_ptr<TStatModifierRef>>& handles) {
  // The handle is allocated on its own so that it keeps its address when the vector grows. Keeping
  // it in the instance's list is what lets DropModifiers undo the change later.
  auto handle = std::make_unique<TStatModifierRef>();
  handle->CreateModifier(static_cast<double>(spec.multiplier), static_cast<double>(spec.addend));
  owner->stats.Get(spec.attribute).AddModifier(*handle);
  handles.push_back(std::move(handle));
}

// Deletes each handle's modifier, last first, and the handles.
void DropModifiers(std::vector<std::unique_ptr<TStatModifierRef>>& handles) {
  while (!handles.empty()) {
    handles.back()->DeleteModifier();
    handles.pop_back();
  }
}

}  // namespace

namespace {

std::map<std::string, CSkillDesc* (*)()>& SkillMakers();

}  // namespace

std::map<std::string, CSkillEntry*>& GetSkillRegistry() {
  // Built on the first call, because registrars in other source files may run before this file's
  // own statics are initialised.
  static CSkillRegistryHolder holder;
  return holder.map;
}

bool RegisterSkillDesc(const std::string& id, CSkillDesc* desc) {
  auto& registry = GetSkillRegistry();
  if (desc == nullptr || registry.count(id) != 0) {
    delete desc;
    return false;
  }
  desc->identifier = id;
  registry[id] = new CSkillEntry{id, desc};
  return true;
}

// ---- the description ----

namespace {

// A leak drains its amount a second, every frame: a health leak's every hit throws its bursts of particles
// and ground marks, and a billion a second held each frame on a thousand of them.
constexpr CServedRange kLeak{-std::numeric_limits<double>::infinity(), 1000, "a skill leaks", 0, "a second"};

}  // namespace

void CSkillDesc::ServeLeaks(const std::string& path) {
  static const std::string kCaption = "Skill Desc Error!";
  ServeField(kCaption, path, "active_light_leak", activeLightLeak, kLeak);
  ServeField(kCaption, path, "active_health_leak", activeHealthLeak, kLeak);
  ServeField(kCaption, path, "continuous_light_leak", continuousLightLeak, kLeak);
  ServeField(kCaption, path, "continuous_health_leak", continuousHealthLeak, kLeak);
}

void CSkillDesc::Load(const std::string& id) {
  identifier = id;
  const std::string* folder = JasGlobalStore.GetString("path_skill");
  if (folder == nullptr) return;
  const std::string path = *folder + id + ".jas";

  CJasFramework framework;
  CJasBindings bindings;
  std::string icon;
  // A script that does not set activation_scheme ends up with the custom scheme.
  std::string scheme = "custom";
  BindJasString(bindings, "help_message", &helpMessage);
  BindJasString(bindings, "icon", &icon);
  BindJasFloat(bindings, "active_light_leak", &activeLightLeak);
  BindJasFloat(bindings, "active_health_leak", &activeHealthLeak);
  BindJasFloat(bindings, "continuous_light_leak", &continuousLightLeak);
  BindJasFloat(bindings, "continuous_health_leak", &continuousHealthLeak);
  BindJasFloat(bindings, "light_activation_cost", &lightActivationCost);
  BindJasFloat(bindings, "health_activation_cost", &healthActivationCost);
  // The built-ins receive just the call, so these pointers tell them which description to fill.
  // One load at a time can use them.
  g_activeSpecs = &activeModifiers;
  g_continuousSpecs = &continuousModifiers;
  framework.AddFunction(AddActiveAttModifier, "add_active_att_modifier");
  framework.AddFunction(AddContinuousAttModifier, "add_continuous_att_modifier");
  BindJasString(bindings, "activation_scheme", &scheme);
  BindJasFloat(bindings, "active_time", &activeTime);
  BindJasLong(bindings, "min_light_bracket", &minLightBracket);
  BindJasLong(bindings, "max_light_bracket", &maxLightBracket);
  BindJasStringVector(bindings, "animations", &animations);
  ReadParams(bindings);

  const bool ran = framework.RunFile(path, bindings, "");
  // Cleared before the result is tested, so that a failed script does not leave them pointing into
  // this description. With null pointers the built-ins return -1.
  g_activeSpecs = g_continuousSpecs = nullptr;
  if (!ran) return;
  // The script writes straight into the bound fields, so their limits can be applied only after it
  // has run.
  ServeLeaks(path);
  ServeParams(path);

  static const char* const kSchemes[] = {"toggle", "hold", "timed", "custom"};
  const std::string word = AsciiLower(scheme);
  bool known = false;
  for (int i = 0; i < 4; ++i) {
    if (word == kSchemes[i]) {
      // The order of kSchemes must match the scheme constants, which start at 1: "Hold" is
      // lower-cased, matches index 1 and becomes 2, kSchemeHold.
      activationScheme = i + 1;
      known = true;
    }
  }
  // An unknown word is reported and the scheme keeps its earlier value. Loading still goes on to
  // OnLoaded.
  if (!known) {
    std::string text = "SkillDescLoading Error:\n  activation_scheme string must be one of the following values:";
    for (const char* s : kSchemes) text += std::string("\n    \"") + s + "\"";
    ReportJasError(text);
  }
  OnLoaded();
}

CSkill* CSkillDesc::MakeSkill(CCharacter* owner) {
  CSkill* skill = CreateInstance();
  if (skill == nullptr) return nullptr;
  // An instance may come back from CreateInstance already listed with a description. It is moved
  // here if that is another one, and not added twice if it is this one.
  if (CSkillDesc* previous = skill->GetOwner(); previous != this) {
    if (previous != nullptr) previous->Remove(skill);
    Add(skill);
  }
  skill->character = owner;
  // Without an owner no modifiers are attached, and the instance's Activate and Update return
  // early.
  if (owner != nullptr)
    for (const CAttModifierSpec& spec : continuousModifiers) AttachSpec(spec, owner, skill->continuousModifiers);
  return skill;
}

void CSkillDesc::ApplyActivation(CSkill* skill, CCharacter* owner) {
  // The owner must not be null, which Activate checks. Activating again while active adds a second
  // set, and Deactivate drops both together.
  for (const CAttModifierSpec& spec : activeModifiers) AttachSpec(spec, owner, skill->activeModifiers);
  owner->ApplyDamage(healthActivationCost, 0);
}

bool CSkillDesc::InLightBrackets(const CCharacter* owner) const {
  const std::int32_t count = CCharacter::lightBrackets;
  // A light far beyond the brackets, or brackets of no size, count as the top bracket.
  const double q = std::trunc(static_cast<double>(owner->lightSpirits.light) /
                              static_cast<double>(CCharacter::lightPerBracket)) + 1.0;
  // Brackets count from 1. With 100 light per bracket and 5 brackets, a light of 250 gives 2 + 1 =
  // 3, while 900 gives 10 and is held at 5. A not-a-number quotient fails the comparison below and
  // also stays at the top.
  std::int32_t bracket = count;
  // Converting a double that an int32 cannot hold is undefined, so very low values become
  // INT32_MIN instead.
  if (q < static_cast<double>(count)) bracket = q > -2147483648.0 ? static_cast<std::int32_t>(q) : INT32_MIN;
  // Both bounds are inclusive and a negative one is ignored: a minimum of 2 with a maximum of -1
  // admits bracket 2 and everything above it.
  if (minLightBracket >= 0 && bracket < minLightBracket) return false;
  if (maxLightBracket >= 0 && bracket > maxLightBracket) return false;
  return true;
}

namespace {

std::map<std::string, CSkillDesc* (*)()>& SkillMakers() {
  static std::map<std::string, CSkillDesc* (*)()> makers;
  return makers;
}

}  // namespace

void RememberSkillMaker(const std::string& id, CSkillDesc* (*make)()) { SkillMakers()[id] = make; }

// On a first start the registrars have already entered their descriptions, so the makers are
// passed over. After UnloadAll they supply fresh ones, which must be in the registry before the
// second loop loads it.
void CSkillDesc::LoadAll() {
  for (const auto& [id, make] : SkillMakers())
    if (GetSkillRegistry().count(id) == 0) RegisterSkillDesc(id, make());
  for (auto& [id, entry] : GetSkillRegistry()) entry->desc->Load(id);
}

void CSkillDesc::UnloadAll() {
  auto& registry = GetSkillRegistry();
  while (!registry.empty()) {
    CSkillEntry* entry = registry.begin()->second;
    // The entry leaves the map before it is deleted, so the registry does not hold a dangling
    // pointer while the description's destructor runs.
    registry.erase(registry.begin());
    delete entry->desc;
    delete entry;
  }
}

CSkillDesc* CSkillDesc::Find(const std::string& id) {
  auto& registry = GetSkillRegistry();
  if (auto it = registry.find(id); it != registry.end()) return it->second->desc;
  ShowMessageBox("Skill Desc Error!", id + " is an unrecognized skill identifier.", MsgButtons::Ok, MsgIcon::None);
  return registry.empty() ? nullptr : registry.begin()->second->desc;
}

// ---- the instance ----

CSkill::~CSkill() {
  DropModifiers(activeModifiers);
  DropModifiers(continuousModifiers);
}

void CSkill::Activate() {
  CSkillDesc* desc = GetDesc();
  if (desc == nullptr || character == nullptr) return;
  // Set before the class's hook, so IsActive is already true inside OnActivate.
  activeTimer = 0.0f;
  desc->ApplyActivation(this, character);
  OnActivate();
}

void CSkill::Deactivate() {
  // The instance already counts as inactive, and its active modifiers are gone, when OnDeactivate
  // runs.
  activeTimer = -1.0f;
  DropModifiers(activeModifiers);
  OnDeactivate();
}

void CSkill::Update(float dt) {
  CSkillDesc* desc = GetDesc();
  if (desc == nullptr || character == nullptr) return;
  // Request and bracket are read once, before the scheme acts, so a cost paid by activating does
  // not alter this frame's decision.
  const bool requested = activationRequested != 0;
  const bool allowed = desc->InLightBrackets(character);
  switch (desc->activationScheme) {
    case kSchemeHold:
      // Active just while selected, requested and allowed; losing the selection ends it even if
      // the request goes on.
      if (selected) {
        if (IsActive() && !requested) {
          Deactivate();
        } else if (!IsActive() && requested && allowed) {
          Activate();
        }
      } else if (IsActive()) {
        Deactivate();
      }
      break;
    case kSchemeTimed:
      // Expiry comes first, so a request still held restarts the skill in the same frame. With an
      // active time of 0.5 and steps of 0.2 the timer reads 0.2, 0.4 and 0.6, and the fourth
      // update ends it. Losing the selection does not.
      if (IsActive() && activeTimer > desc->activeTime) Deactivate();
      if (!IsActive() && selected && allowed && requested) Activate();
      break;
    case kSchemeToggle:
      // A held request counts once: requests of yes, yes, no, yes switch on the first and fourth
      // updates.
      if (selected && requested && !requestedLastUpdate_) {
        if (IsActive()) {
          Deactivate();
        } else if (allowed) {
          Activate();
        }
      }
      break;
    default:
      break;
  }
  // Leaving the allowed brackets ends the skill under any scheme, custom included, and before this
  // frame's active leak is charged.
  if (IsActive() && !allowed) Deactivate();
  if (IsActive()) activeTimer += dt;
  // Charged whether or not the skill is active or selected. A leak of 10 a second over a step of
  // 0.05 costs 0.5; zero or negative leaks cost nothing.
  if (desc->continuousHealthLeak > 0) character->ApplyDamage(dt * desc->continuousHealthLeak, 0);
  if (IsActive() && desc->activeHealthLeak > 0) character->ApplyDamage(dt * desc->activeHealthLeak, 0);
  OnUpdate(dt);
  // Recorded under all schemes and even while unselected, so a request already held when the skill
  // is selected does not count as a new press.
  requestedLastUpdate_ = requested;
  activationRequested = 0;
}
