#pragma once
// The "wait for faction" control: a trigger under another behaviour. Its character stands idle until a
// living member of a faction comes within range, or until the character is hurt, and then it pushes the
// configured control over itself; when that one pops itself, the trigger waits for the next occasion.
// It looks every 0.2 to 0.5 s and never pops itself.
#include <cstdint>
#include <string>

#include "controls/char_control.h"

class CWaitForFactionControl : public CCharControl {
 public:
  // Remembers the owner's remaining health now: any later difference is a hurt.
  explicit CWaitForFactionControl(CCharacter* controlOwner);

  // Reads faction, range, control, init, file and push_on_hurt; the faction becomes its mask and the range
  // is kept squared.
  bool Init(const std::string& scriptText, const std::string& sourceName) override;
  void Update(float dt) override;

  float range = 1.0f;
  std::string control;
  std::string init;
  std::int32_t file = 0;
  std::int32_t pushOnHurt = 1;
  float thinkTimer = -1.0f;
  float rememberedHealth = 0.0f;
  std::int32_t factionMask = 0;

 private:
  void Fire();
};
