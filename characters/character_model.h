#pragma once
// A character's grasper: the hand that follows the aim point, with its queue of animation states and its
// painting state, and the tables its definition file fills (the punch script, the spell handlers). The
// states' behaviour, the hand's drawing and the painting come with the grasper's own work; so far the
// model holds its members with their starting values.
#include <deque>
#include <iosfwd>
#include <list>
#include <map>
#include <string>

#include "render/model/model.h"
#include "render/vector3d.h"
#include "skills/glyph_matcher.h"

class CActionWorld;
class CCharacterModel;

// The drawn hand.
class CGrasperModel : public CModel {
 public:
  CGrasperModel() = default;
  ~CGrasperModel() override = default;

  // Where the hand is drawn.
  CVector3D position;
  // x, y: the ground point aimed at; z: the hover height.
  CVector3D aimPoint;
  // The last positions, oldest first, at most 8.
  std::list<CVector3D> history;
  // (0, 0, 0) until the hand first moves or paints, of unit length from then on.
  CVector3D facing;
  // Roll in degrees, within -80..80.
  float lean = 0;
  std::uint8_t paintingActive = 0;
  float paintMax = 500.0f;
  float paintRefillLevel = 0.2f;
  float paintRefillRate = 25.0f;
  float paintRefillTimer = 0;
  float paintAmount = 0;
  // 0..1: how far the hand reaches toward its aim point.
  float reach = 1.0f;
};

// One state of the grasper's state stack; its three operations decide when it may become current or
// give way, and what it does meanwhile.
class CAnimState {
 public:
  CAnimState(std::string name, std::string enter, std::string loop)
      : stateName(std::move(name)), enterAnim(std::move(enter)), loopAnim(std::move(loop)) {}
  virtual ~CAnimState() = default;
  virtual bool Enter(CActionWorld* world) { return true; }
  virtual bool Leave(CActionWorld* world) { return true; }
  virtual void Update(float dt, CActionWorld* world) {}

  std::string stateName;
  std::string enterAnim;
  std::string loopAnim;
  CCharacterModel* owner = nullptr;
};

class CIdleAnimState : public CAnimState {
 public:
  CIdleAnimState() : CAnimState("idle", "idle", "idle") {}
};

// A pending change of the state stack: 0 replace, 1 push, 2 pop.
struct CAnimTransition {
  std::int32_t kind = 0;
  // Owned by the record until it is queued; null for a pop.
  CAnimState* state = nullptr;
  // Blend units per second.
  float rate = 0;
};

class CCharacterModel {
 public:
  CCharacterModel() {
    auto* idle = new CIdleAnimState;
    idle->owner = this;
    states.push_back(idle);
  }
  CCharacterModel(const CCharacterModel&) = delete;
  CCharacterModel& operator=(const CCharacterModel&) = delete;
  virtual ~CCharacterModel() {
    for (CAnimTransition& t : transitions) delete t.state;
    for (CAnimState* state : states) delete state;
  }

  // The grasper's paint amount as 4 bytes (little-endian float), one field of the character record.
  // Save answers whether the stream took it; Load is false when the stream ends short, leaving the
  // amount as it was.
  bool SavePaint(std::ostream& out) const;
  bool LoadPaint(std::istream& in);

  float heightRate = 25.0f;
  float heightOffset = 6.0f;
  float pullStat = 1.0f;
  float punchStat = 0;
  float punchStatScaled = 0.5f;
  // The definition file's on_punch body.
  std::string punchScript;
  float paintRate = 0.5f;
  float punchStatInverse = 0.05f;
  // Progress of the running transition; 0 = none.
  float blend = 0;
  // The stroke being painted.
  CGlyphMatcher stroke;
  // Glyph name to script text, from the definition file's on_spell_ terms.
  std::map<std::string, std::string> spellHandlers;
  CGrasperModel grasperModel;
  // The back is the current state; never empty.
  std::deque<CAnimState*> states;
  // Pending changes, oldest first.
  std::deque<CAnimTransition> transitions;
};
