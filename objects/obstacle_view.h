#pragma once
// An obstacle's view on one connection of a session. The host sends where the obstacle is when it has
// moved; a peer makes the obstacle of the same type in its world and follows the positions that arrive.
//
// Data, little-endian int16 fields of hundredths (truncated; beyond the field the low 16 bits):
//   Create  x, y, type index                       (6 bytes)
//   Update  x, y, velocity x, velocity y            (8 bytes; the velocity is not used on arrival)
//   Delete  nothing
// A payload shorter than its message is ignored whole.
#include <cstdint>
#include <memory>
#include <span>

#include "collision/replication/view_base.h"
#include "platform/ref_registry.h"

class CActionWorld;
class CObstacle;

class CObstacleView : public CViewBase, public CRefRegistrant<CObstacle> {
 public:
  // Unbound, as the maker gives it to a peer.
  CObstacleView();
  // A host's view of the obstacle.
  explicit CObstacleView(CObstacle* obstacle);
  ~CObstacleView() override = default;

  std::unique_ptr<CViewMessage> PackUpdate() override;
  std::unique_ptr<CViewMessage> PackCreate() override;
  std::unique_ptr<CViewMessage> PackDelete() override { return nullptr; }
  void UnpackUpdate(std::span<const std::uint8_t> bytes) override;
  void UnpackCreate(std::span<const std::uint8_t> bytes) override;
  void UnpackDelete(std::span<const std::uint8_t> bytes) override;
  bool WantsUpdates() override { return true; }
  float UpdateInterval() override { return 0.1f; }

  // Null until bound, and once the obstacle has gone.
  CObstacle* GetObstacle() const { return GetOwner(); }
  static int MakerIndex();

  float lastX = 0.0f, lastY = 0.0f;

 private:
  bool OnHost() const;
  CActionWorld* SessionWorld() const;
};
