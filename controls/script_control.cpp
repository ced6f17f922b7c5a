/*
 * Lets a script walk, turn and animate a character in sequence. The motion builtins find their
 * control through g_current, which RegisterBuiltins sets, and store their goals in the control's
 * wait object. Update first ticks the sequence, then steers the owner toward those goals and
 * counts the animations down. GetWaitState measures the owner against the same goals and so
 * decides when the sequence may go on.
 */
#include "controls/script_control.h"

#include <cmath>

#include "characters/character.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "platform/binary_stream.h"
#include "render/vector2d.h"
#include "runtime/context.h"

namespace {

constexpr float kPi = 3.141592f;
constexpr float kTwoPi = 6.2831855f;
// The coarser degree-to-radian factor (as light cones and death imprints take), not the 0.017453292 of
// random angles: scripted turns keep ending on the bits they always have.
constexpr float kDegrees = 0.017453289f;
// The pull reaches its full strength 3 units from the target; the sequence goes on within √0.15 of it.
constexpr float kPullReach = 3.0f;
constexpr float kArrivedSquared = 0.15f;
// In radians, a little under 3 degrees.
constexpr float kTurnDone = 0.05f;
constexpr float kMaxMoveSpeed = 20.0f;
constexpr float kMinTurnSpeed = 0.05f;
constexpr float kMaxTurnSpeed = 20.0f;

// The builtins are plain functions that are handed no control, so they use this pointer to the one
// that registered last. Its destructor clears it, and the builtins then return -1 instead of
// reaching a dead control.
CScriptControl* g_current = nullptr;

TControlMaker<CScriptControl> g_maker("script");

// The first argument (from `first`) that is not a Number, reported; false then.
bool CheckNumbers(const CJasCall& call, const std::string& name, std::size_t first) {
  // Indices start at 0 but the message counts from 1, so a bad args[0] is reported as Arg 1.
  for (std::size_t i = first; i < call.args.size(); ++i) {
    if (call.args[i].GetType() != kJasNumber) {
      ReportJasError("JAS " + name + ": Arg " + std::to_string(i + 1) + " Must Be A Number.");
      return false;
    }
  }
  return true;
}

// Both bounds are inclusive; `form` only supplies the wording of the message.
bool CheckCount(const CJasCall& call, const std::string& name, std::size_t low, std::size_t high, const char* form) {
  if (call.args.size() >= low && call.args.size() <= high) return true;
  ReportJasError("JAS " + name + ": Requires " + form + " Args.");
  return false;
}

float Arg(const CJasCall& call, std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); }

int Move(CJasCall& call, const std::string& name, bool relative) {
  // The count is checked first, because the reads below rely on at least two arguments being
  // there.
  if (!CheckCount(call, name, 2, 3, "2 Or 3") || !CheckNumbers(call, name, 0)) return -1;
  CScriptControl* control = g_current;
  if (control == nullptr || control->owner == nullptr) return -1;
  CScriptControlWait& wait = control->MotionWait();
  // A relative move is turned into a fixed point at the time of the call: from (10, 5), a move by
  // (3, 0) aims at (13, 5), even if the owner is pushed aside later.
  wait.targetX = Arg(call, 0) + (relative ? control->owner->GetX() : 0.0f);
  wait.targetY = Arg(call, 1) + (relative ? control->owner->GetY() : 0.0f);
  // Without a speed argument the speed already in the wait stays; Clear sets it to 1.
  if (call.args.size() == 3) {
    const float speed = Arg(call, 2);
    wait.moveSpeed = speed > kMaxMoveSpeed ? kMaxMoveSpeed : speed;
  }
  call.result.SetNumber(1);
  return 1;
}

int Rotate(CJasCall& call, const std::string& name, std::int32_t mode) {
  if (!CheckCount(call, name, 1, 2, "1 Or 2") || !CheckNumbers(call, name, 0)) return -1;
  CScriptControl* control = g_current;
  if (control == nullptr || control->owner == nullptr) return -1;
  CScriptControlWait& wait = control->MotionWait();
  wait.turnMode = mode;
  // Angles are kept as given: one outside a turn is for the script's author to mean.
  wait.turnValue = Arg(call, 0) * kDegrees;
  // A turn by an amount is measured from heading to heading, so Turn needs the one it starts from.
  if (mode == CScriptControlWait::kTurnBy) wait.lastAngle = control->owner->GetHeading();
  if (call.args.size() == 2) {
    const float speed = Arg(call, 1);
    // The lower limit keeps a speed of 0 or less from leaving a turn that cannot finish and would
    // hold the sequence for good.
    wait.turnSpeed = speed < kMinTurnSpeed ? kMinTurnSpeed : (speed > kMaxTurnSpeed ? kMaxTurnSpeed : speed);
  }
  call.result.SetNumber(1);
  return 1;
}

int MoveBy(CJasCall& call) { return Move(call, "move", true); }
int MoveTo(CJasCall& call) { return Move(call, "move_to", false); }
int RotateBy(CJasCall& call) { return Rotate(call, "rotate", CScriptControlWait::kTurnBy); }
int RotateTo(CJasCall& call) { return Rotate(call, "rotate_to", CScriptControlWait::kTurnToAngle); }

int Animate(CJasCall& call) {
  if (!CheckCount(call, "animate", 1, 4, "1 To 4")) return -1;
  if (call.args[0].GetType() != kJasString) {
    ReportJasError("JAS animate: Arg 1 Must Be A String.");
    return -1;
  }
  if (!CheckNumbers(call, "animate", 1)) return -1;
  CScriptControl* control = g_current;
  if (control == nullptr || control->owner == nullptr) return -1;
  const std::string& animationName = call.args[0].GetString();
  CModel* model = control->owner->GetBodyModel();
  const int index = model->GetAnimationIndex(animationName);
  // An unknown name is reported before anything in the model or the list has changed.
  if (index < 0) {
    ReportJasError("JAS animate: Unknown Animation:\n" + animationName);
    return -1;
  }
  const float times = call.args.size() > 1 ? Arg(call, 1) : 1.0f;
  const float speed = call.args.size() > 2 ? Arg(call, 2) : 1.0f;
  const float weight = call.args.size() > 3 ? Arg(call, 3) : 100.0f;

  std::vector<CScriptControlWait::Animation>& list = control->MotionWait().animations;
  // Starting an animation again replaces its old entry, which would otherwise blend it out in the
  // middle of the new run. The last entry fills the gap, and i stays where it is because that
  // entry has not been checked yet.
  for (std::size_t i = 0; i < list.size();) {
    if (list[i].index == index) {
      list[i] = list.back();
      list.pop_back();
    } else {
      ++i;
    }
  }
  // Finds the length by going to the relative end and reading the time back in absolute form. The
  // reset to 0 below must follow, or the animation would start at its end.
  model->SetAnimationTime(index, 1.0f, true);
  const float length = model->GetAnimationTime(index, false);
  model->SetAnimationTime(index, 0.0f, true);
  model->BlendAnimation(index, weight, 0.0f);
  // A speed not above 0 would never play the animation out: the model is posed at its first frame and the
  // sequence is not held.
  if (!(speed > 0.0f)) {
    model->SetAnimationSpeed(index, 0.0f);
  } else {
    model->SetAnimationSpeed(index, speed);
    // A length of 2 s played 3 times at speed 1.5 holds the sequence for 4 s.
    list.push_back({index, length * times / speed});
  }
  call.result.SetNumber(1);
  return 1;
}

const CJasSharedTable& MotionBuiltinTable() {
  // Static, so it is built once and outlives the contexts that share it.
  static const CJasSharedTable table{
      {MoveBy, "move"}, {MoveTo, "move_to"}, {RotateBy, "rotate"}, {RotateTo, "rotate_to"}, {Animate, "animate"}};
  return table;
}

}  // namespace

// Null until a script control has registered its builtins, and again once the last one to do so is
// destroyed.
CScriptControl* CurrentScriptControl() { return g_current; }

bool CScriptControlWait::Save(std::ostream& out) {
  if (!CSequenceWait::Save(out)) return false;
  // The order of these writes is the format: Load reads the base part, six floats, the turn mode,
  // the count and the animations in the same order.
  for (float v : {targetX, targetY, moveSpeed, turnValue, lastAngle, turnSpeed}) WriteLeFloat(out, v);
  WriteLeS32(out, turnMode);
  WriteLeS32(out, static_cast<std::int32_t>(animations.size()));
  for (const Animation& a : animations) {
    WriteLeS32(out, a.index);
    WriteLeFloat(out, a.secondsLeft);
  }
  // A failed stream stays failed, so one test at the end covers the writes above.
  return !out.fail();
}

bool CScriptControlWait::Load(std::istream& in) {
  // Everything is read into a temporary and copied over only after the last read has succeeded. A
  // stream that ends early thus leaves this wait as it was.
  CScriptControlWait read(owner);
  float* floats[] = {&read.targetX, &read.targetY, &read.moveSpeed, &read.turnValue, &read.lastAngle, &read.turnSpeed};
  if (!read.CSequenceWait::Load(in)) return false;
  for (float* v : floats)
    if (!ReadLeFloat(in, *v)) return false;
  std::int32_t count = 0;
  // 8 is the stored size of one animation: a 4-byte index and a 4-byte float.
  if (!ReadLeS32(in, read.turnMode) || !ReadLeCount(in, count, 8)) return false;
  read.animations.resize(static_cast<std::size_t>(count));
  for (Animation& a : read.animations)
    if (!ReadLeS32(in, a.index) || !ReadLeFloat(in, a.secondsLeft)) return false;
  // These two belong to the base part, which was loaded into the temporary as well, and have to be
  // carried over by hand.
  time = read.time;
  mode = read.mode;
  targetX = read.targetX;
  targetY = read.targetY;
  moveSpeed = read.moveSpeed;
  turnValue = read.turnValue;
  lastAngle = read.lastAngle;
  turnSpeed = read.turnSpeed;
  turnMode = read.turnMode;
  animations = std::move(read.animations);
  return true;
}

void CScriptControlWait::Clear() {
  CSequenceWait::Clear();
  // Making the owner's present place the target means a cleared wait has already arrived, so it
  // neither pulls the owner nor holds the sequence.
  if (owner != nullptr) {
    targetX = owner->GetX();
    targetY = owner->GetY();
  }
  moveSpeed = 1.0f;
  turnSpeed = 1.0f;
  turnMode = kFaceTarget;
  animations.clear();
}

CScriptControl::CScriptControl(CCharacter* controlOwner) : CCharControl(controlOwner), wait_(controlOwner) {
  // The sequence works on the same object that holds the motion goals, so clearing its wait
  // through this pointer resets them too.
  InstallWait(&wait_);
}

CScriptControl::~CScriptControl() {
  if (g_current == this) g_current = nullptr;
}

bool CScriptControl::Init(const std::string& scriptText, const std::string& sourceName) {
  SetTextOrigin(textFile, textPlace);
  return CSequenceScript::LoadText(scriptText, sourceName);
}

bool CScriptControl::Save(std::ostream& out) { return CSequenceScript::Save(out); }

bool CScriptControl::Load(std::istream& in) { return CSequenceScript::Load(in); }

void CScriptControl::RegisterBuiltins(CJasContext& context) {
  CCharControl::RegisterBuiltins(context);
  CSequenceScript::RegisterBuiltins(context);
  // From here on the motion builtins act on this control; a later registration by another control
  // redirects them.
  g_current = this;
  context.ShareTable(MotionBuiltinTable());
}

void CScriptControl::Update(float dt) {
  // Ticked first, so that goals set by the script in this frame already steer the owner below.
  CSequenceScript::Tick(dt);

  float d[2] = {wait_.targetX - owner->GetX(), wait_.targetY - owner->GetY()};
  const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  // The full offset is kept for Turn, since d may be shortened next.
  const float turnX = d[0], turnY = d[1];
  // Limits the pull so that far targets do not draw harder. At moveSpeed 1 a distance of 12 gives
  // a move of length 1, and a distance of 1.5 gives 0.5, so the owner slows down as it arrives.
  if (distance > kPullReach) {
    d[0] *= kPullReach / distance;
    d[1] *= kPullReach / distance;
  }
  float move[2] = {d[0] * (wait_.moveSpeed / kPullReach), d[1] * (wait_.moveSpeed / kPullReach)};
  owner->ApplyMoveModifiers(move);

  Turn(distance, turnX, turnY);
  CountAnimationsDown(dt);
}

void CScriptControl::Turn(float distance, float dx, float dy) {
  const float facing = owner->GetHeading();
  float turn = 0.0f;
  switch (wait_.turnMode) {
    case CScriptControlWait::kTurnToAngle:
      // Taken without wrapping, in line with angles being kept as given: from heading 3 to -3 the
      // difference is -6, and the owner turns back through 0.
      turn = wait_.turnValue - facing;
      break;
    case CScriptControlWait::kTurnBy: {
      // r is the angle still to go, with its sign as the direction. The turning strength is a
      // fixed step, not proportional to what is left.
      float r = wait_.turnValue;
      if (r > 0.0f)
        turn = facing + r > 2.0f ? 3.0f : 1.5f;
      else
        turn = facing + r < -2.0f ? -3.0f : -1.5f;
      const float last = wait_.lastAngle;
      float done;
      // The part turned since the last frame, allowing for the heading jumping at the half turn.
      // Turning up from 3.1 to -3.1 counts as 6.283 - 3.1 - 3.1, about 0.08.
      if (r > 0.0f)
        done = last > facing ? kTwoPi - last + facing : facing - last;
      else
        done = last < facing ? facing - kTwoPi - last : facing - last;
      r -= done;
      // Opposite signs mean the turn has overshot: 0.1 to go and 0.15 done leaves -0.05, which
      // becomes 0. GetWaitState tests for exactly this 0.
      if (done * r < 0.0f) r = 0.0f;
      wait_.turnValue = r;
      wait_.lastAngle = facing;
      break;
    }
    case CScriptControlWait::kFaceTarget: {
      // Fades the turning in with distance: nothing up to 1.5 units, half at 2.5 and full from
      // 3.5. Close to the target its direction swings with every small step, and the owner would
      // spin.
      float w = (distance - 1.5f) / 2.0f;
      w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
      turn = (CVector2D(dx, dy).Angle() - facing) * w;
      // Brings the difference to within half a turn of 0: 4 becomes about -2.28, the shorter way
      // round.
      turn -= kTwoPi * std::floor((turn + kPi) / kTwoPi);
      break;
    }
    default:
      break;
  }
  turn = turn < -kPi ? -kPi : (turn > kPi ? kPi : turn);
  owner->AddSpinAcceleration(turn * static_cast<float>(owner->stats.Get("rot_speed").GetValue()) * wait_.turnSpeed);
}

void CScriptControl::CountAnimationsDown(float dt) {
  std::vector<CScriptControlWait::Animation>& list = wait_.animations;
  for (std::size_t i = 0; i < list.size();) {
    // The time is tested before it is lowered, so an animation that runs out in this frame is
    // blended out and removed in the next one.
    if (list[i].secondsLeft > 0.0f) {
      list[i].secondsLeft -= dt;
      ++i;
      continue;
    }
    if (list[i].index != -1) owner->GetBodyModel()->BlendAnimation(list[i].index, 0.0f, 0.0f);
    // The last entry takes the freed place, and i is not advanced so that it gets its turn too.
    list[i] = list.back();
    list.pop_back();
  }
}

int CScriptControl::GetWaitState() {
  // The sequence's own wait has precedence; the motion goals are consulted only when it reports 0.
  // Here -1 holds the sequence and 1 lets it go on.
  const int own = CSequenceScript::GetWaitState();
  if (own != 0) return own;
  const float dx = wait_.targetX - owner->GetX();
  const float dy = wait_.targetY - owner->GetY();
  // About 0.39 units. The target is tested in every turn mode, so an owner pushed off its place
  // holds the sequence until it is back.
  if (dx * dx + dy * dy > kArrivedSquared) return -1;
  // Written as a negated test so that an angle that is not a number counts as unfinished.
  if (wait_.turnMode == CScriptControlWait::kTurnToAngle && !(std::fabs(wait_.turnValue - owner->GetHeading()) < kTurnDone))
    return -1;
  // An exact comparison works because Turn stores a plain 0 when the angle has been used up.
  if (wait_.turnMode == CScriptControlWait::kTurnBy && wait_.turnValue != 0.0f) return -1;
  if (!wait_.animations.empty()) return -1;
  return 1;
}
