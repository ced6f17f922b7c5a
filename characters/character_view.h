#pragma once
// A character's view on one connection of a session. On the host it sends the character's position,
// velocity and light when they change; on a peer a Create makes a character in the local world, and
// updates steer that character toward the host's state (the character update does the steering).
//
// Update data, little-endian: a flags byte; with bit 0 the position block (x, y, velocity x, velocity y,
// each an int16 of hundredths, truncated, only the low 16 bits of larger values); with bit 2 a light byte
// (light * 255 / light maximum, truncated, within 0..255). Bit 1 is never set. Create data: the int32
// player id, then the update data of that moment. Delete data: none.
#include <cstdint>
#include <memory>
#include <span>

#include "collision/replication/view_base.h"
#include "platform/ref_registry.h"

class CActionWorld;
class CCharacter;

class CCharacterView : public CViewBase, public CRefRegistrant<CCharacter> {
 public:
  // A view without a character, as the maker gives it to a peer.
  CCharacterView();
  // A host's view of the character.
  explicit CCharacterView(CCharacter* character);
  ~CCharacterView() override = default;

  // Host: what changed since the last send, or null. Peer: the 9-byte flag-0 update of the local
  // player's own character, else null.
  std::unique_ptr<CViewMessage> PackUpdate() override;
  std::unique_ptr<CViewMessage> PackCreate() override;
  // Peer only. A message shorter than its flags say is dropped whole.
  void UnpackUpdate(std::span<const std::uint8_t> bytes) override;
  // Makes the character in the world registered with the session and applies the update part; the local
  // player's own character becomes the one the camera follows. Nothing without such a world or with a
  // short message.
  void UnpackCreate(std::span<const std::uint8_t> bytes) override;
  void UnpackDelete(std::span<const std::uint8_t> bytes) override;
  bool WantsUpdates() override { return true; }
  float UpdateInterval() override { return 0.05f; }

  // Null when none was bound, or when it has gone.
  CCharacter* GetCharacter() const { return GetOwner(); }
  std::int32_t playerId = 0;
  // Host: last sent; peer: last received (the light as a fraction of the maximum).
  float lastX = 0, lastY = 0;
  float lastLight = 0;

  static int MakerIndex();

 private:
  // The world the session registered, or null.
  CActionWorld* SessionWorld() const;
  bool OnHost() const;
};

// Whether the update data is whole: a flags byte followed by every block its flags announce.
bool IsWholeCharacterUpdate(std::span<const std::uint8_t> bytes);
