#pragma once
// The "script" control: a level designer's choreography for a character, a program of "#sequence" blocks
// whose operations walk, turn and animate it. An operation that starts a motion holds its sequence until
// the character has arrived, turned and played its animations out (a time-limited wait lets go earlier).
// Between operations the character is drawn toward its target every frame, so an idle script character
// stays where its last operation left it and walks back when pushed away.
//
// The program runs in the control's sequence-script part; the five motion built-ins (move, move_to,
// rotate, rotate_to, animate) act on the script control whose operation is running.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "controls/char_control.h"
#include "runtime/sequence_script.h"

class CCharacter;

// The sequence wait record extended by what the motion built-ins set up.
class CScriptControlWait : public CSequenceWait {
 public:
  enum : std::int32_t { kTurnToAngle = 0, kTurnBy = 1, kFaceTarget = 2 };
  struct Animation {
    std::int32_t index;
    float secondsLeft;
  };

  explicit CScriptControlWait(CCharacter* waitOwner) : owner(waitOwner) {}

  // time, mode, target x and y, move speed, turn value, last angle, turn speed, turn mode (4 bytes each,
  // little-endian), then the count and per animation its index and seconds left. Load is whole or nothing.
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;
  // Before each operation: the target becomes the owner's place, speeds 1, facing the way to the target,
  // no animation held (those playing keep playing). The turn value and last angle stay.
  void Clear() override;

  float targetX = 0, targetY = 0;
  float moveSpeed = 1.0f;
  float turnValue = 0;
  float lastAngle = 0;
  float turnSpeed = 1.0f;
  std::int32_t turnMode = kFaceTarget;
  std::vector<Animation> animations;
  CCharacter* owner;
};

class CScriptControl : public CCharControl, public CSequenceScript {
 public:
  explicit CScriptControl(CCharacter* controlOwner);
  ~CScriptControl() override;

  // The sequences' tick, then the pull to the target, the turn and the animations' holds.
  void Update(float dt) override;
  void Tick(float dt) override { Update(dt); }
  // The program text's sequences; the first target is where the owner stands now.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  bool LoadText(const std::string& text, const std::string& source) override { return Init(text, source); }
  // The sequence-script record, the wait record above inside it.
  bool Save(std::ostream& out) override;
  bool Load(std::istream& in) override;
  // The owner's this_* built-ins, the sequence built-ins, then the five motion built-ins on this control.
  void RegisterBuiltins(CJasContext& context) override;
  // The sequence's own state when not 0; else -1 while the owner is farther than √0.15 from the target,
  // has a turn to finish or an animation to play out; else 1.
  int GetWaitState() override;

  CScriptControlWait& MotionWait() { return wait_; }

 private:
  void Turn(float distance, float dx, float dy);
  void CountAnimationsDown(float dt);

  CScriptControlWait wait_;
};

// The script control whose operation runs now (or ran last); null once it is gone.
CScriptControl* CurrentScriptControl();
