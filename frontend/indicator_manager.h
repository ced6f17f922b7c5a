#pragma once
// Screen indicators (markers at the screen's edge pointing at what a script wants the player to find). The
// world owns one manager, a scene drawable, updates it every frame, clears it when a new game starts and
// saves its block in the save game right after the player. The indicators come with the play screens.
//
// Block (little-endian): int32 count, then each indicator's record.
#include <iosfwd>

#include "render/renderable.h"

class CIndicatorManager : public CSceneDrawable {
 public:
  CIndicatorManager() = default;
  // Every indicator goes with the manager.
  ~CIndicatorManager() override = default;

  // Deletes every indicator.
  void Clear() {}
  // Writes the block; false when the stream failed.
  bool Save(std::ostream& out) const;
  // Clears, then reads a block. No indicator record can be read yet, so only the empty block loads; a
  // negative count, a count beyond the bytes left, a record or a block cut short fail.
  bool Load(std::istream& in);

  void Draw() override {}
  void Update(float dt) {}
  int IndicatorCount() const { return 0; }
};
