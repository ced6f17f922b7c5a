/*
 * Writes the indicator count as the whole block and accepts only a zero count back.
 */
#include "frontend/indicator_manager.h"

#include <istream>
#include <ostream>

#include "platform/binary_stream.h"

bool CIndicatorManager::Save(std::ostream& out) const {
  WriteLeU32(out, static_cast<std::uint32_t>(IndicatorCount()));
  return static_cast<bool>(out);
}

bool CIndicatorManager::Load(std::istream& in) {
  Clear();
  std::uint32_t count = 0;
  // A failed read ends the test, so the initial 0 cannot pass for an empty block.
  return ReadLeU32(in, count) && count == 0;
}
