#include "terrain/terrain_drawables.h"

#include "terrain/terrain_maps.h"

CTerrainSurface::CTerrainSurface(CTerrainMaps* terrain) : terrain_(terrain) { castsShadows = false; }

const float* CTerrainSurface::CalcMatrix(float scratch[16]) { return SetIdentityMatrix(scratch); }

void CTerrainSurface::GetLocalBounds(CVector3D& min, CVector3D& max) {
  min.Set(0, 0, 0);
  max.Set(static_cast<float>(terrain_->GetCols()) * terrain_->GetCellWidth(),
          static_cast<float>(terrain_->GetRows()) * terrain_->GetCellHeight(), CTerrainMaps::kMaxWorldHeight);
}

void CTerrainGround::Draw(CDrawParams& params) {
  renderCountdown = 2;
  terrain_->DrawGround(params);
}

void CTerrainGround::DrawStrokes(CVector3D eye) { terrain_->DrawGroundStrokes(eye); }

CTerrainWater::CTerrainWater(CTerrainMaps* terrain) : CTerrainSurface(terrain) { lit = false; }

void CTerrainWater::Draw(CDrawParams& params) {
  renderCountdown = 2;
  terrain_->DrawWater(params);
}

void CTerrainHeat::Draw() { terrain_->DrawHeat(); }
