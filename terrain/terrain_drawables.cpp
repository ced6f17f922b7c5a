#include "terrain/terrain_drawables.h"

#include <algorithm>

#include "terrain/terrain_maps.h"

namespace {

const float* Identity(float scratch[16]) {
  std::fill(scratch, scratch + 16, 0.0f);
  scratch[0] = scratch[5] = scratch[10] = scratch[15] = 1.0f;
  return scratch;
}

void GridBox(const CTerrainMaps& terrain, CVector3D& min, CVector3D& max) {
  min.Set(0, 0, 0);
  max.Set(static_cast<float>(terrain.GetCols()) * terrain.GetCellWidth(),
          static_cast<float>(terrain.GetRows()) * terrain.GetCellHeight(), CTerrainMaps::kMaxWorldHeight);
}

}  // namespace

CTerrainGround::CTerrainGround(CTerrainMaps* terrain) : terrain_(terrain) { castsShadows = false; }

void CTerrainGround::Draw(CDrawParams& params) {
  renderCountdown = 2;
  terrain_->DrawGround(params);
}

void CTerrainGround::DrawStrokes(CVector3D eye) { terrain_->DrawGroundStrokes(eye); }

const float* CTerrainGround::CalcMatrix(float scratch[16]) { return Identity(scratch); }

void CTerrainGround::GetLocalBounds(CVector3D& min, CVector3D& max) { GridBox(*terrain_, min, max); }

CTerrainWater::CTerrainWater(CTerrainMaps* terrain) : terrain_(terrain) {
  castsShadows = false;
  lit = false;
}

void CTerrainWater::Draw(CDrawParams& params) {
  renderCountdown = 2;
  terrain_->DrawWater(params);
}

const float* CTerrainWater::CalcMatrix(float scratch[16]) { return Identity(scratch); }

void CTerrainWater::GetLocalBounds(CVector3D& min, CVector3D& max) { GridBox(*terrain_, min, max); }

void CTerrainHeat::Draw() { terrain_->DrawHeat(); }
