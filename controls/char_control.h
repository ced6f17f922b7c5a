#pragma once
// Behaviour controls drive characters: each character keeps a stack of them and only the top one acts.
// Scripts and other objects never touch the stack; they queue control requests on the character, which
// applies them at the start of its next update. Each control type has one maker, registered at start-up
// under the type's key ("human", "script", "do nothing", ...).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "jas/errors.h"

class CCharacter;
class CJasBindings;
class CJasContext;

class CCharControl {
 public:
  explicit CCharControl(CCharacter* controlOwner = nullptr) : owner(controlOwner) {}
  CCharControl(const CCharControl&) = delete;
  CCharControl& operator=(const CCharControl&) = delete;
  virtual ~CCharControl() = default;

  // The control's per-frame work.
  virtual void Update(float dt) = 0;
  // The world goes on after it was held (a conversation answered): the control takes up the input as it
  // stands now, not as it stood when the world stopped. Most controls have nothing to take up.
  virtual void Resume() {}
  // Called once after creation with the parameter or program text of the request.
  virtual bool Init(const std::string& scriptText, const std::string& sourceName) { return true; }
  virtual bool Save(std::ostream& out) { return true; }
  virtual bool Load(std::istream& in) { return true; }
  // Makes the owner the character that the this_* built-ins act on while the context's script runs.
  virtual void RegisterBuiltins(CJasContext& context);

  // The character the this_* built-ins act on: the owner of the control that registered them last.
  static CCharacter* GetBuiltinCharacter();
  // A character that goes stops being the built-ins' character.
  static void ForgetCharacter(const CCharacter* character);

  // The living character nearest to the owner whose faction record includes the mask (never for mask 0),
  // other than `excluded`; of equal distances the later in the world's list. Null when none qualifies.
  CCharacter* FindNearestTarget(std::int32_t factionMask, const CCharacter* excluded) const;
  // Where a chaser at `ownPosition` running straight at `ownSpeed` (at least the target's speed + 0.1)
  // meets the target if it keeps its velocity.
  static void PredictIntercept(const CCharacter* target, const float ownPosition[2], float ownSpeed, float out[2]);

  CCharacter* owner = nullptr;
  // The type key it was made under, and the request's source and flag.
  std::string name;
  std::string source;
  bool flag = false;
  // The file the script text the next Init reads comes from, and where it stands there (a control block of
  // a definition file): what its runs are named by. An inline text is named by where it was written and
  // its control type: "<origin>, inline "<type>"", its lines counted from its own start.
  std::string textFile;
  CJasTextPlace textPlace;

 protected:
  // The common form of reading parameters: a fresh context with the owner's this_* built-ins, the
  // bindings `bind` adds (each starting at the member's current value, read back after the run), and the
  // text run in it. The run's result.
  bool RunParameters(const std::string& text, const std::function<void(CJasBindings&)>& bind);

  // The AI controls' shared steps.
  // Adds to the owner's turning accumulator the heading error toward the direction (dx, dy), wrapped into
  // [-pi, pi], times its "rot_speed" stat.
  void TurnToward(float dx, float dy);
  // Walks the owner along (dx, dy) made a unit vector (the zero vector goes along +y) through its move
  // modifiers.
  void WalkAlong(float dx, float dy);
  // The speed the owner is taken to chase at: its "speed" stat over its drag plus rolling friction, or 20
  // when those are (nearly) 0.
  float ChaseSpeed() const;
  // The owner's place on the ground.
  void OwnerPosition(float out[2]) const;
};

class CCharControlMaker {
 public:
  virtual ~CCharControlMaker() = default;
  // A new control of the maker's type for the owner, every parameter at its default.
  virtual CCharControl* Create(CCharacter* owner) = 0;
};

// Type key (exact, case-sensitive) to maker; made on first use. A second maker under a key replaces the
// first.
std::map<std::string, CCharControlMaker*>& GetControlMakers();

// The maker of a control class whose constructor takes the owner; a static one registers its class.
template <class Control>
class TControlMaker : public CCharControlMaker {
 public:
  explicit TControlMaker(const char* key) { GetControlMakers()[key] = this; }
  CCharControl* Create(CCharacter* owner) override { return new Control(owner); }
};

// One queued change of a character's control stack.
class CControlRequest {
 public:
  enum Kind : std::int32_t { kJump = 0, kPush = 1, kPop = 2 };

  CControlRequest(std::int32_t requestKind, std::string typeName, std::string requestSource, bool requestFlag)
      : kind(requestKind), name(std::move(typeName)), source(std::move(requestSource)), flag(requestFlag) {}

  // The record of a saved control: a 0 byte when the flag is clear, then the type name and the source.
  // The kind is not stored.
  bool Save(std::ostream& out) const;
  bool Load(std::istream& in);

  std::int32_t kind;
  // The control type key; empty for a pop.
  std::string name;
  // With the flag: a .gus script name, or empty for the character's own script; without: inline JAS.
  std::string source;
  bool flag;
  // Where an inline text was written (see InlineScriptOrigin), empty when not known; not stored.
  std::string origin;
};

// Where a script running now writes a text that is kept to run later (an inline control script): the
// file with its term or sequence and the line of the call being made, as
//   Data/scripts/meadow.gus #sequence "dawn", line 6
// Empty outside a call and for a run that has no name (see JasCallPlaceName).
std::string InlineScriptOrigin();
