#pragma once
// The world's view on one connection of a session. The only state a world replicates is its level name:
// the host's view sends it whenever it differs from the last one sent, and the peer's view loads the level
// of that name into its own world from its own level folder.
//
// Message data: the level name's bytes and one NUL.
#include <memory>
#include <span>
#include <string>

#include "collision/replication/view_base.h"
#include "platform/ref_registry.h"

class CActionWorld;

class CWorldView : public CViewBase, public CRefRegistrant<CActionWorld> {
 public:
  // A view without a world, as a peer makes it when a Create message names the world view's maker.
  CWorldView();
  // A host's view of that world.
  explicit CWorldView(CActionWorld* world);
  ~CWorldView() override = default;

  // Only on a host's connection, and only when the level name changed since the last send.
  std::unique_ptr<CViewMessage> PackUpdate() override;
  std::unique_ptr<CViewMessage> PackCreate() override { return PackUpdate(); }
  // On a peer: finds the local world through the session's targets, then as an update.
  void UnpackCreate(std::span<const std::uint8_t> bytes) override;
  // Loads the named level from the level folder. A name that does not end within the message, or is no
  // bare file name, is ignored.
  void UnpackUpdate(std::span<const std::uint8_t> bytes) override;
  bool WantsUpdates() override { return true; }
  float UpdateInterval() override { return 0.05f; }

  // The world, or null (none found, or it has gone).
  CActionWorld* GetWorld() const { return GetOwner(); }
  const std::string& GetLastName() const { return lastName_; }

  // The position of the world view's maker in the program-wide maker list.
  static int MakerIndex();

 private:
  std::string lastName_;
};
