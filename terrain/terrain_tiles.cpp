// Splats per vertex, the tiles they are baked into, and the ground marks baked on top.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "effects/decal.h"
#include "platform/screen_fx.h"
#include "platform/sys/large_arrays.h"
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
// A tile's texture is baked in parts about this many world units a side (at most 16 a side): small enough
// that what a view shows of a large map bakes within a frame, large enough to keep a pass's overhead low.
constexpr float kPartWorldSize = 16.0f;
constexpr int kMaxPartsPerSide = 16;
// A splat turned about its centre reaches this far along an axis, in half-sizes (over the square root of 2).
constexpr float kTurnedReach = 1.5f;

// Drawing order of a bake: ascending depth (not-a-number last), ties by place in the splat list, so that
// any part of a tile draws its splats in the order the whole tile does.
bool DrawsBefore(const CTerrainSplat* a, const CTerrainSplat* b) {
  const float da = a->depth, db = b->depth;
  const bool na = std::isnan(da), nb = std::isnan(db);
  if (na != nb) return nb;
  if (!na && da != db) return da < db;
  return a < b;
}

// Transparent black over the whole tile texture (or what the scissor lets through).
void ClearTileQuad(int tileSize) {
  const float t = static_cast<float>(tileSize);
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
  partsPerSide_ = 0;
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
  // Every splat is made anew below, so every tile is rebuilt: under rebuild-all none is marked splat by
  // splat (a million times on a large level), and the splats the list held before need not be kept.
  largearrays::Resize(splats_, static_cast<std::size_t>(splatsPerVertex_) * static_cast<std::size_t>(vertexCount_));
  rebuildAll_ = true;
  splatReach_ = 0.0f;
  for (int i = 0; i < cols_; ++i)
    for (int j = 0; j < rows_; ++j) RebuildVertexSplats(i + j * cols_);
}

void CTerrainMaps::MarkTilesUnder(float x0, float y0, float x1, float y1) {
  if (tiles_.empty() || !(tileWorldSize_ > 0.0f)) {
    // Before the first tile update every tile is out of date anyway.
    return;
  }
  // A new grid (a level read anew, as an undo does) has every tile's mesh built and every part baked anew
  // at the next refresh: marking them vertex by vertex first would only cost a million calls.
  if (rebuildAll_) return;
  const float s = tileWorldSize_;
  const int c0 = std::max(0, static_cast<int>(x0 / s)), c1 = std::min(tilesAcross_ - 1, static_cast<int>(x1 / s));
  const int r0 = std::max(0, static_cast<int>(y0 / s)), r1 = std::min(tilesDown_ - 1, static_cast<int>(y1 / s));
  // A part draws every splat of its tile whose turned square may reach it, so the parts marked reach further.
  const float m = splatReach_ + s / static_cast<float>(std::max(1, tileSize_ - 2));
  for (int c = c0; c <= c1; ++c) {
    for (int r = r0; r <= r1; ++r) {
      CTerrainTile& tile = *tiles_[static_cast<std::size_t>(r * tilesAcross_ + c)];
      tile.upToDate = false;
      tile.displayList.DeleteLists();
      if (partsPerSide_ <= 0 || tile.dirtyParts.empty()) continue;
      int p0, p1, q0, q1;
      PartsUnder(c, r, x0 - m, y0 - m, x1 + m, y1 + m, p0, p1, q0, q1);
      for (int q = q0; q < q1; ++q)
        for (int p = p0; p < p1; ++p) tile.dirtyParts[static_cast<std::size_t>(q * partsPerSide_ + p)] = 1;
    }
  }
}

void CTerrainMaps::PartsUnder(int i, int j, float x0, float y0, float x1, float y1, int& p0, int& p1, int& q0,
                              int& q1) const {
  p0 = p1 = q0 = q1 = 0;
  if (partsPerSide_ <= 0 || !(tileWorldSize_ > 0.0f) || tileSize_ <= 2) return;
  // World x of texel tx in tile i: i S + (tx - 1) S / (T - 2); a part covers texels [PartTexel(p), PartTexel(p + 1)).
  const float texel = tileWorldSize_ / static_cast<float>(tileSize_ - 2);
  const float ox = static_cast<float>(i) * tileWorldSize_ - texel, oy = static_cast<float>(j) * tileWorldSize_ - texel;
  const float partSpan = texel * static_cast<float>(tileSize_) / static_cast<float>(partsPerSide_);
  const auto range = [&](float a, float b, float origin, int& lo, int& hi) {
    if (!(b >= a)) return;
    // One part of slack each way covers the rounding of texel bounds to whole texels.
    const double l = std::floor((static_cast<double>(a) - origin) / partSpan) - 1;
    const double h = std::floor((static_cast<double>(b) - origin) / partSpan) + 2;
    lo = static_cast<int>(std::clamp(l, 0.0, static_cast<double>(partsPerSide_)));
    hi = static_cast<int>(std::clamp(h, 0.0, static_cast<double>(partsPerSide_)));
  };
  range(x0, x1, ox, p0, p1);
  range(y0, y1, oy, q0, q1);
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
      if (splat.halfSize > 0.0f) {
        const float cx = std::fabs(splat.x - static_cast<float>(col) * cellWidth_);
        const float cy = std::fabs(splat.y - static_cast<float>(row) * cellHeight_);
        splatReach_ = std::max(splatReach_, std::max(cx, cy) + kTurnedReach * splat.halfSize);
      }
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
  if (clear) ClearTileQuad(tileSize_);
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

void CTerrainMaps::CollectTileSplats(int i, int j, float x0, float y0, float x1, float y1,
                                     std::vector<CTerrainSplat*>& out) const {
  out.clear();
  const float s = tileWorldSize_;
  const float tx0 = static_cast<float>(i) * s, ty0 = static_cast<float>(j) * s, tx1 = tx0 + s, ty1 = ty0 + s;
  // The tile's bake takes the splats of the vertices within half a tile of its square, those whose
  // squares overlap it; of these the rectangle takes those whose turned squares may reach it.
  int k0 = std::max(0, static_cast<int>((tx0 - s / 2) / cellWidth_));
  int k1 = std::min(cols_, static_cast<int>((tx1 + s / 2) / cellWidth_));
  int l0 = std::max(0, static_cast<int>((ty0 - s / 2) / cellHeight_));
  int l1 = std::min(rows_, static_cast<int>((ty1 + s / 2) / cellHeight_));
  const auto clampIndex = [](double v, int lo, int hi) { return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))); };
  k0 = std::max(k0, clampIndex(std::floor((x0 - splatReach_) / cellWidth_) - 1, 0, cols_));
  k1 = std::min(k1, clampIndex(std::ceil((x1 + splatReach_) / cellWidth_) + 1, 0, cols_));
  l0 = std::max(l0, clampIndex(std::floor((y0 - splatReach_) / cellHeight_) - 1, 0, rows_));
  l1 = std::min(l1, clampIndex(std::ceil((y1 + splatReach_) / cellHeight_) + 1, 0, rows_));
  const std::size_t per = static_cast<std::size_t>(splatsPerVertex_);
  for (int k = k0; k < k1; ++k) {
    for (int l = l0; l < l1; ++l) {
      const std::size_t first = static_cast<std::size_t>(k + l * cols_) * per;
      for (std::size_t n = first; n < first + per; ++n) {
        const CTerrainSplat& sp = splats_[n];
        if (!(sp.x + sp.halfSize > tx0 && sp.x - sp.halfSize < tx1 && sp.y + sp.halfSize > ty0 && sp.y - sp.halfSize < ty1))
          continue;
        const float r = kTurnedReach * sp.halfSize;
        if (sp.x + r >= x0 && sp.x - r <= x1 && sp.y + r >= y0 && sp.y - r <= y1)
          out.push_back(const_cast<CTerrainSplat*>(&sp));
      }
    }
  }
  std::sort(out.begin(), out.end(), DrawsBefore);
}

void CTerrainMaps::DrawBakePasses(const std::vector<CTerrainSplat*>& splats) {
  // Each splat's corners are turned and placed here, not by the GL matrix, so that a pass goes to GL as a
  // few vertex arrays: one draw for each run of splats in drawing order that shares a texture. Triangles
  // of one draw are blended in their order, so the picture is that of the splats drawn one by one.
  static std::vector<float> vertices, texCoords, colours;
  static std::vector<std::size_t> runStarts;
  static std::vector<CTexture*> runTextures;
  constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
  const float scale = CTerrainSplat::preview ? 0.4f : 1.0f;
  glEnable(GL_TEXTURE_2D);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  for (int pass = 0; pass < 2; ++pass) {
    const bool specular = pass == 1;
    vertices.clear(), texCoords.clear(), colours.clear(), runStarts.clear(), runTextures.clear();
    std::size_t quads = 0;
    for (CTerrainSplat* sp : splats) {
      sp->specularPass = specular;
      if (specular && sp->specularIntensity < CTerrainSplat::kMinSpecular) continue;
      CTexture* texture = specular ? sp->specularTexture : sp->texture;
      if (runTextures.empty() || runTextures.back() != texture) {
        runTextures.push_back(texture);
        runStarts.push_back(quads);
      }
      const float h = sp->halfSize * scale;
      const float c = std::cos(sp->rotation * kDegrees), n = std::sin(sp->rotation * kDegrees);
      // Corners of the ground quad: (-h, h), (h, h), (h, -h), (-h, -h).
      const float cornerX[4] = {-h, h, h, -h}, cornerY[4] = {h, h, -h, -h};
      const float cornerU[4] = {0, 1, 1, 0}, cornerV[4] = {0, 0, 1, 1};
      const CColorRGBA colour = specular ? CColorRGBA{0, 0, 0, sp->specularIntensity} : sp->colour;
      // Two triangles cut along one diagonal: as a quad the driver would choose the diagonal by where the
      // quad falls in its vertex buffer, so a part's bake could round a texel otherwise than the whole's.
      for (int k : {0, 1, 2, 0, 2, 3}) {
        vertices.push_back(sp->x + cornerX[k] * c - cornerY[k] * n);
        vertices.push_back(sp->y + cornerX[k] * n + cornerY[k] * c);
        texCoords.push_back(cornerU[k]);
        texCoords.push_back(cornerV[k]);
        colours.insert(colours.end(), {colour.r, colour.g, colour.b, colour.a});
      }
      ++quads;
    }
    if (specular) {
      glBlendFunc(GL_ONE, GL_ONE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    if (quads == 0) continue;
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    for (std::size_t r = 0; r < runStarts.size(); ++r) {
      const std::size_t end = r + 1 < runStarts.size() ? runStarts[r + 1] : quads;
      BindTexture(runTextures[r]);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(6 * runStarts[r]), static_cast<GLsizei>(6 * (end - runStarts[r])));
    }
  }
  glPopClientAttrib();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void CTerrainMaps::BakeTileTexture(int i, int j) {
  // Every splat that overlaps the square may reach into it (or its border texels).
  const float inf = std::numeric_limits<float>::infinity();
  CollectTileSplats(i, j, -inf, -inf, inf, inf, bakeSplats_);
  BeginTileBake(i, j, true);
  ApplyTileTransform(i, j);
  DrawBakePasses(bakeSplats_);
  EndTileBake();
  CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
  std::fill(tile.staleParts.begin(), tile.staleParts.end(), 0);
}

std::int64_t CTerrainMaps::BakeTileParts(int i, int j, std::vector<int>& parts, std::int64_t splatBudget) {
  if (parts.empty()) return 0;
  CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
  const float s = tileWorldSize_, t = static_cast<float>(tileSize_);
  const float texel = s / (t - 2);
  const float ox = static_cast<float>(i) * s, oy = static_cast<float>(j) * s;
  std::int64_t drawn = 0;
  // The rest of the texture is drawn first and copied back as it was; each part clears and draws only
  // inside its own texels.
  BeginTileBake(i, j, false);
  glPushAttrib(GL_SCISSOR_BIT);
  glEnable(GL_SCISSOR_TEST);
  std::size_t baked = 0;
  while (baked < parts.size() && (baked == 0 || drawn < splatBudget)) {
    const int part = parts[baked++];
    const int p = part % partsPerSide_, q = part / partsPerSide_;
    const int a0 = PartTexel(p), a1 = PartTexel(p + 1), b0 = PartTexel(q), b1 = PartTexel(q + 1);
    // Texel rows run downwards in the pass, from the bottom in the frame buffer.
    glScissor(a0, tileSize_ - b1, a1 - a0, b1 - b0);
    ClearTileQuad(tileSize_);
    // Texel tx's pixel centre lies at world ox + (tx + 0.5 - 1) texel; a texel of slack each way.
    const float wx0 = ox + (static_cast<float>(a0) - 2) * texel, wx1 = ox + static_cast<float>(a1) * texel;
    const float wy0 = oy + (static_cast<float>(b0) - 2) * texel, wy1 = oy + static_cast<float>(b1) * texel;
    CollectTileSplats(i, j, wx0, wy0, wx1, wy1, bakeSplats_);
    glPushMatrix();
    ApplyTileTransform(i, j);
    DrawBakePasses(bakeSplats_);
    glPopMatrix();
    drawn += static_cast<std::int64_t>(bakeSplats_.size());
    tile.staleParts[static_cast<std::size_t>(part)] = 0;
  }
  glPopAttrib();
  EndTileBake();
  parts.resize(baked);
  return drawn;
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

bool CTerrainMaps::RefreshTiles() {
  // With no tiles there is nothing to size them by.
  if (tiles_.empty() || !HasGrid() || tilesAcross_ <= 0 || tilesDown_ <= 0) return false;
  // Blank textures come back black in a new context; everything baked into them has to be baked again.
  const unsigned generation = glwin::ContextGeneration();
  if (bakedGeneration_ != 0 && bakedGeneration_ != generation) rebuildAll_ = true;
  tileWorldSize_ = ComputeTileWorldSize();
  const float s = tileWorldSize_;
  const int parts = std::clamp(static_cast<int>(std::ceil(s / kPartWorldSize)), 1,
                               std::max(1, std::min(kMaxPartsPerSide, tileSize_ / 4)));
  const std::size_t partCount = static_cast<std::size_t>(parts) * static_cast<std::size_t>(parts);
  if (parts != partsPerSide_) {
    partsPerSide_ = parts;
    for (auto& tile : tiles_) {
      tile->staleParts.assign(partCount, 1);
      tile->dirtyParts.assign(partCount, 0);
    }
  }
  for (int i = 0; i < tilesAcross_; ++i) {
    for (int j = 0; j < tilesDown_; ++j) {
      CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
      if (rebuildAll_) {
        std::fill(tile.staleParts.begin(), tile.staleParts.end(), 1);
      } else if (splatBaking_) {
        for (std::size_t n = 0; n < partCount; ++n) tile.staleParts[n] |= tile.dirtyParts[n];
      }
      std::fill(tile.dirtyParts.begin(), tile.dirtyParts.end(), 0);
      if (tile.upToDate && !rebuildAll_) continue;
      BuildTileMesh(tile, static_cast<float>(i) * s, static_cast<float>(j) * s);
    }
  }
  if (generation != 0) bakedGeneration_ = generation;
  rebuildAll_ = false;
  return true;
}

void CTerrainMaps::UpdateTiles() {
  if (!RefreshTiles() || glwin::ContextGeneration() == 0) return;
  std::vector<int> parts;
  for (int i = 0; i < tilesAcross_; ++i) {
    for (int j = 0; j < tilesDown_; ++j) {
      const CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
      parts.clear();
      for (int n = 0; n < static_cast<int>(tile.staleParts.size()); ++n)
        if (tile.staleParts[static_cast<std::size_t>(n)] != 0) parts.push_back(n);
      if (parts.empty()) continue;
      if (parts.size() == tile.staleParts.size())
        BakeTileTexture(i, j);
      else
        BakeTileParts(i, j, parts, std::numeric_limits<std::int64_t>::max());
    }
  }
}

bool CTerrainMaps::UpdateVisibleTiles(std::int64_t& splatBudget) {
  if (!RefreshTiles()) return true;
  const DrawWindow& w = drawWindow_;
  return BakeStaleParts(w.x0, w.y0, w.x1, w.y1, splatBudget);
}

bool CTerrainMaps::BakeStaleParts(float x0, float y0, float x1, float y1, std::int64_t& splatBudget) {
  if (partsPerSide_ <= 0 || !(tileWorldSize_ > 0.0f) || !(x1 >= x0) || !(y1 >= y0)) return true;
  if (glwin::ContextGeneration() == 0) return false;
  const float s = tileWorldSize_;
  const auto tileRange = [](float a, float b, float size, int count, int& lo, int& hi) {
    lo = static_cast<int>(std::clamp(std::floor(static_cast<double>(a) / size), 0.0, static_cast<double>(count)));
    hi = static_cast<int>(std::clamp(std::floor(static_cast<double>(b) / size) + 1, 0.0, static_cast<double>(count)));
  };
  int c0, c1, r0, r1;
  tileRange(x0, x1, s, tilesAcross_, c0, c1);
  tileRange(y0, y1, s, tilesDown_, r0, r1);
  bool done = true;
  std::vector<int> parts;
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      const CTerrainTile& tile = *tiles_[static_cast<std::size_t>(r * tilesAcross_ + c)];
      int p0, p1, q0, q1;
      PartsUnder(c, r, x0, y0, x1, y1, p0, p1, q0, q1);
      parts.clear();
      for (int q = q0; q < q1; ++q)
        for (int p = p0; p < p1; ++p)
          if (tile.staleParts[static_cast<std::size_t>(q * partsPerSide_ + p)] != 0) parts.push_back(q * partsPerSide_ + p);
      if (parts.empty()) continue;
      if (splatBudget <= 0) {
        done = false;
        continue;
      }
      const std::size_t before = parts.size();
      splatBudget -= BakeTileParts(c, r, parts, splatBudget);
      if (parts.size() < before) done = false;
    }
  }
  return done;
}

int CTerrainMaps::GetStalePartCount() const {
  int count = 0;
  for (const auto& tile : tiles_)
    for (std::uint8_t stale : tile->staleParts) count += stale != 0 ? 1 : 0;
  return count;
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
      // A mark lands on the ground as it is drawn: parts not yet baked under it are baked first, or their
      // later bake would wipe it.
      for (CDecal* mark : marks) {
        float lo[2], hi[2];
        mark->GetExtent(lo, hi);
        const float clipLo[2] = {std::max(lo[0], static_cast<float>(p) * s), std::max(lo[1], static_cast<float>(e) * s)};
        const float clipHi[2] = {std::min(hi[0], static_cast<float>(p + 1) * s), std::min(hi[1], static_cast<float>(e + 1) * s)};
        std::int64_t unbounded = std::numeric_limits<std::int64_t>::max();
        BakeStaleParts(clipLo[0], clipLo[1], clipHi[0], clipHi[1], unbounded);
      }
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
