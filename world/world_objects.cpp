// Putting objects into the world, finding them and taking them out, and the spawn points. Every object
// is entered in the services that concern it in one fixed order, so that its own destructor can leave them.
#include "characters/character.h"
#include "collision/polygon_shape.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "render/random.h"
#include "world/action_world.h"

#include <type_traits>

namespace {

// The distance stays squared, so callers compare it with a squared reach and no root is taken.
float SquaredDistance(const CSpawnPoint& p, float x, float y) {
  const float dx = p.x - x;
  const float dy = p.y - y;
  return dx * dx + dy * dy;
}

// Every object of the list, in list order, whose world object overlaps the rectangle.
template <class T, class Registry>
void FindInRect(std::vector<T*>& out, const Registry& list, float x1, float y1, float x2, float y2) {
  // Whatever the caller's vector held is dropped, so an empty result means that nothing
  // overlapped.
  out.clear();
  CPolygonShape probe;
  // Corners (2, 4) and (6, 10) give the centre (4, 7), and the outline then runs (2, 10), (6, 10),
  // (6, 4), (2, 4).
  const float centre[2] = {(x1 + x2) / 2, (y1 + y2) / 2};
  // No height: the vertical test of the overlap check never rejects.
  probe.SetOutline(centre, std::vector<float>{x1, y2, x2, y2, x2, y1, x1, y1});
  for (int i = 0; i < list.GetSize(); ++i) {
    T* object = list.GetMember(i);
    if (object->Overlaps(&probe)) out.push_back(object);
  }
}

// Objects of a class that has a replicated part are entered in the session's handler on a host.
template <class T>
void Replicate(CViewHandler* handler, T* object) {
  // Decided at compile time: for a class without CReplicatedObject as a base the call is not
  // compiled at all, so any class may be passed.
  if constexpr (std::is_base_of_v<CReplicatedObject, T>) {
    if (handler != nullptr) handler->AddReplicatedObject(object);
  }
}

}  // namespace

CObstacle* CActionWorld::GetObstacle(int i) const { return obstacles_.GetMember(i); }

CCharacter* CActionWorld::GetCharacter(int i) const { return characters_.GetMember(i); }

// Takes a finished obstacle. It is in the terrain's list before it is stood on the ground, and
// stands there before the collision world, the scene and the session's handler get it.
void CActionWorld::EnterObstacle(CObstacle* obstacle) {
  obstacles_.Add(obstacle);
  terrain_.Add(obstacle);
  // Drawn in the frame it is made, before any update could place it.
  obstacle->StandOnGround();
  if (CCollidable* shape = obstacle->GetShape()) collision_.AddObject(shape);
  // While obstacles are hidden a new one stays out of the scene, yet it is entered everywhere else
  // and its shape still collides.
  if (obstaclesShown_) scene_.AddRenderable(obstacle);
  lightSpirits_.Enter(obstacle->GetLightSpirits());
  modelBodies_.Enter(obstacle);
  Replicate(HostHandler(), obstacle);
}

CObstacle* CActionWorld::MakeObstacle(float x, float y, std::int32_t descIndex) {
  CObstacleDesc* desc = CObstacleDesc::AtIndex(descIndex);
  CObstacle* obstacle = desc != nullptr ? desc->MakeObstacle(x, y) : nullptr;
  // Null covers both an index without a description and a description that made nothing; neither
  // reaches a service.
  if (obstacle != nullptr) EnterObstacle(obstacle);
  return obstacle;
}

CObstacle* CActionWorld::ReadObstacle(std::istream& in) {
  auto* obstacle = new CObstacle;
  // Loading comes before entering, so an obstacle that fails to load can be deleted without having
  // been in any of the world's lists.
  if (!obstacle->Load(in)) {
    delete obstacle;
    return nullptr;
  }
  EnterObstacle(obstacle);
  return obstacle;
}

CCharacter* CActionWorld::MakeCharacter(std::uint32_t playerId) {
  auto* character = new CCharacter(playerId);
  characters_.Add(character);
  terrain_.Add(character);
  if (CCollidable* shape = character->GetShape()) collision_.AddObject(shape);
  scene_.AddRenderable(character);
  lightSpirits_.Enter(character->GetLightSpirits());
  modelBodies_.Enter(character);

  // The body it has before its .npc file is read: whoever reads one and stands it at a spawn point again
  // (a new game's player) places it by the body the file gave.
  CSpawnPoint place;
  // The draw is taken only when there is a spawn point, which also keeps the remainder from
  // dividing by zero; with 4 points a draw of 10 picks index 2. Without any, the place stays as
  // CSpawnPoint's default.
  if (!spawns_.empty())
    place = SpawnPlace(spawns_[static_cast<std::size_t>(GameRandom::Draw()) % spawns_.size()],
                       0.5f * character->GetShapeSize());
  character->SetMoved(true);
  // Circle and polygon may each be missing, so the place goes to whichever the character has.
  if (CAttachedCircle* circle = character->GetCircle()) circle->SetCentre(place.x, place.y);
  if (CAttachedPolygon* polygon = character->GetPolygon()) polygon->MoveTo(place.x, place.y);
  character->SetBaseHeight(terrain_.GetGroundHeight(place.x, place.y));

  // Comes last, so the character already has its place and base height when the handler gets it.
  Replicate(HostHandler(), character);
  return character;
}

CLevelObject* CActionWorld::CreateObject(const GUID& guid) {
  CClassCreator* creator = CClassFactory::Find(guid);
  if (creator == nullptr) return nullptr;
  CLevelObject* object = creator->CreateObject();
  if (object == nullptr) return nullptr;
  // Joining the class list can fail, so it is tried before any other entry and a refused object is
  // simply deleted.
  if (!object->JoinClassList(this)) {
    delete object;
    return nullptr;
  }
  // The object may already belong to a world, even this one. Taking it out first keeps it from
  // standing in two lists or twice in one; the terrain below is treated alike.
  if (CActionWorld* other = object->GetWorld()) other->levelObjects_.Remove(object);
  levelObjects_.Add(object);
  if (CTerrainMaps* other = object->GetTerrain()) other->Remove(object);
  terrain_.Add(object);
  object->AttachToCollisionWorld(&collision_);
  object->AttachToScene(&scene_);
  object->AttachToLightSpirits(&lightSpirits_);
  object->AttachToModelBodies(&modelBodies_);
  if (CViewHandler* handler = HostHandler()) object->AttachToViewHandler(handler);
  return object;
}

bool CActionWorld::DeleteObject(CObstacle* obstacle) {
  delete obstacle;
  return true;
}

// Only the character list lets go here: the object lives on and its other entries are untouched.
void CActionWorld::ForgetCharacter(CCharacter* character) { characters_.Remove(character); }

bool CActionWorld::DeleteObject(CCharacter* character) {
  delete character;
  return true;
}

bool CActionWorld::DeleteLevelObject(CLevelObject* object) {
  delete object;
  return true;
}

// Names may repeat: the first match in list order wins, and one marked for removal is passed over.
CCharacter* CActionWorld::FindCharacter(const std::string& name) const {
  for (int i = 0; i < GetCharacterCount(); ++i) {
    CCharacter* character = GetCharacter(i);
    if (character->name == name && !character->IsMarkedForRemoval()) return character;
  }
  return nullptr;
}

void CActionWorld::FindCharacters(std::vector<CCharacter*>& out, const std::string& name) const {
  out.clear();
  for (int i = 0; i < GetCharacterCount(); ++i) {
    CCharacter* character = GetCharacter(i);
    if (character->name == name && !character->IsMarkedForRemoval()) out.push_back(character);
  }
}

void CActionWorld::FindObstacles(std::vector<CObstacle*>& out, const std::string& name) const {
  out.clear();
  for (int i = 0; i < GetObstacleCount(); ++i)
    if (GetObstacle(i)->name == name) out.push_back(GetObstacle(i));
}

void CActionWorld::FindObstaclesInRect(std::vector<CObstacle*>& out, float x1, float y1, float x2, float y2) const {
  FindInRect(out, obstacles_, x1, y1, x2, y2);
}

void CActionWorld::FindCharactersInRect(std::vector<CCharacter*>& out, float x1, float y1, float x2, float y2) const {
  FindInRect(out, characters_, x1, y1, x2, y2);
}

void CActionWorld::SetCharactersActive(bool active) {
  for (int i = 0; i < GetCharacterCount(); ++i) GetCharacter(i)->controlsActive = active ? 1 : 0;
}

CParticleRef CActionWorld::MakeParticles(const std::string& name) {
  // With particles switched off the caller gets an empty reference, so it must not count on a
  // particle behind it.
  if (!particlesOn_) return {};
  CParticleRef particle = particles_.Spawn(name);
  if (CParticle* made = particle.GetParticle()) scene_.AddBillboard(made);
  return particle;
}

bool CActionWorld::AddSpawn(float x, float y) {
  // A point closer than 1 to an existing one, the radius of the largest marker disc, is refused.
  // Beside (0, 0), (0.5, 0) fails and (1, 0) is accepted.
  for (const CSpawnPoint& p : spawns_)
    if (SquaredDistance(p, x, y) < 1.0f) return false;
  spawns_.push_back({x, y});
  return true;
}

bool CActionWorld::RemoveSpawn(float x, float y) {
  for (std::size_t i = spawns_.size(); i-- > 0;) {
    if (SquaredDistance(spawns_[i], x, y) >= 1.0f) continue;
    // The last point fills the gap, so the order changes: removing A from A, B, C leaves C, B.
    // Only one point goes per call, the latest in the list that is near enough.
    spawns_[i] = spawns_.back();
    spawns_.pop_back();
    return true;
  }
  return false;
}

CSpawnPoint CActionWorld::SpawnPlace(const CSpawnPoint& spawn, float radius) const {
  // Works on a copy, so the stored spawn point keeps its own coordinates.
  CSpawnPoint place = spawn;
  terrain_.MoveOntoGround(place.x, place.y, radius);
  return place;
}

// The spawn list is not consulted: the answer is whether a body of this radius could stand at the
// point without being moved.
bool CActionWorld::IsSpawnPlace(float x, float y, float radius) const {
  const CSpawnPoint spawn{x, y};
  return SpawnPlace(spawn, radius) == spawn;
}

bool CActionWorld::IsNearSpawn(float x, float y, float r) const {
  // Adds the marker's radius of 1 to the caller's. With r = 2 the reach is 3: a spawn 2.5 away
  // counts (6.25 < 9), one exactly 3 away does not.
  const float reach = r + 1.0f;
  for (std::size_t i = spawns_.size(); i-- > 0;)
    if (SquaredDistance(spawns_[i], x, y) < reach * reach) return true;
  return false;
}
