/*
 * Joins a network session to the world it plays in. The world is entered in the session's target
 * table, and the player notices find it there by class index, doing nothing when it is absent.
 * Each update runs the session before the world.
 */
#include "world/action_universe.h"

#include "characters/character.h"

const GUID CActionUniverse::kApplicationGuid{0x7D3B62F1, 0x94A8, 0x4C0E, {0xB5, 0xD2, 0x1E, 0x6F, 0x08, 0xA3, 0xC9, 0x47}};

CActionUniverse::CActionUniverse(CAudioSystem* audio)
    : CDPlayUniverse(kApplicationGuid), audio_(audio), world_(audio) {
  AddTarget(&world_);
}

// Close must run here, while world_ and this class's overrides still exist; by the time the base
// destructor runs, both are gone.
CActionUniverse::~CActionUniverse() { Close(); }

void CActionUniverse::Update(float dt) {
  CDPlayUniverse::Update(dt);
  world_.Update(dt);
}

CActionWorld* CActionUniverse::FindWorld() const {
  return dynamic_cast<CActionWorld*>(GetTarget(CActionWorld::GetTargetClassIndex()));
}

void CActionUniverse::OnPlayerCreated(std::uint32_t playerId) {
  CActionWorld* world = FindWorld();
  if (world == nullptr) return;
  CCharacter* character = world->MakeCharacter(playerId);
  if (playerId != 0) return;
  // The local player: the camera follows it alone.
  CCameraController& camera = world->GetCamera();
  camera.mode = CCameraController::kFollow;
  camera.DetachAll();
  camera.Add(character);
}

void CActionUniverse::OnPlayerDestroyed(std::uint32_t playerId) {
  if (CActionWorld* world = FindWorld()) world->DeleteCharacterOfPlayer(playerId);
}
