// The obs_* built-ins: scripts count, find, move, turn, make and remove the obstacles of the current
// world, addressing them by name (every obstacle of that name at once).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "collision/rigid_body.h"
#include "jas/errors.h"
#include "jas/framework.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "runtime/builtin_registry.h"
#include "terrain/terrain_maps.h"
#include "world/action_world.h"

namespace {

constexpr float kPi = 3.14159265358979f;

std::string Prefix(const char* name) { return std::string("JAS ") + name; }

// Reports the missing world itself, so a caller that gets null just returns -1 without a second
// message.
CActionWorld* CurrentWorldFor(const char* name) {
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) ReportJasError(Prefix(name) + ": No Vell World Specified.");
  return world;
}

// A name, then `numbers` Numbers, exactly; the world last. Null after the report.
CActionWorld* CheckNamed(const CJasCall& call, const char* name, std::size_t numbers) {
  const std::size_t count = numbers + 1;
  if (call.args.size() != count) {
    ReportJasError(Prefix(name) + ": Requires Exactly " + std::to_string(count) + (count == 1 ? " Arg." : " Args."));
    return nullptr;
  }
  if (call.args[0].GetType() != kJasString) {
    ReportJasError(Prefix(name) + ": Arg 1 Must Be A String.");
    return nullptr;
  }
  for (std::size_t i = 1; i < count; ++i) {
    if (call.args[i].GetType() == kJasNumber) continue;
    ReportJasError(Prefix(name) + ": Arg " + std::to_string(i + 1) + " Must Be A Number.");
    return nullptr;
  }
  return CurrentWorldFor(name);
}

// The result is one static vector shared by the callers here: the reference holds good only until
// the next call to Named, which searches into the same list. The first argument must already have
// been checked as a string.
std::vector<CObstacle*>& Named(CActionWorld* world, const CJasCall& call) {
  static std::vector<CObstacle*> found;
  world->FindObstacles(found, call.args[0].GetString());
  return found;
}

float Arg(const CJasCall& call, std::size_t i) { return static_cast<float>(call.args[i].GetNumber()); }

// The mean position of the obstacles; (0, 0) for none.
void MeanPosition(const std::vector<CObstacle*>& list, float out[2]) {
  out[0] = out[1] = 0.0f;
  for (CObstacle* o : list) {
    out[0] += o->GetX();
    out[1] += o->GetY();
  }
  // The sums are still 0 here for an empty list; leaving now avoids a division by 0. Two obstacles
  // at (2, 4) and (6, 8) go on to give (4, 6).
  if (list.empty()) return;
  out[0] /= static_cast<float>(list.size());
  out[1] /= static_cast<float>(list.size());
}

int Answer(CJasCall& call, double value) {
  call.result.SetNumber(value);
  return 1;
}

int ObsTotal(CJasCall& call) {
  CActionWorld* world = CheckNamed(call, "obs_total", 0);
  if (world == nullptr) return -1;
  return Answer(call, static_cast<double>(Named(world, call).size()));
}

// A name that matches nothing answers 0 without an error, the same as obstacles centred on 0;
// obs_total tells the two apart.
int GetCoordinate(CJasCall& call, const char* name, int axis) {
  CActionWorld* world = CheckNamed(call, name, 0);
  if (world == nullptr) return -1;
  float mean[2];
  MeanPosition(Named(world, call), mean);
  return Answer(call, mean[axis]);
}

int ObsGetX(CJasCall& call) { return GetCoordinate(call, "obs_get_x", 0); }
int ObsGetY(CJasCall& call) { return GetCoordinate(call, "obs_get_y", 1); }

// A relative move keeps the obstacles' spacing; an absolute one puts them all on the same point.
// Obstacles at (1, 0) and (3, 0) given (2, 5) end at (3, 5) and (5, 5), or both at (2, 5).
int MoveObstaclesBuiltin(CJasCall& call, const char* name, bool relative) {
  CActionWorld* world = CheckNamed(call, name, 2);
  if (world == nullptr) return -1;
  const float a = Arg(call, 1), b = Arg(call, 2);
  std::vector<CObstacle*>& list = Named(world, call);
  for (CObstacle* o : list) {
    if (relative) {
      o->SetPosition(o->GetX() + a, o->GetY() + b);
      continue;
    }
    // This path sets the shape directly instead of through SetPosition, so it raises the moved
    // mark itself, which marks the renderable too.
    o->SetMoved(true);
    if (CAttachedCircle* c = o->GetCircle()) c->SetCentre(a, b);
    if (CAttachedPolygon* p = o->GetPolygon()) p->MoveTo(a, b);
  }
  return Answer(call, static_cast<double>(list.size()));
}

int ObsMove(CJasCall& call) { return MoveObstaclesBuiltin(call, "obs_move", true); }
int ObsMoveTo(CJasCall& call) { return MoveObstaclesBuiltin(call, "obs_move_to", false); }

int RotateObstaclesBuiltin(CJasCall& call, const char* name, bool relative) {
  CActionWorld* world = CheckNamed(call, name, 1);
  if (world == nullptr) return -1;
  // Script degrees become radians with the sign reversed: 90 gives about -1.571.
  const float a = -Arg(call, 1) * kPi / 180.0f;
  std::vector<CObstacle*>& list = Named(world, call);
  if (!relative) {
    // Rotate takes a change, not a target, so the current heading is subtracted: from 0.5 to
    // -1.571 is a turn of -2.071.
    for (CObstacle* o : list) o->Rotate(a - o->GetHeading());
    return Answer(call, static_cast<double>(list.size()));
  }
  float c[2];
  // The pivot is taken before the loop moves anything; computed inside it, it would drift with
  // each obstacle already placed.
  MeanPosition(list, c);
  const float cosA = std::cos(a), sinA = std::sin(a);
  for (CObstacle* o : list) {
    // Rotate turns the heading within one turn and the outline with it.
    o->Rotate(a);
    const float dx = o->GetX() - c[0], dy = o->GetY() - c[1];
    // For 90 from the script cosA is 0 and sinA is -1, so an offset of (1, 0) from the pivot
    // becomes (0, 1). A lone obstacle is its own pivot and stays where it is.
    o->SetPosition(c[0] + dx * cosA + dy * sinA, c[1] + dy * cosA - dx * sinA);
  }
  return Answer(call, static_cast<double>(list.size()));
}

int ObsRotate(CJasCall& call) { return RotateObstaclesBuiltin(call, "obs_rotate", true); }
int ObsRotateTo(CJasCall& call) { return RotateObstaclesBuiltin(call, "obs_rotate_to", false); }

// obs_make(type, name, x, y, z, heading [, life fraction [, lifetime [, vx, vy, vz [, spin]]]])
int ObsMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasString, kJasNumber, kJasNumber, kJasNumber, kJasNumber,
                                       kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "obs_make", 6, 12, masks) != 1) return -1;
  CActionWorld* world = CurrentWorldFor("obs_make");
  if (world == nullptr) return -1;
  const std::string& type = call.args[0].GetString();
  const CObstacleDesc* desc = CObstacleDesc::Find(type);
  if (desc == nullptr) {
    ReportJasError("JAS obs_make: Unknown Obstacle Type: " + type);
    return -1;
  }
  if (!WorldRoomForMake(*world, EWorldMade::kObstacle, "obs_make")) return -1;
  const float x = Arg(call, 2), y = Arg(call, 3), z = Arg(call, 4);
  CObstacle* o = world->MakeObstacle(x, y, desc->index);
  if (o == nullptr) return Answer(call, 0.0);
  o->madeTicket = world->TakeTicket(EWorldMade::kObstacle);
  o->SetName(call.args[1].GetString());
  CCollidable* shape = o->GetShape();
  o->SetMoved(true);
  if (shape != nullptr) shape->SetBaseHeight(z);
  const CTerrainMaps* terrain = o->GetTerrain();
  // Without terrain the ground counts as 0. With ground at 3, a z of 10 starts the obstacle at 10
  // with vertical motion on, while a z of 1 is raised to 3.
  const float ground = terrain != nullptr ? terrain->GetGroundHeight(x, y) : 0.0f;
  if (ground < z) {
    o->SetVerticalMotion(true);
  } else {
    o->SetMoved(true);
    if (shape != nullptr) shape->SetBaseHeight(ground);
  }
  o->Rotate(Arg(call, 5) * kPi / 180.0f - o->GetHeading());
  const std::size_t count = call.args.size();
  // The fraction is capped at full life: with a maximum of 80, 0.5 gives 40 and 2 gives 80.
  if (count >= 7) o->life = std::fmin(Arg(call, 6) * o->GetMaxLife(), o->GetMaxLife());
  // A lifetime of 0 or less leaves the obstacle without one, so a script can pass 0 here to reach
  // the later arguments.
  if (count >= 8 && Arg(call, 7) > 0.0f) {
    o->lifetime = Arg(call, 7);
    o->hasLifetime = 1;
  }
  CRigidBody* body = shape != nullptr ? shape->GetRigidBody() : nullptr;
  // The three velocity parts apply only together: with 9 or 10 arguments, or a shape without a
  // rigid body, the velocity stays as it was made.
  if (count >= 11 && body != nullptr) {
    body->Velocity() = CPlaneVector(Arg(call, 8), Arg(call, 9));
    body->SetVerticalSpeed(Arg(call, 10));
  }
  if (count == 12) o->SetSpin(Arg(call, 11) * kPi / 180.0f);
  return Answer(call, 1.0);
}

int ObsKill(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString};
  if (CheckJasArgs(call, "obs_kill", 1, 1, masks) != 1) return -1;
  CActionWorld* world = CurrentWorldFor("obs_kill");
  if (world == nullptr) return -1;
  std::vector<CObstacle*>& list = Named(world, call);
  // This only marks them: the obstacles go at the collision world's next update, and unlike Break
  // it throws no debris.
  for (CObstacle* o : list) o->MarkForRemoval();
  return Answer(call, static_cast<double>(list.size()));
}

// ORDER BUILTINS: the obstacles' built-ins, in this order.
const CActionBuiltInRegistrar registrar{{ObsTotal, "obs_total"},       {ObsGetX, "obs_get_x"},
                                        {ObsGetY, "obs_get_y"},         {ObsMove, "obs_move"},
                                        {ObsMoveTo, "obs_move_to"},     {ObsRotate, "obs_rotate"},
                                        {ObsRotateTo, "obs_rotate_to"}, {ObsMake, "obs_make"},
                                        {ObsKill, "obs_kill"}};

}  // namespace
