#include "characters/character.h"

CCharacter::CCharacter(std::uint32_t id) : playerId(id) { AttachCircle(0.0f, 0.0f, kRadius); }

CCharacter::~CCharacter() = default;

bool CCharacter::Save(std::ostream& out) { return false; }

bool CCharacter::Load(std::istream& in) { return false; }

bool CCharacter::IsMarkedForRemoval() const {
  return ShouldRemove() || (GetShape() != nullptr && GetShape()->ShouldRemove());
}

const float* CCharacter::CalcMatrix(float scratch[16]) {
  SetIdentityMatrix(scratch);
  scratch[12] = GetX();
  scratch[13] = GetY();
  scratch[14] = GetZ();
  return scratch;
}

void CCharacter::GetLocalBounds(CVector3D& min, CVector3D& max) {
  min = CVector3D(-kRadius, -kRadius, 0.0f);
  max = CVector3D(kRadius, kRadius, 2.0f * kRadius);
}
