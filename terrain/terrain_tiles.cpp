// Splats per vertex, the tiles they are baked into, and the ground marks baked on top.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "effects/decal.h"
#include "platform/screen_fx.h"
#include "platform/sys/gl_window.h"
#include "platform/texture.h"
#include "render/intersect.h"
#include "render/random.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"

namespace {

// Splats lie this far apart; their base half-size is half of it.
constexpr float kSplatSpacing = 0.9f;
constexpr float kBaseHalfSize = 0.45f;

template <class T>
T PickFrom(const std::vector<T>& list, T fallback) {
  if (list.empty()) return fallback;
  return list[static_cast<unsigned>(GameRandom::Draw()) % static_cast<unsigned>(list.size())];
}

}  // namespace

void CTerrainSplat::Draw() {
  if (specularPass && specularIntensity < kMinSpecular) return;
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glRotatef(rotation, 0.0f, 0.0f, 1.0f);
  if (preview) glScalef(0.4f, 0.4f, 1.0f);
  BindTexture(specularPass ? specularTexture : texture);
  if (specularPass)
    glColor4f(0.0f, 0.0f, 0.0f, specularIntensity);
  else
    glColor4f(colour.r, colour.g, colour.b, colour.a);
  DrawGroundQuad(halfSize, halfSize);
  glPopMatrix();
}

void CTerrainTileList::Build(int& listBase, int& count) {
  count = 1;
  listBase = static_cast<int>(glGenLists(1));
  glNewList(static_cast<GLuint>(listBase), GL_COMPILE);
  // Arrays are read when the list is compiled: a rebuild after a new window may come with them off.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, tile_->texCoords.data());
  glNormalPointer(GL_FLOAT, 0, tile_->normals.data());
  glVertexPointer(3, GL_FLOAT, 0, tile_->vertices.data());
  int n = static_cast<int>(tile_->vertices.size());
  int start = 0;
  if (tile_->stripLength > 0) {
    while (n > 0) {
      glDrawArrays(GL_QUAD_STRIP, start, tile_->stripLength);
      n -= tile_->stripLength;
      start += tile_->stripLength;
    }
  }
  glPopClientAttrib();
  glEndList();
}

CTerrainTile::CTerrainTile(int width, int height) {
  CTextureManager::PushDetail(1);
  texture = CreateAnonymousTexture(width, height);
  CTextureManager::PopDetail();
  CDisplayListRegistry::Instance().Add(&displayList);
}

CTerrainTile::~CTerrainTile() {
  if (texture != nullptr) ReleaseTexture(texture->GetName());
}

void CTerrainTile::Draw() {
  if (bindTexture) BindTexture(texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (!displayList.HasLiveLists()) displayList.Rebuild();
  if (displayList.HasLiveLists()) glCallList(static_cast<GLuint>(displayList.GetListBase()));
}

void CTerrainMaps::SetTextureDetail(int width, int height, int tileSize) {
  while (!tiles_.empty()) tiles_.pop_back();
  detailWidth_ = width;
  detailHeight_ = height;
  tileSize_ = tileSize;
  if (width > 0 && height > 0 && tileSize > 0) {
    tilesAcross_ = static_cast<int>(std::ceil(static_cast<double>(width) / tileSize));
    tilesDown_ = static_cast<int>(std::ceil(static_cast<double>(height) / tileSize));
  } else {
    tilesAcross_ = tilesDown_ = 0;
  }
  for (int n = 0; n < tilesAcross_ * tilesDown_; ++n) tiles_.push_back(std::make_unique<CTerrainTile>(tileSize, tileSize));
  tileWorldSize_ = -1.0f;
  // The ground's box follows the tiles.
  MarkRenderablesChanged();
}

bool CTerrainMaps::SetLandType(int vertex, int landType) {
  if (vertex < 0 || vertex >= vertexCount_) return false;
  const auto type = static_cast<std::uint16_t>(landType);
  if (landTypes_[static_cast<std::size_t>(vertex)] == type) return false;
  // Only listed land types (or none) are kept, so every stored index can be rebuilt.
  if (type != kNoLandType && CLandType::AtIndex(type) == nullptr) return false;
  landTypes_[static_cast<std::size_t>(vertex)] = type;
  RebuildVertexSplats(vertex);
  return true;
}

void CTerrainMaps::RebuildAllSplats() {
  if (!HasGrid()) {
    splatsAcross_ = splatsDown_ = splatsPerVertex_ = 0;
    splats_.clear();
    return;
  }
  // A level file may hold any cell size; past this many splats a side a cell's splats only spread wider,
  // where an unbounded count would not fit in memory (or in an int).
  static constexpr float kMaxSplatsPerSide = 16.0f;
  const auto perSide = [](float cell) {
    const float n = cell / kSplatSpacing;
    return n >= 1.0f ? static_cast<int>(std::min(n, kMaxSplatsPerSide)) : 0;
  };
  splatsAcross_ = perSide(cellWidth_);
  splatsDown_ = perSide(cellHeight_);
  splatsPerVertex_ = splatsAcross_ * splatsDown_;
  splats_.resize(static_cast<std::size_t>(splatsPerVertex_) * static_cast<std::size_t>(vertexCount_));
  for (int i = 0; i < cols_; ++i)
    for (int j = 0; j < rows_; ++j) RebuildVertexSplats(i + j * cols_);
}

void CTerrainMaps::MarkTilesUnder(float x0, float y0, float x1, float y1) {
  if (tiles_.empty() || !(tileWorldSize_ > 0.0f)) {
    // Before the first tile update every tile is out of date anyway.
    return;
  }
  const float s = tileWorldSize_;
  const int c0 = std::max(0, static_cast<int>(x0 / s)), c1 = std::min(tilesAcross_ - 1, static_cast<int>(x1 / s));
  const int r0 = std::max(0, static_cast<int>(y0 / s)), r1 = std::min(tilesDown_ - 1, static_cast<int>(y1 / s));
  for (int c = c0; c <= c1; ++c) {
    for (int r = r0; r <= r1; ++r) {
      CTerrainTile& tile = *tiles_[static_cast<std::size_t>(r * tilesAcross_ + c)];
      tile.upToDate = false;
      tile.displayList.DeleteLists();
    }
  }
}

void CTerrainMaps::RebuildVertexSplats(int v) {
  if (v < 0 || v >= vertexCount_ || splatsPerVertex_ <= 0) return;
  const CLandType* type = CLandType::AtIndex(landTypes_[static_cast<std::size_t>(v)]);
  const float fx = static_cast<float>(splatsAcross_) / (cellWidth_ / kSplatSpacing);
  const float fy = static_cast<float>(splatsDown_) / (cellHeight_ / kSplatSpacing);
  const float scale = kBaseHalfSize / std::min(fx, fy);
  std::size_t slot = static_cast<std::size_t>(v) * static_cast<std::size_t>(splatsPerVertex_);
  const int col = v % cols_, row = v / cols_;
  const float g = groundHeights_[static_cast<std::size_t>(v)] / 20000.0f;
  for (int i = 0; i < splatsAcross_; ++i) {
    for (int j = 0; j < splatsDown_; ++j, ++slot) {
      CTerrainSplat splat;
      if (type != nullptr) {
        const float r = scale * (static_cast<float>(GameRandom::Draw() % 2001) / 2000.0f * (type->max_rad - type->min_rad) +
                                 type->min_rad);
        splat.halfSize = r;
        splat.x = (static_cast<float>(col) + (static_cast<float>(i) + 0.5f) / static_cast<float>(splatsAcross_)) * cellWidth_;
        splat.y = (static_cast<float>(row) + (static_cast<float>(j) + 0.5f) / static_cast<float>(splatsDown_)) * cellHeight_;
        splat.depth = type->height_offset;
        float a = static_cast<float>(GameRandom::Draw() % 1000) * type->jitter / 1000.0f;
        splat.x += (static_cast<float>(GameRandom::Draw() % 1001) * 0.002f - 1.0f) * r * a;
        a = static_cast<float>(GameRandom::Draw() % 1000) * type->jitter / 1000.0f;
        splat.y += (static_cast<float>(GameRandom::Draw() % 1001) * 0.002f - 1.0f) * r * a;
        splat.depth += static_cast<float>(GameRandom::Draw() % 10001) / 10000.0f * 0.1f;
        splat.rotation = type->random_rotation != 0 ? static_cast<float>(GameRandom::Draw() % 360) : 0.0f;
        splat.colour = PickFrom(type->colors, CColorRGBA{1, 1, 1, 1});
        splat.texture = PickFrom<CTexture*>(type->textures, nullptr);
        splat.specularIntensity = PickFrom(type->spec_intensities, 0.0f);
        splat.specularTexture = PickFrom<CTexture*>(type->spec_textures, nullptr);
        const float b = 0.25f * g + 0.875f;
        splat.colour = CColorRGBA{splat.colour.r * b, splat.colour.g * b, splat.colour.b * b, 1.0f};
        splat.depth += 0.9f * g;
        splat.landType = type->index;
      }
      // A vertex without a land type keeps zero splats: nothing to draw, nothing to take from.
      CTerrainSplat& old = splats_[slot];
      if (!tiles_.empty()) {
        float x0 = splat.x - splat.halfSize, y0 = splat.y - splat.halfSize;
        float x1 = splat.x + splat.halfSize, y1 = splat.y + splat.halfSize;
        if (old.halfSize > 0.0f) {
          if (splat.halfSize > 0.0f) {
            x0 = std::min(x0, old.x - old.halfSize);
            y0 = std::min(y0, old.y - old.halfSize);
            x1 = std::max(x1, old.x + old.halfSize);
            y1 = std::max(y1, old.y + old.halfSize);
          } else {
            x0 = old.x - old.halfSize, y0 = old.y - old.halfSize, x1 = old.x + old.halfSize, y1 = old.y + old.halfSize;
          }
        }
        if (old.halfSize > 0.0f || splat.halfSize > 0.0f) MarkTilesUnder(x0, y0, x1, y1);
      }
      old = splat;
    }
  }
}

void CTerrainMaps::BeginTileBake(int i, int j, bool clear) {
  CScreenFX& fx = ScreenFX();
  CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
  fx.SetPreserveScreen(true);
  fx.SetDrawTargetFirst(!clear);
  fx.BeginRenderToTexture(tile.texture);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  if (clear) {
    const float t = static_cast<float>(tileSize_);
    glColor4f(0, 0, 0, 0);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex2f(-1, t + 1);
    glVertex2f(t + 1, t + 1);
    glVertex2f(t + 1, -1);
    glVertex2f(-1, -1);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
  }
  glPushMatrix();
}

void CTerrainMaps::EndTileBake() {
  glPopMatrix();
  ScreenFX().EndRenderToTexture();
}

void CTerrainMaps::ApplyTileTransform(int i, int j) const {
  const float t = static_cast<float>(tileSize_), s = tileWorldSize_;
  glTranslatef(1, 1, 0);
  glScalef((t - 2) / t, (t - 2) / t, 1);
  glScalef(t / s, t / s, 1);
  glTranslatef(-static_cast<float>(i) * s, -static_cast<float>(j) * s, 0);
}

void CTerrainMaps::BakeTileTexture(int i, int j, float x0, float y0, float x1, float y1) {
  const float s = tileWorldSize_;
  splatDrawList_.Clear();
  std::vector<CTerrainSplat*> collected;
  const int k0 = std::max(0, static_cast<int>((x0 - s / 2) / cellWidth_));
  const int k1 = std::min(cols_, static_cast<int>((x1 + s / 2) / cellWidth_));
  const int l0 = std::max(0, static_cast<int>((y0 - s / 2) / cellHeight_));
  const int l1 = std::min(rows_, static_cast<int>((y1 + s / 2) / cellHeight_));
  for (int k = k0; k < k1; ++k) {
    for (int l = l0; l < l1; ++l) {
      const std::size_t first = static_cast<std::size_t>(k + l * cols_) * static_cast<std::size_t>(splatsPerVertex_);
      for (std::size_t n = first; n < first + static_cast<std::size_t>(splatsPerVertex_); ++n) {
        CTerrainSplat& sp = splats_[n];
        if (sp.x + sp.halfSize > x0 && sp.x - sp.halfSize < x1 && sp.y + sp.halfSize > y0 && sp.y - sp.halfSize < y1) {
          splatDrawList_.Add(&sp);
          collected.push_back(&sp);
        }
      }
    }
  }
  splatDrawList_.Sort();
  BeginTileBake(i, j, true);
  ApplyTileTransform(i, j);
  for (CTerrainSplat* sp : collected) sp->specularPass = false;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  splatDrawList_.DrawAll();
  glBlendFunc(GL_ONE, GL_ONE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  for (CTerrainSplat* sp : collected) sp->specularPass = true;
  splatDrawList_.DrawAll();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  EndTileBake();
}

void CTerrainMaps::BuildTileMesh(CTerrainTile& tile, float x0, float y0) {
  const float s = tileWorldSize_, t = static_cast<float>(tileSize_);
  tile.texCoords.clear();
  tile.normals.clear();
  tile.vertices.clear();
  const int n = TileMeshCells(s);
  tile.stripLength = 2 * n + 2;
  const float texScale = (t - 2) / t, texShift = 1 / t;
  for (int m = 0; m < n; ++m) {
    for (int k = 0; k <= n; ++k) {
      const float u = static_cast<float>(k) / static_cast<float>(n);
      for (int step = 0; step < 2; ++step) {
        const float v = static_cast<float>(m + step) / static_cast<float>(n);
        tile.texCoords.push_back(u * texScale + texShift);
        tile.texCoords.push_back((1 - v) * texScale + texShift);
        const float x = x0 + u * s, y = y0 + v * s;
        tile.vertices.emplace_back(x, y, GetGroundHeight(x, y));
      }
    }
  }
  tile.normals.reserve(tile.vertices.size());
  for (const CVector3D& p : tile.vertices) tile.normals.push_back(GetGroundNormal(p.x, p.y));
  tile.displayList.DeleteLists();
  tile.upToDate = true;
}

int CTerrainMaps::TileMeshCells(float tileWorldSize) const {
  const float s = tileWorldSize;
  int n = static_cast<int>(s * 0.12f) + 8;
  if (2.0f * s / cellWidth_ < static_cast<float>(n)) n = static_cast<int>(2.0f * s / cellWidth_) + 1;
  return n;
}

float CTerrainMaps::GroundMeshStep() const {
  if (tiles_.empty() || !HasGrid() || tilesAcross_ <= 0 || tilesDown_ <= 0) return -1.0f;
  const float s = tileWorldSize_ > 0.0f ? tileWorldSize_ : ComputeTileWorldSize();
  const int n = TileMeshCells(s);
  return n > 0 ? s / static_cast<float>(n) : -1.0f;
}

void CTerrainMaps::GetTiledExtent(float& width, float& height) const {
  width = static_cast<float>(cols_) * cellWidth_;
  height = static_cast<float>(rows_) * cellHeight_;
  if (tiles_.empty() || !HasGrid() || tilesAcross_ <= 0 || tilesDown_ <= 0) return;
  const float s = ComputeTileWorldSize();
  width = std::max(width, static_cast<float>(tilesAcross_) * s);
  height = std::max(height, static_cast<float>(tilesDown_) * s);
}

float CTerrainMaps::ComputeTileWorldSize() const {
  return std::max(static_cast<float>(cols_) * cellWidth_ / static_cast<float>(tilesAcross_),
                  static_cast<float>(rows_) * cellHeight_ / static_cast<float>(tilesDown_));
}

void CTerrainMaps::UpdateTiles() {
  // With no tiles there is nothing to size them by.
  if (tiles_.empty() || !HasGrid() || tilesAcross_ <= 0 || tilesDown_ <= 0) return;
  // Blank textures come back black in a new context; everything baked into them has to be baked again.
  const unsigned generation = glwin::ContextGeneration();
  if (bakedGeneration_ != 0 && bakedGeneration_ != generation) rebuildAll_ = true;
  tileWorldSize_ = ComputeTileWorldSize();
  const float s = tileWorldSize_;
  for (int i = 0; i < tilesAcross_; ++i) {
    for (int j = 0; j < tilesDown_; ++j) {
      CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
      if (tile.upToDate && !rebuildAll_) continue;
      const float x0 = static_cast<float>(i) * s, y0 = static_cast<float>(j) * s;
      if ((splatBaking_ || rebuildAll_) && generation != 0) BakeTileTexture(i, j, x0, y0, x0 + s, y0 + s);
      BuildTileMesh(tile, x0, y0);
    }
  }
  if (generation != 0) bakedGeneration_ = generation;
  rebuildAll_ = false;
}

void CTerrainMaps::BakePendingMarks() {
  if (pendingMarks_.empty()) return;
  // Without tiles a mark has nowhere to go; kept, marks holding captured textures would pile up.
  if (tiles_.empty() || !HasGrid() || tilesAcross_ <= 0 || tilesDown_ <= 0 || glwin::ContextGeneration() == 0) {
    ClearPendingMarks();
    return;
  }
  if (!(tileWorldSize_ > 0.0f)) tileWorldSize_ = ComputeTileWorldSize();
  const std::size_t count = pendingMarks_.size();
  std::vector<float> bounds(count * 4);
  for (std::size_t m = 0; m < count; ++m) pendingMarks_[m]->GetExtent(&bounds[m * 4], &bounds[m * 4 + 2]);
  const float s = tileWorldSize_;
  std::vector<std::vector<CDecal*>> perTile(tiles_.size());
  for (std::size_t c = 0; c < tiles_.size(); ++c) {
    const int row = static_cast<int>(c) / tilesAcross_, col = static_cast<int>(c) % tilesAcross_;
    const float tmin[2] = {static_cast<float>(col) * s, static_cast<float>(row) * s};
    const float tmax[2] = {tmin[0] + s, tmin[1] + s};
    for (std::size_t m = 0; m < count; ++m)
      if (RectsOverlap(&bounds[m * 4], &bounds[m * 4 + 2], tmin, tmax)) perTile[c].push_back(pendingMarks_[m].get());
  }
  for (int p = 0; p < tilesAcross_; ++p) {
    for (int e = 0; e < tilesDown_; ++e) {
      const std::vector<CDecal*>& marks = perTile[static_cast<std::size_t>(e * tilesAcross_ + p)];
      if (marks.empty()) continue;
      BeginTileBake(p, e, false);
      ApplyTileTransform(p, e);
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      for (CDecal* mark : marks) mark->Draw();
      EndTileBake();
    }
  }
  ClearPendingMarks();
}
