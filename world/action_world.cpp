/*
 * Sets up, empties and refills one world that outlives its levels. The constructor gives the scene
 * its terrain and drawables, and NewLevel later replaces the contents in place. The destructor
 * deletes the objects first, while the lists and services they belong to still stand, and leaves
 * the session before any member goes.
 */
#include "world/action_world.h"

#include "characters/character.h"
#include "objects/obstacle.h"
#include "terrain/land_type.h"
#include "world/current_world.h"
#include "world/time_of_day.h"

CCurrentWorld CActionWorld::Current;

// Assigning null clears both part pointers too, so neither is left pointing into a world that has
// gone.
CCurrentWorld& CCurrentWorld::operator=(CActionWorld* world) {
  world_ = world;
  CCurrentWorldParts& parts = CurrentWorldParts();
  parts.screenEffects = world != nullptr ? &world->GetScreenEffects() : nullptr;
  parts.camera = world != nullptr ? &world->GetCamera() : nullptr;
  return *this;
}

// The local static is built on the first call, so every world and lookup shares one index,
// whatever order the program's statics start in.
int CActionWorld::GetTargetClassIndex() {
  static const CViewTargetIndex index;
  return index.index;
}

CActionWorld::CActionWorld(CAudioSystem* audio) : audio_(audio) {
  SetTargetIndex(GetTargetClassIndex());
  // terrainShown_ starts false, so this call gets past the no-change test and really adds the
  // terrain to the scene.
  ShowTerrain(true);
  camera_.mode = CCameraController::kFixedBase;
  camera_.basePoint = CVector3D(0.0f, 0.0f, 20.0f);
  camera_.audio = audio_;
  // The scene draws these after all its passes, in this order: screen effects come last.
  for (CSceneDrawable* drawable : std::initializer_list<CSceneDrawable*>{
           &paintingList_, &outline_, &indicators_, &floatingTexts_, &screenEffects_})
    scene_.AddDrawable(drawable);
  collision_.SetResolveMode(2);
}

CActionWorld::~CActionWorld() {
  if (IsEventOpen()) EndEvent();
  DeleteAllObjects();
  while (!classLists_.empty()) classLists_.erase(classLists_.begin());
  // Leave the session while whole: the handler asks the world's views for their last messages.
  if (CViewHandler* handler = CReplicatedObject::GetHandler()) handler->RemoveReplicatedObject(this);
  if (CViewHandler* handler = CViewTarget::GetHandler()) handler->RemoveTarget(this);
  if (Current == this) Current = nullptr;
}

// Each loop ends only because a deleted object leaves its list, so that slot 0 holds another one
// next time.
void CActionWorld::DeleteAllObjects() {
  while (GetObstacleCount() > 0) delete GetObstacle(0);
  while (GetCharacterCount() > 0) delete GetCharacter(0);
  while (GetLevelObjectCount() > 0) delete GetLevelObject(0);
}

// Reads the terrain's size, so the terrain must be made first. For 100 by 100 units and a divisor
// of 640 the bounds run from -10 to 110 on both axes and the last argument is 18.75.
void CActionWorld::RebuildQuadtree(float areaDivisor) {
  const float w = static_cast<float>(terrain_.GetCols()) * terrain_.GetCellWidth();
  const float h = static_cast<float>(terrain_.GetRows()) * terrain_.GetCellHeight();
  collision_.BuildQuadtree(-0.1f * w, -0.1f * h, 1.1f * w, 1.1f * h, 1.2f * w * h / areaDivisor);
}

void CActionWorld::NewLevel(const std::string& name, std::int32_t columns, std::int32_t rows) {
  InitResourceKinds(requiredResources_);
  levelScriptName.clear();
  minPlayers = 2;
  maxPlayers = 16;
  DeleteAllObjects();
  spawns_.clear();
  const CColorRGBA grey{0.6f, 0.6f, 0.6f, 1.0f};
  scene_.GetLightManager().SetAmbientEnabled(true);
  scene_.GetLightManager().SetAmbient(grey, 0.5f);
  ambientColour = grey;
  sunWeight = 1.0f;
  levelName = name;
  levelWhole_ = true;
  terrain_.Create(columns, rows, 1.0f, 1.0f, CLandType::AtIndex(0), 10000.0f, 290.0f);
  lightSpirits_.Clear();
  RebuildQuadtree(640.0f);
  particles_.KillAllParticles();
  if (IsEventOpen()) EndEvent();
}

bool CActionWorld::DeleteCharacterOfPlayer(std::uint32_t playerId) {
  for (int i = 0; i < GetCharacterCount(); ++i) {
    CCharacter* character = GetCharacter(i);
    if (character->playerId != playerId) continue;
    // The deletion changes the list being walked, so the loop is left at once.
    DeleteObject(character);
    return true;
  }
  return false;
}

void CActionWorld::ShowTerrain(bool show) {
  if (show == terrainShown_) return;
  terrainShown_ = show;
  if (show)
    terrain_.AddToScene(&scene_);
  else
    terrain_.RemoveFromScene(&scene_);
}

void CActionWorld::ShowObstacles(bool show) {
  if (show == obstaclesShown_) return;
  obstaclesShown_ = show;
  // Adding takes an obstacle out of any other scene first.
  for (int i = 0; i < GetObstacleCount(); ++i) {
    if (show)
      scene_.AddRenderable(GetObstacle(i));
    else
      scene_.Unregister(GetObstacle(i));
  }
}

// Blends from the stored level colour, not from the light now in the scene, so repeated calls do
// not build up.
void CActionWorld::ApplyTimeOfDay(float minutes) {
  scene_.GetLightManager().SetAmbient(BlendWithDay(ambientColour, sunWeight, DayColour(minutes)), 0.0f);
}

CViewBase* CActionWorld::CreateView() { return new CWorldView(this); }

// A failed lookup is not remembered, so a class registered later is found by a later request. The
// map owns each list through a pointer, so a returned list stays where it is when others are
// added.
CClassObjectList* CActionWorld::GetClassObjectList(const GUID& guid) {
  auto found = classLists_.find(guid);
  if (found != classLists_.end()) return found->second.get();
  CClassCreator* creator = CClassFactory::Find(guid);
  if (creator == nullptr) return nullptr;
  std::unique_ptr<CClassObjectList> list(creator->CreateObjectList());
  if (list == nullptr) return nullptr;
  return classLists_.emplace(guid, std::move(list)).first->second.get();
}

// Both base classes have a GetHandler; the qualified name picks the session target's.
CViewHandler* CActionWorld::HostHandler() const { return CViewTarget::IsHost() ? CViewTarget::GetHandler() : nullptr; }
