#include "characters/character_model.h"

#include <ostream>

#include "platform/binary_stream.h"

bool CCharacterModel::SavePaint(std::ostream& out) const {
  WriteLeFloat(out, grasperModel.paintAmount);
  return static_cast<bool>(out);
}

bool CCharacterModel::LoadPaint(std::istream& in) {
  float amount = 0;
  if (!ReadLeFloat(in, amount)) return false;
  grasperModel.paintAmount = amount;
  return true;
}
