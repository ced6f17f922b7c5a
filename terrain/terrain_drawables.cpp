#include "terrain/terrain_drawables.h"

#include "terrain/terrain_maps.h"

#include <algorithm>
#include <cmath>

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

void CTerrainGround::GetLocalBounds(CVector3D& min, CVector3D& max) {
  CTerrainSurface::GetLocalBounds(min, max);
  terrain_->GetTiledExtent(max.x, max.y);
}

void CTerrainGround::DrawStrokes(CVector3D eye) { terrain_->DrawGroundStrokes(eye); }

bool CTerrainGround::GetSurfaceBoxOver(const CVector3D& min, const CVector3D& max, CVector3D* surfaceMin,
                                       CVector3D* surfaceMax) {
  const int cols = terrain_->GetCols(), rows = terrain_->GetRows();
  const float cw = terrain_->GetCellWidth(), ch = terrain_->GetCellHeight();
  if (cols <= 0 || rows <= 0 || !(cw > 0) || !(ch > 0)) return false;
  if (!(min.x <= max.x && min.y <= max.y) || !std::isfinite(min.x + min.y + max.x + max.y)) return false;
  // The tiles' triangles over the rectangle have their corners up to one mesh step outside it, each at a
  // height blended from the four grid vertices around it.
  const float step = std::max(terrain_->GroundMeshStep(), 0.0f);
  // The grid vertices of the cells under the widened rectangle. Past the last vertex the ground falls to
  // height 0 (the vertices outside the grid read 0) and stays there under the tiles that overhang the grid.
  auto vertex = [](float v, int count) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(count))); };
  const int c0 = vertex(std::floor((min.x - step) / cw), cols), c1 = vertex(std::ceil((max.x + step) / cw), cols);
  const int r0 = vertex(std::floor((min.y - step) / ch), rows), r1 = vertex(std::ceil((max.y + step) / ch), rows);
  float lo = terrain_->GetGroundAt(c0, r0), hi = lo;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const float h = terrain_->GetGroundAt(c, r);
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
  constexpr float kWorldPerStored = CTerrainMaps::kMaxWorldHeight / CTerrainMaps::kMaxStoredHeight;
  constexpr float kMargin = 0.05f;
  surfaceMin->Set(min.x, min.y, lo * kWorldPerStored - kMargin);
  surfaceMax->Set(max.x, max.y, hi * kWorldPerStored + kMargin);
  return true;
}

CTerrainWater::CTerrainWater(CTerrainMaps* terrain) : CTerrainSurface(terrain) { lit = false; }

void CTerrainWater::Draw(CDrawParams& params) {
  renderCountdown = 2;
  terrain_->DrawWater(params);
}

void CTerrainHeat::Draw() { terrain_->DrawHeat(); }
