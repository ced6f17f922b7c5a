#pragma once
// Skills: abilities a character holds in its skill slots and switches on and off while playing. Each
// skill class has a description (one per identifier, registered at static initialisation, tuned from
// path_skill + identifier + ".jas" at start-up, deleted at shut-down) and instances (one per slot that
// holds the skill), which the description makes. An instance runs its activation scheme once a frame,
// pays its costs and leaks, and keeps the stat modifiers it attached to its character.
//
// A skill class registers itself with one line in its source file:
//   static TSkillRegistrar<CBoomSkillDesc> kBoomRegistrar("boom");
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/stats.h"
#include "platform/ref_registry.h"

class CCharacter;
class CJasBindings;
class CSkillDesc;

// Activation schemes: what the activation requests do to an instance.
inline constexpr std::int32_t kSchemeToggle = 1;
inline constexpr std::int32_t kSchemeHold = 2;
inline constexpr std::int32_t kSchemeTimed = 3;
inline constexpr std::int32_t kSchemeCustom = 4;

// One stat change: value * multiplier + addend.
struct CAttModifierSpec {
  std::string attribute;
  float multiplier = 1;
  float addend = 0;
};

// A skill a character carries: made by its description, owned by the character's slot.
class CSkill : public CRefRegistrant<CSkillDesc> {
 public:
  CSkill() = default;
  CSkill(const CSkill&) = delete;
  CSkill& operator=(const CSkill&) = delete;
  // Deletes the modifiers it attached (active ones, then continuous ones, last first), so its character's
  // stats fall back at their next read, and leaves its description.
  ~CSkill() override;

  virtual void OnUpdate(float dt) {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}

  // Nothing without a description or a character; otherwise the timer starts, the activation is paid
  // and the class acts. Activating an active instance pays and acts again.
  void Activate();
  // The timer stops and the activation's modifiers go.
  void Deactivate();
  // The frame's step: scheme, light bracket, timer, leaks, the class's update, then the request clears.
  void Update(float dt);

  bool IsActive() const { return activeTimer >= 0; }
  CSkillDesc* GetDesc() const { return GetOwner(); }

  // -1 while inactive; seconds since activation while active.
  float activeTimer = -1.0f;
  std::uint8_t selected = 0;
  // Set by the character's activation input, for one update.
  std::uint8_t activationRequested = 0;
  std::vector<std::unique_ptr<TStatModifierRef>> activeModifiers;
  std::vector<std::unique_ptr<TStatModifierRef>> continuousModifiers;
  CCharacter* character = nullptr;

 private:
  // The toggle scheme switches once per press: on a request that follows an update without one.
  bool requestedLastUpdate_ = false;
};

class CSkillDesc : public CRefRegistry<CSkill, CSkillDesc> {
 public:
  CSkillDesc() = default;
  CSkillDesc(const CSkillDesc&) = delete;
  CSkillDesc& operator=(const CSkillDesc&) = delete;
  // Detaches its instances, which then do nothing.
  ~CSkillDesc() override = default;

  // The class's own keys, bound after the common ones.
  virtual void ReadParams(CJasBindings& bindings) {}
  // After the file at `path` ran: brings each of the class's own values that the game cannot serve to the
  // nearest it can, saying so once (ServeField, captioned "Skill Desc Error!").
  virtual void ServeParams(const std::string& path) {}
  virtual void OnLoaded() {}
  virtual CSkill* CreateInstance() = 0;

  // Fills the description from path_skill + identifier + ".jas"; a script that cannot be run leaves the
  // values as they were (after the script's box).
  void Load(const std::string& id);
  // A new instance for the character, listed here, with the continuous modifiers attached.
  CSkill* MakeSkill(CCharacter* owner);
  // Attaches the active modifiers and charges the health activation cost (also when it is 0).
  void ApplyActivation(CSkill* skill, CCharacter* owner);
  // Whether the character's light bracket lies within the description's bounds.
  bool InLightBrackets(const CCharacter* owner) const;

  // Every registered description loaded, in identifier order; whatever fails is reported and the rest go on.
  static void LoadAll();
  // Deletes every registered description and empties the registry.
  static void UnloadAll();
  // The description of that identifier; an unknown identifier gets the "Skill Desc Error!" box and the
  // first in identifier order. Null only while no description is registered.
  static CSkillDesc* Find(const std::string& id);

  float activeLightLeak = 0;
  float activeHealthLeak = 0;
  float continuousLightLeak = 0;
  float continuousHealthLeak = 0;
  float lightActivationCost = 0;
  float healthActivationCost = 0;
  std::vector<CAttModifierSpec> activeModifiers;
  std::vector<CAttModifierSpec> continuousModifiers;
  std::string identifier;
  std::int32_t activationScheme = kSchemeCustom;
  float activeTime = -1.0f;
  // -1: no bound.
  std::int32_t minLightBracket = -1;
  std::int32_t maxLightBracket = -1;
  std::string helpMessage;
  std::vector<std::string> animations;

 private:
  // The four leaks of the file at `path`, served as ServeParams serves the class's own values.
  void ServeLeaks(const std::string& path);
};

// A registry entry: the identifier and its description (owned).
struct CSkillEntry {
  std::string identifier;
  CSkillDesc* desc = nullptr;
};

// The program-wide registry, made empty on first use; its order is the identifiers' byte order.
std::map<std::string, CSkillEntry*>& GetSkillRegistry();
// Enters a description under the identifier, which takes it over; false (and the description deleted)
// when the identifier is taken.
bool RegisterSkillDesc(const std::string& id, CSkillDesc* desc);

// Remembers how to make a registrar's description again: a start-up after a shut-down (which deleted
// every description) enters a fresh one, with its constructor values, before loading.
void RememberSkillMaker(const std::string& id, CSkillDesc* (*make)());

// Registers one description of class T under the identifier, the first time only.
template <class T>
class TSkillRegistrar {
 public:
  explicit TSkillRegistrar(const char* id) {
    identifier() = id;
    if (entered_) return;
    entered_ = true;
    RegisterSkillDesc(identifier(), new T);
    RememberSkillMaker(identifier(), [] { return static_cast<CSkillDesc*>(new T); });
  }
  static std::string& identifier() {
    static std::string id;
    return id;
  }

 private:
  static inline bool entered_ = false;
};
