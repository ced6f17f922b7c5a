#pragma once
// A game session: the network session of one game mode together with the world of the current level. The
// start-level mode and the level editor each hold one for as long as they live and run its update once a
// frame. No session is opened in play, so the pump finds nothing to do; a host's player notices make and
// delete characters in the world.
#include <cstdint>
#include <vector>

#include "collision/replication/dplay_universe.h"
#include "world/action_world.h"

class CAudioSystem;

class CActionUniverse : public CDPlayUniverse {
 public:
  // The tag this game's sessions answer to.
  static const GUID kApplicationGuid;

  // Builds the session and the world, and enters the world among the session's targets.
  explicit CActionUniverse(CAudioSystem* audio);
  // Closes the session (a host then loses player 0 and its character), then the world goes.
  ~CActionUniverse() override;

  // The session pump, then the world's update.
  void Update(float dt);

  // A character for the new player; the local player's (id 0) is the one the camera follows.
  void OnPlayerCreated(std::uint32_t playerId) override;
  // That player's first character goes.
  void OnPlayerDestroyed(std::uint32_t playerId) override;
  void OnSessionLost(const std::vector<std::uint8_t>& reason) override {}

  CActionWorld& GetWorld() { return world_; }
  CAudioSystem* GetAudio() const { return audio_; }

 private:
  // The world as the session's target table holds it, or null.
  CActionWorld* FindWorld() const;

  CAudioSystem* audio_;
  CActionWorld world_;
};
