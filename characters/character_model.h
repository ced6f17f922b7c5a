#pragma once
// A character's grasper: the hand that follows the aim point, with its queue of animation states and its
// painting state, and the tables its definition file fills (the punch script, the spell handlers).
//
// The state stack changes only through queued transitions, one at a time: the running one cross-fades
// the outgoing state's animations into the incoming one's while `blend` runs from 0 past 1, and the next
// starts in the frame the last one completes. A state may refuse to leave (or to enter); the request is
// then dropped.
#include <deque>
#include <iosfwd>
#include <list>
#include <map>
#include <string>

#include "platform/vector3d.h"
#include "render/model/model.h"
#include "skills/glyph_matcher.h"

class CActionWorld;
class CCharacterModel;
class CDrawParams;
class CModelBody;

// The heading of (x, y): the angle h in [0, 2 pi) that faces (sin h, -cos h); a zero vector faces 3 pi / 2.
float HeadingOf(float x, float y);

// The drawn hand.
class CGrasperModel : public CModel {
 public:
  static constexpr std::size_t kHistoryLength = 8;

  CGrasperModel() = default;
  ~CGrasperModel() override = default;

  // Once a frame after the states: the position joins the history, from which the hand's lean and facing
  // follow its motion (and tilt up while painting), then the animation tracks advance.
  void UpdateMotion(float dt);
  // Position, then the tilt toward the facing, the heading, and the lean.
  const float* CalcMatrix(float scratch[16]) override;
  // Dimmed by the reach, so an aim point far from its character shows a faint hand.
  void Draw(CDrawParams& params) override;
  CDrawParams DimmedForReach(const CDrawParams& params) const;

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

// The resting hand: posed by its reach, hovering over the probed ground.
class CIdleAnimState : public CAnimState {
 public:
  CIdleAnimState() : CAnimState("idle", "idle", "idle") {}
  void Update(float dt, CActionWorld* world) override;
};

// A pending change of the state stack: 0 replace, 1 push, 2 pop.
struct CAnimTransition {
  static constexpr std::int32_t kReplace = 0, kPush = 1, kPop = 2;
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
    for (auto it = states.rbegin(); it != states.rend(); ++it) delete *it;
  }

  // The frame's step: the running transition's blend, the start of the next, the current state's
  // behaviour, paint refill and the hand's motion. The arms logic calls it for the player only.
  void Update(float dt, CActionWorld* world);
  // While a transition runs, the incoming state's name; otherwise the current one's.
  const std::string& GetStateName() const;
  // x and y of the aim point (its height stays); the hand moves to it.
  void SetAimPoint(float x, float y);
  // The aim height moves toward target by at most maxStep.
  void ApproachAimHeight(float maxStep, float target);
  // The height the hand hovers over at the aim point: the ground, raised over a body by at most 2.5.
  float ProbeGroundHeight(CActionWorld* world);
  struct RayHitResult {
    float distance;
    CModelBody* body;
  };
  // The nearest hit of the ray among the world's model bodies, {3.4028235e38, null} without one.
  static RayHitResult FindRayHit(const CVector3D& origin, const CVector3D& direction, CActionWorld* world);
  // Appends the request; the model owns its state from now on.
  void QueueTransition(const CAnimTransition& transition) { transitions.push_back(transition); }
  int StateCount() const { return static_cast<int>(states.size()); }
  int PendingCount() const { return static_cast<int>(transitions.size()); }

  // The grasper's paint amount as 4 bytes (little-endian float), one field of the character record.
  // Save answers whether the stream took it; Load is false when the stream ends short, leaving the
  // amount as it was.
  bool SavePaint(std::ostream& out) const;
  bool LoadPaint(std::istream& in);
  // Where the hand is and how it bears (its place, aim point, facing, lean and reach: eleven little-endian
  // floats), so that a game loaded shows the hand where the saved one did before any update moves it.
  // Load is false, changing nothing, when the stream ends short, a value is not a number or the hand stands
  // more than 100 units above or below the ground under its aim point (a damaged save); else the hand
  // stands still there (its motion history is that one place) and is posed as it bears, in the world given.
  bool SaveHand(std::ostream& out) const;
  bool LoadHand(std::istream& in, CActionWorld* world);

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
  // Glyph name to script text, from the definition file's on_spell_ terms, and where they were written.
  std::map<std::string, std::string> spellHandlers;
  CSpellOrigin spellOrigin;
  CGrasperModel grasperModel;
  // The back is the current state; never empty.
  std::deque<CAnimState*> states;
  // Pending changes, oldest first.
  std::deque<CAnimTransition> transitions;

 private:
  static constexpr std::int32_t kPush = CAnimTransition::kPush, kPop = CAnimTransition::kPop;
  // The state a transition leads to: its own, or for a pop the one below the current (null if none).
  CAnimState* IncomingState(const CAnimTransition& transition) const;
  void DropFrontTransition();
};
