// Splats per vertex, the tiles they are baked into, and the ground marks baked on top.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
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
// A bake pass of at least this many splats tells the time a splat takes.
constexpr std::int64_t kTimedPassSplats = 200;
// How far past a splat's square (in pixels along its axes) a bake counts the pixels it may draw: far more
// than the rounding of its corners on their way to the rasterizer.
constexpr float kPixelSlack = 0.5f;
// Waiting parts are baked in batches of this many, nearest first, each with the waiting parts of its block
// of kBakeBlock x kBakeBlock parts.
constexpr std::size_t kBakeBatch = 64;
constexpr int kBakeBlock = 4;

using Clock = std::chrono::steady_clock;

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

// A texture's mean texel as a splat draws it over black: colour weighted by alpha, and alpha. Without a
// texture (or its GL texture) a splat draws its tint alone.
CColorRGBA MeanTexel(const CTexture* texture) {
  const CColorRGBA plain{1, 1, 1, 1};
  if (texture == nullptr || texture->GetGLName() == 0) return plain;
  glBindTexture(GL_TEXTURE_2D, texture->GetGLName());
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  if (w <= 0 || h <= 0) return plain;
  std::vector<unsigned char> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glPopClientAttrib();
  double r = 0, g = 0, b = 0, a = 0;
  for (std::size_t n = 0; n < texels.size(); n += 4) {
    const double alpha = texels[n + 3] / 255.0;
    r += texels[n] / 255.0 * alpha;
    g += texels[n + 1] / 255.0 * alpha;
    b += texels[n + 2] / 255.0 * alpha;
    a += alpha;
  }
  const double count = static_cast<double>(texels.size() / 4);
  return CColorRGBA{static_cast<float>(r / count), static_cast<float>(g / count), static_cast<float>(b / count),
                    static_cast<float>(a / count)};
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
  if (bakeRun_ && !bakeRunSaved_) {
    fx.SaveScreenArea(tileSize_, tileSize_);
    bakeRunSaved_ = true;
  }
  fx.SetPreserveScreen(!bakeRun_);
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

bool CTerrainMaps::BeginBakeRun() {
  if (bakeRun_) return false;
  bakeRun_ = true;
  bakeRunSaved_ = false;
  return true;
}

void CTerrainMaps::EndBakeRun(bool opened) {
  if (!opened) return;
  if (bakeRunSaved_) ScreenFX().RestoreScreenArea();
  bakeRun_ = bakeRunSaved_ = false;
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
  // Row by row, through the splats in the order they are stored; the sort below sets the drawing order.
  for (int l = l0; l < l1; ++l) {
    for (int k = k0; k < k1; ++k) {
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
  std::sort(out.begin(), out.end(), [](const CTerrainSplat* a, const CTerrainSplat* b) { return DrawsBefore(a, b); });
}

void CTerrainMaps::MakeBakeArrays(int i, int j, const std::vector<CTerrainSplat*>& splats, BakeArrays& out) const {
  // Each splat's corners are turned and placed here, not by the GL matrix, so that a pass goes to GL as a
  // few vertex arrays. Splats whose pixels cannot meet may be drawn in either order: a pixel's colour comes
  // from the splats over it, in their order, alone. So each pass is sorted into batches of one texture,
  // each splat into the first batch of its texture that comes after every batch holding an earlier splat
  // over a pixel of its own (or is that batch), and each batch is one draw, its triangles blended in their
  // order: every pixel sees its splats in drawing order, and the picture is that of the splats drawn one
  // by one. The plain way keeps runs of splats that share a texture in drawing order.
  std::vector<float>& allTurns = out.allTurns;
  constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
  const float scale = CTerrainSplat::preview ? 0.4f : 1.0f;
  // World units onto pass pixels, as the tile transform maps them.
  const float t = static_cast<float>(tileSize_), s = tileWorldSize_;
  const float toPixels = (t - 2) / s;
  const float ox = static_cast<float>(i) * s, oy = static_cast<float>(j) * s;
  // Both passes turn a splat alike: its cosine and sine are found in the first.
  allTurns.resize(splats.size() * 2);
  for (int pass = 0; pass < 2; ++pass) {
    const bool specular = pass == 1;
    BakeArrays::Pass& result = out.passes[pass];
    std::vector<const CTerrainSplat*>& drawn = result.drawn;
    std::vector<float>&vertices = result.vertices, &texCoords = result.texCoords, &colours = result.colours,
                       &turns = result.turns;
    std::vector<CTexture*>&batchTextures = result.batchTextures, &slotTextures = result.slotTextures;
    std::vector<std::vector<int>>& slotBatches = result.slotBatches;
    std::vector<int>&boxes = result.boxes, &latest = result.latest, &batchOf = result.batchOf,
                     &batchStart = result.batchStart, &next = result.next, &spans = result.spans;
    std::vector<unsigned>& indices = result.indices;
    result.count = 0;
    // The splats the pass draws, in drawing order, with the cosine and sine of their turns.
    drawn.clear(), turns.clear();
    float sizes = 0;
    for (std::size_t n = 0; n < splats.size(); ++n) {
      const CTerrainSplat* sp = splats[n];
      if (specular && sp->specularIntensity < CTerrainSplat::kMinSpecular) continue;
      drawn.push_back(sp);
      if (!specular) {
        allTurns[n * 2] = std::cos(sp->rotation * kDegrees);
        allTurns[n * 2 + 1] = std::sin(sp->rotation * kDegrees);
      }
      turns.push_back(allTurns[n * 2]);
      turns.push_back(allTurns[n * 2 + 1]);
      sizes += sp->halfSize;
    }
    const int count = static_cast<int>(drawn.size());
    result.count = count;
    if (count == 0) continue;
    // Where each may draw, on a grid of square cells of a few pixels (pixel x covers pass x to x + 1): a
    // splat a few cells wide, so that a large one costs no more to place than a small one. Pixels outside
    // the texture are never drawn.
    const int cell = static_cast<int>(std::clamp(sizes / static_cast<float>(count) * scale * toPixels / 2, 1.0f, 8.0f));
    const int cells = (tileSize_ + cell - 1) / cell;
    const auto cellOf = [cell, cells](float v) {
      return static_cast<int>(std::clamp(std::floor(v / static_cast<float>(cell)), 0.0f, static_cast<float>(cells - 1)));
    };
    batchTextures.clear(), slotTextures.clear();
    batchOf.assign(static_cast<std::size_t>(count), 0);
    // A pass of one texture is one batch in drawing order, as the plain way draws it too.
    const auto textureOf = [specular](const CTerrainSplat* sp) { return specular ? sp->specularTexture : sp->texture; };
    bool oneTexture = true;
    for (const CTerrainSplat* sp : drawn) oneTexture = oneTexture && textureOf(sp) == textureOf(drawn[0]);
    if (oneTexture) {
      batchTextures.push_back(textureOf(drawn[0]));
    } else if (plainBakes) {
      for (int n = 0; n < count; ++n) {
        CTexture* texture = textureOf(drawn[static_cast<std::size_t>(n)]);
        if (batchTextures.empty() || batchTextures.back() != texture) batchTextures.push_back(texture);
        batchOf[static_cast<std::size_t>(n)] = static_cast<int>(batchTextures.size()) - 1;
      }
    } else {
      boxes.clear();
      int gx0 = cells, gy0 = cells, gx1 = -1, gy1 = -1;
      for (const CTerrainSplat* sp : drawn) {
        const float px = 1 + (sp->x - ox) * toPixels, py = 1 + (sp->y - oy) * toPixels;
        const float reach = kTurnedReach * sp->halfSize * scale * toPixels + kPixelSlack;
        const int box[4] = {cellOf(px - reach), cellOf(py - reach), cellOf(px + reach), cellOf(py + reach)};
        boxes.insert(boxes.end(), box, box + 4);
        gx0 = std::min(gx0, box[0]), gy0 = std::min(gy0, box[1]), gx1 = std::max(gx1, box[2]), gy1 = std::max(gy1, box[3]);
      }
      // The latest batch holding a splat over each cell of the boxes' span (-1: none), each batch's texture,
      // and each texture's batches in order.
      const int gw = gx1 - gx0 + 1, gh = gy1 - gy0 + 1;
      latest.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), -1);
      const float cf = static_cast<float>(cell);
      for (int n = 0; n < count; ++n) {
        const CTerrainSplat* sp = drawn[static_cast<std::size_t>(n)];
        CTexture* texture = textureOf(sp);
        int after = 0;
        // A pixel is drawn when its centre lies in the splat's square: a cell may hold such a pixel when
        // its own centre lies within the square grown by the slack and by as far as a pixel centre of the
        // cell lies from it (0.71 (cell - 1)), along the square's own axes. Along each row of its box those
        // cells run from where the row's line of centres enters the grown square to where it leaves it,
        // found here with the square grown a little more, so that no rounding leaves out one of them; a
        // square turned less than a tenth of a degree off the axes takes its whole box.
        const int* box = &boxes[static_cast<std::size_t>(n) * 4];
        const float px = 1 + (sp->x - ox) * toPixels, py = 1 + (sp->y - oy) * toPixels;
        const float half = sp->halfSize * scale * toPixels + kPixelSlack + 0.75f * static_cast<float>(cell - 1) + 0.01f;
        const float c = turns[static_cast<std::size_t>(n) * 2], r = turns[static_cast<std::size_t>(n) * 2 + 1];
        const bool turned = std::fabs(c) > 2e-3f && std::fabs(r) > 2e-3f;
        const float overC = turned ? 1 / c : 0, overR = turned ? 1 / r : 0;
        spans.clear();
        for (int y = box[1]; y <= box[3]; ++y) {
          int x0 = box[0], x1 = box[2];
          if (turned) {
            // |dx c + dy r| <= half and |dy c - dx r| <= half, for dx the cell centres' offsets from px.
            const float dy = (static_cast<float>(y) + 0.5f) * cf - py;
            const float a0 = (-half - dy * r) * overC, a1 = (half - dy * r) * overC;
            const float b0 = (dy * c - half) * overR, b1 = (dy * c + half) * overR;
            const float lo = std::max(std::min(a0, a1), std::min(b0, b1)) + px;
            const float hi = std::min(std::max(a0, a1), std::max(b0, b1)) + px;
            x0 = std::max(x0, static_cast<int>(std::clamp(std::ceil(lo / cf - 0.5f), -1.0f, static_cast<float>(cells))));
            x1 = std::min(x1, static_cast<int>(std::clamp(std::floor(hi / cf - 0.5f), -1.0f, static_cast<float>(cells))));
          }
          spans.push_back(x0), spans.push_back(x1);
          const int* row = &latest[static_cast<std::size_t>((y - gy0) * gw)];
          for (int x = x0; x <= x1; ++x) {
            const int b = row[x - gx0];
            if (b >= after) after = batchTextures[static_cast<std::size_t>(b)] == texture ? b : b + 1;
          }
        }
        const std::size_t slot =
            static_cast<std::size_t>(std::find(slotTextures.begin(), slotTextures.end(), texture) - slotTextures.begin());
        if (slot == slotTextures.size()) {
          slotTextures.push_back(texture);
          if (slotBatches.size() < slotTextures.size()) slotBatches.emplace_back();
          slotBatches[slot].clear();
        }
        std::vector<int>& own = slotBatches[slot];
        const auto found = std::lower_bound(own.begin(), own.end(), after);
        int batch;
        if (found != own.end()) {
          batch = *found;
        } else {
          batch = static_cast<int>(batchTextures.size());
          batchTextures.push_back(texture);
          own.push_back(batch);
        }
        batchOf[static_cast<std::size_t>(n)] = batch;
        for (int y = box[1]; y <= box[3]; ++y) {
          int* row = &latest[static_cast<std::size_t>((y - gy0) * gw)];
          const int x0 = spans[static_cast<std::size_t>(y - box[1]) * 2], x1 = spans[static_cast<std::size_t>(y - box[1]) * 2 + 1];
          for (int x = x0; x <= x1; ++x) row[x - gx0] = std::max(row[x - gx0], batch);
        }
      }
    }
    // The splats' corners batch by batch, each batch's splats in drawing order: four corners a splat and
    // six indices for its two triangles, or in the plain way six corners of their own.
    const int batches = static_cast<int>(batchTextures.size());
    batchStart.assign(static_cast<std::size_t>(batches) + 1, 0);
    for (int n = 0; n < count; ++n) ++batchStart[static_cast<std::size_t>(batchOf[static_cast<std::size_t>(n)]) + 1];
    for (int b = 0; b < batches; ++b) batchStart[static_cast<std::size_t>(b) + 1] += batchStart[static_cast<std::size_t>(b)];
    next.assign(batchStart.begin(), batchStart.end() - 1);
    static constexpr int kTriangleCorners[6] = {0, 1, 2, 0, 2, 3}, kQuadCorners[4] = {0, 1, 2, 3};
    const int* made = plainBakes ? kTriangleCorners : kQuadCorners;
    const std::size_t per = plainBakes ? 6 : 4;
    const std::size_t corners = static_cast<std::size_t>(count) * per;
    vertices.resize(corners * 2), texCoords.resize(corners * 2), colours.resize(corners * 4);
    indices.resize(static_cast<std::size_t>(count) * 6);
    for (int n = 0; n < count; ++n) {
      const CTerrainSplat* sp = drawn[static_cast<std::size_t>(n)];
      const std::size_t place = static_cast<std::size_t>(next[static_cast<std::size_t>(batchOf[static_cast<std::size_t>(n)])]++);
      const float h = sp->halfSize * scale;
      const float c = turns[static_cast<std::size_t>(n) * 2], r = turns[static_cast<std::size_t>(n) * 2 + 1];
      // Corners of the ground quad: (-h, h), (h, h), (h, -h), (-h, -h).
      const float cornerX[4] = {-h, h, h, -h}, cornerY[4] = {h, h, -h, -h};
      const float cornerU[4] = {0, 1, 1, 0}, cornerV[4] = {0, 0, 1, 1};
      const CColorRGBA colour = specular ? CColorRGBA{0, 0, 0, sp->specularIntensity} : sp->colour;
      // Two triangles cut along one diagonal: as a quad the driver would choose the diagonal by where the
      // quad falls in its vertex buffer, so a part's bake could round a texel otherwise than the whole's.
      for (std::size_t k = 0; k < 6; ++k) indices[place * 6 + k] = static_cast<unsigned>(place * per) + static_cast<unsigned>(kTriangleCorners[k]);
      for (std::size_t m = 0; m < per; ++m) {
        const int k = made[m];
        const std::size_t at = place * per + m;
        vertices[at * 2] = sp->x + cornerX[k] * c - cornerY[k] * r;
        vertices[at * 2 + 1] = sp->y + cornerX[k] * r + cornerY[k] * c;
        texCoords[at * 2] = cornerU[k];
        texCoords[at * 2 + 1] = cornerV[k];
        colours[at * 4] = colour.r, colours[at * 4 + 1] = colour.g, colours[at * 4 + 2] = colour.b, colours[at * 4 + 3] = colour.a;
      }
    }
  }
}

void CTerrainMaps::DrawBakeArrays(const BakeArrays& arrays) {
  glEnable(GL_TEXTURE_2D);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      glBlendFunc(GL_ONE, GL_ONE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    const BakeArrays::Pass& made = arrays.passes[pass];
    if (made.count == 0) continue;
    const std::vector<int>& batchStart = made.batchStart;
    const int batches = static_cast<int>(made.batchTextures.size());
    glVertexPointer(2, GL_FLOAT, 0, made.vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, made.texCoords.data());
    glColorPointer(4, GL_FLOAT, 0, made.colours.data());
    for (int b = 0; b < batches; ++b) {
      const int first = batchStart[static_cast<std::size_t>(b)], end = batchStart[static_cast<std::size_t>(b) + 1];
      BindTexture(made.batchTextures[static_cast<std::size_t>(b)]);
      if (plainBakes)
        glDrawArrays(GL_TRIANGLES, 6 * first, 6 * (end - first));
      else
        glDrawRangeElements(GL_TRIANGLES, static_cast<GLuint>(first) * 4, static_cast<GLuint>(end) * 4 - 1, 6 * (end - first),
                            GL_UNSIGNED_INT, &made.indices[static_cast<std::size_t>(first) * 6]);
    }
  }
  glPopClientAttrib();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void CTerrainMaps::DrawBakePasses(int i, int j, const std::vector<CTerrainSplat*>& splats) {
  MakeBakeArrays(i, j, splats, bakeArrays_);
  DrawBakeArrays(bakeArrays_);
  MarkSpecularPass(splats);
}

void CTerrainMaps::MarkSpecularPass(const std::vector<CTerrainSplat*>& splats) {
  for (CTerrainSplat* sp : splats) sp->specularPass = true;
}

void CTerrainMaps::BakeTileTexture(int i, int j) {
  // Every splat that overlaps the square may reach into it (or its border texels).
  const float inf = std::numeric_limits<float>::infinity();
  CollectTileSplats(i, j, -inf, -inf, inf, inf, bakeSplats_);
  BeginTileBake(i, j, true);
  ApplyTileTransform(i, j);
  DrawBakePasses(i, j, bakeSplats_);
  EndTileBake();
  CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
  std::fill(tile.staleParts.begin(), tile.staleParts.end(), 0);
  std::fill(tile.blankParts.begin(), tile.blankParts.end(), 0);
}

bool CTerrainMaps::BakeTileParts(int i, int j, std::vector<int>& parts, BakeBudget& budget, bool leaveOpen) {
  if (parts.empty()) {
    if (!leaveOpen) FinishBakePass(budget);
    return true;
  }
  CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
  const auto stale = [&tile](int p, int q, int side) { return tile.staleParts[static_cast<std::size_t>(q * side + p)] != 0; };
  const int side = partsPerSide_;
  const float s = tileWorldSize_, t = static_cast<float>(tileSize_);
  const float texel = s / (t - 2);
  const float ox = static_cast<float>(i) * s, oy = static_cast<float>(j) * s;
  std::int64_t drawn = 0;
  const Clock::time_point start = Clock::now();
  // Each rectangle is chosen and its arrays made while the GL draws the one before (or the pass before,
  // which is copied into its tile only once the first rectangle is ready).
  bool begun = false;
  double finishing = 0;
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const int p = parts[n] % side, q = parts[n] / side;
    if (!stale(p, q, side)) continue;  // baked with an earlier rectangle
    // A part is baked with the listed stale parts of its block, or failing that of the quarter of its block
    // that holds it, as the bounding rectangle of them all when every part in it is stale: a splat reaching
    // over a part's edge is then drawn once for the rectangle instead of once for each part it reaches.
    // The first rectangle that fits the budget is taken, the part alone when none does.
    bool fits = false, collected = false;
    float collectedRect[4] = {0, 0, 0, 0};
    int a0 = 0, a1 = 0, b0 = 0, b1 = 0, p0 = p, p1 = p + 1, q0 = q, q1 = q + 1;
    for (int block = kBakeBlock; block >= 1; block /= 2) {
      p0 = p, p1 = p + 1, q0 = q, q1 = q + 1;
      for (std::size_t m = n + 1; block > 1 && m < parts.size(); ++m) {
        const int mp = parts[m] % side, mq = parts[m] / side;
        if (mp / block != p / block || mq / block != q / block || !stale(mp, mq, side)) continue;
        p0 = std::min(p0, mp), p1 = std::max(p1, mp + 1), q0 = std::min(q0, mq), q1 = std::max(q1, mq + 1);
      }
      // A part the view shows takes along the stale parts of its block that the view shows too, listed or
      // not: they wait for a bake soon anyway, and in a larger rectangle fewer splats are drawn twice.
      if (block > 1 && viewKnown_ && PartInView(i, j, p, q)) {
        const int bx = p / block * block, by = q / block * block;
        for (int y = by; y < std::min(side, by + block); ++y) {
          for (int x = bx; x < std::min(side, bx + block); ++x) {
            if (!stale(x, y, side) || !PartInView(i, j, x, y)) continue;
            p0 = std::min(p0, x), p1 = std::max(p1, x + 1), q0 = std::min(q0, y), q1 = std::max(q1, y + 1);
          }
        }
      }
      bool whole = true;
      for (int y = q0; y < q1; ++y)
        for (int x = p0; x < p1; ++x) whole = whole && stale(x, y, side);
      if (!whole || (block > 1 && p1 - p0 + q1 - q0 == 2)) continue;
      a0 = PartTexel(p0), a1 = PartTexel(p1), b0 = PartTexel(q0), b1 = PartTexel(q1);
      // Texel tx's pixel centre lies at world ox + (tx + 0.5 - 1) texel; a texel of slack each way.
      const float wx0 = ox + (static_cast<float>(a0) - 2) * texel, wx1 = ox + static_cast<float>(a1) * texel;
      const float wy0 = oy + (static_cast<float>(b0) - 2) * texel, wy1 = oy + static_cast<float>(b1) * texel;
      // A smaller rectangle within the one whose splats were collected takes those of them that may reach
      // it, in the same order: the splats a collection of its own would find.
      if (collected && wx0 >= collectedRect[0] && wy0 >= collectedRect[1] && wx1 <= collectedRect[2] && wy1 <= collectedRect[3]) {
        bakeSplats_.clear();
        for (CTerrainSplat* sp : blockSplats_) {
          const float r = kTurnedReach * sp->halfSize;
          if (sp->x + r >= wx0 && sp->x - r <= wx1 && sp->y + r >= wy0 && sp->y - r <= wy1) bakeSplats_.push_back(sp);
        }
      } else {
        CollectTileSplats(i, j, wx0, wy0, wx1, wy1, blockSplats_);
        bakeSplats_ = blockSplats_;
        collected = true;
        collectedRect[0] = wx0, collectedRect[1] = wy0, collectedRect[2] = wx1, collectedRect[3] = wy1;
      }
      // While the splats it may draw last, and past them while its time lasts, a pass goes on; the pass is
      // drawn when it ends, so its time so far is foreseen from the splats it holds. The first part of a
      // pass is baked whatever it costs.
      const std::int64_t after = drawn + static_cast<std::int64_t>(bakeSplats_.size());
      const double foreseen = static_cast<double>(after) * bakeSecondsPerSplat_ +
                              static_cast<double>(openPassSplats_) * rasterSecondsPerSplat_;
      fits = (block == 1 ? drawn < budget.splats : after <= budget.splats) || foreseen <= budget.seconds ||
             (!begun && block == 1);
      if (fits) break;
    }
    if (!fits) break;
    MakeBakeArrays(i, j, bakeSplats_, bakeArrays_);
    if (!begun) {
      finishing += FinishBakePass(budget);
      // The rest of the texture is drawn first and copied back as it was; each rectangle of parts clears
      // and draws only inside its own texels.
      BeginTileBake(i, j, false);
      glPushAttrib(GL_SCISSOR_BIT);
      glEnable(GL_SCISSOR_TEST);
    }
    // Texel rows run downwards in the pass, from the bottom in the frame buffer.
    glScissor(a0, tileSize_ - b1, a1 - a0, b1 - b0);
    ClearTileQuad(tileSize_);
    glPushMatrix();
    ApplyTileTransform(i, j);
    DrawBakeArrays(bakeArrays_);
    glPopMatrix();
    MarkSpecularPass(bakeSplats_);
    // The GL starts drawing the rectangle now; the copy that ends the pass waits for it.
    glFlush();
    drawn += static_cast<std::int64_t>(bakeSplats_.size());
    begun = true;
    for (int y = q0; y < q1; ++y) {
      for (int x = p0; x < p1; ++x) {
        tile.staleParts[static_cast<std::size_t>(y * side + x)] = 0;
        tile.blankParts[static_cast<std::size_t>(y * side + x)] = 0;
      }
    }
  }
  const std::size_t listed = parts.size();
  parts.erase(std::remove_if(parts.begin(), parts.end(), [&](int part) { return stale(part % side, part / side, side); }),
              parts.end());
  // The wait for the pass before was taken from the budget as it ended.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count() - finishing;
  budget.splats -= drawn;
  budget.seconds -= seconds;
  if (begun) {
    glPopAttrib();
    passOpen_ = true;
    openPassSplats_ = drawn;
    openPassSeconds_ = seconds;
  }
  if (!leaveOpen) FinishBakePass(budget);
  return parts.size() == listed;
}

double CTerrainMaps::FinishBakePass(BakeBudget& budget) {
  if (!passOpen_) return 0;
  const Clock::time_point start = Clock::now();
  EndTileBake();
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  budget.seconds -= waited;
  passOpen_ = false;
  // Passes of a few splats mostly time their own overhead; those of many tell the cost of a splat, and
  // the wait at their end that of the GL's drawing still to come after the next pass is chosen.
  if (openPassSplats_ >= kTimedPassSplats) {
    const double splats = static_cast<double>(openPassSplats_);
    bakeSecondsPerSplat_ = 0.5 * bakeSecondsPerSplat_ + 0.5 * (openPassSeconds_ + waited) / splats;
    rasterSecondsPerSplat_ = 0.5 * rasterSecondsPerSplat_ + 0.5 * waited / splats;
  }
  openPassSplats_ = 0;
  openPassSeconds_ = 0;
  return waited;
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
      tile->blankParts.assign(partCount, 1);
    }
  }
  for (int i = 0; i < tilesAcross_; ++i) {
    for (int j = 0; j < tilesDown_; ++j) {
      CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
      if (rebuildAll_) {
        std::fill(tile.staleParts.begin(), tile.staleParts.end(), 1);
        std::fill(tile.blankParts.begin(), tile.blankParts.end(), 1);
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
  BakeBudget unbounded = BakeBudget::Unbounded();
  std::vector<int> parts;
  const bool run = BeginBakeRun();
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
        BakeTileParts(i, j, parts, unbounded);
    }
  }
  EndBakeRun(run);
}

bool CTerrainMaps::UpdateVisibleTiles(std::int64_t& splatBudget, double& seconds) {
  if (!RefreshTiles()) return true;
  // What the view shows of ground not yet baked is sketched at once, in time taken from the bakes'.
  const Clock::time_point start = Clock::now();
  SketchBlankParts();
  seconds -= std::chrono::duration<double>(Clock::now() - start).count();
  const DrawWindow& w = drawWindow_;
  BakeBudget budget{splatBudget, seconds};
  const bool run = BeginBakeRun();
  const bool done = BakeStaleParts(w.x0, w.y0, w.x1, w.y1, budget);
  EndBakeRun(run);
  splatBudget = budget.splats;
  seconds = budget.seconds;
  return done;
}

bool CTerrainMaps::UpdateVisibleTiles(std::int64_t& splatBudget) {
  double none = 0;
  return UpdateVisibleTiles(splatBudget, none);
}

bool CTerrainMaps::BakeStaleParts(float x0, float y0, float x1, float y1, BakeBudget& budget) {
  if (partsPerSide_ <= 0 || !(tileWorldSize_ > 0.0f) || !(x1 >= x0) || !(y1 >= y0)) return true;
  if (glwin::ContextGeneration() == 0) return false;
  const float s = tileWorldSize_;
  const float texel = s / static_cast<float>(tileSize_ - 2);
  const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
  int c0, c1, r0, r1;
  TileRange(x0, x1, y0, y1, c0, c1, r0, r1);
  std::vector<WaitingPart>& waiting = waitingParts_;
  waiting.clear();
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      const int index = r * tilesAcross_ + c;
      const CTerrainTile& tile = *tiles_[static_cast<std::size_t>(index)];
      int p0, p1, q0, q1;
      PartsUnder(c, r, x0, y0, x1, y1, p0, p1, q0, q1);
      for (int q = q0; q < q1; ++q) {
        for (int p = p0; p < p1; ++p) {
          const int part = q * partsPerSide_ + p;
          if (tile.staleParts[static_cast<std::size_t>(part)] == 0) continue;
          // Texel tx lies at world c S + (tx - 0.5) texel.
          const float px = static_cast<float>(c) * s + (0.5f * static_cast<float>(PartTexel(p) + PartTexel(p + 1)) - 1) * texel;
          const float py = static_cast<float>(r) * s + (0.5f * static_cast<float>(PartTexel(q) + PartTexel(q + 1)) - 1) * texel;
          waiting.push_back(WaitingPart{!PartInView(c, r, p, q), (px - cx) * (px - cx) + (py - cy) * (py - cy), index, part});
        }
      }
    }
  }
  if (waiting.empty()) return true;
  if (!budget.Lasts()) return false;
  std::sort(waiting.begin(), waiting.end(), [](const WaitingPart& a, const WaitingPart& b) {
    if (a.unseen != b.unseen) return b.unseen;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.tile != b.tile ? a.tile < b.tile : a.part < b.part;
  });
  // The nearest parts are taken a batch at a time and baked a tile at a time, each tile's in one pass, so
  // that the view fills from its centre outwards without a pass for every part where tiles meet.
  std::vector<int> parts;
  for (std::size_t next = 0; next < waiting.size(); next += kBakeBatch) {
    const std::size_t end = std::min(waiting.size(), next + kBakeBatch);
    for (std::size_t k = next; k < end; ++k) {
      if (waiting[k].part < 0) continue;
      const int index = waiting[k].tile;
      parts.clear();
      for (std::size_t m = k; m < end; ++m) {
        if (waiting[m].tile != index || waiting[m].part < 0) continue;
        parts.push_back(waiting[m].part);
        waiting[m].part = -1;
      }
      // Each pass is left drawing while the next is chosen; the last is finished here.
      if (!budget.Lasts() || !BakeTileParts(index % tilesAcross_, index / tilesAcross_, parts, budget, true)) {
        FinishBakePass(budget);
        return false;
      }
    }
  }
  FinishBakePass(budget);
  return true;
}

int CTerrainMaps::GetStalePartCount() const {
  int count = 0;
  for (const auto& tile : tiles_)
    for (std::uint8_t stale : tile->staleParts) count += stale != 0 ? 1 : 0;
  return count;
}

void CTerrainMaps::TileRange(float x0, float x1, float y0, float y1, int& c0, int& c1, int& r0, int& r1) const {
  const float s = tileWorldSize_;
  const auto range = [s](float a, float b, int count, int& lo, int& hi) {
    lo = static_cast<int>(std::clamp(std::floor(static_cast<double>(a) / s), 0.0, static_cast<double>(count)));
    hi = static_cast<int>(std::clamp(std::floor(static_cast<double>(b) / s) + 1, 0.0, static_cast<double>(count)));
  };
  range(x0, x1, tilesAcross_, c0, c1);
  range(y0, y1, tilesDown_, r0, r1);
}

bool CTerrainMaps::PartInView(int i, int j, int p, int q) const {
  if (!viewKnown_) return true;
  // Texel tx of tile i lies at world i S + (tx - 0.5) texel; the part's texels span whole ones, at any
  // height the ground may take.
  const float s = tileWorldSize_, texel = s / static_cast<float>(tileSize_ - 2);
  const float x0 = static_cast<float>(i) * s, y0 = static_cast<float>(j) * s;
  const CVector3D lo(x0 + (static_cast<float>(PartTexel(p)) - 1) * texel, y0 + (static_cast<float>(PartTexel(q)) - 1) * texel, 0.0f);
  const CVector3D hi(x0 + (static_cast<float>(PartTexel(p + 1)) - 1) * texel, y0 + (static_cast<float>(PartTexel(q + 1)) - 1) * texel,
                     kMaxWorldHeight);
  return BoxTouchesHull(lo, hi, view_);
}

int CTerrainMaps::GetStalePartCountInView() const {
  const DrawWindow& w = drawWindow_;
  if (partsPerSide_ <= 0 || !(tileWorldSize_ > 0.0f) || !(w.x1 >= w.x0) || !(w.y1 >= w.y0)) return 0;
  int c0, c1, r0, r1, count = 0;
  TileRange(w.x0, w.x1, w.y0, w.y1, c0, c1, r0, r1);
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      const CTerrainTile& tile = *tiles_[static_cast<std::size_t>(r * tilesAcross_ + c)];
      int p0, p1, q0, q1;
      PartsUnder(c, r, w.x0, w.y0, w.x1, w.y1, p0, p1, q0, q1);
      for (int q = q0; q < q1; ++q)
        for (int p = p0; p < p1; ++p)
          count += tile.staleParts[static_cast<std::size_t>(q * partsPerSide_ + p)] != 0 && PartInView(c, r, p, q) ? 1 : 0;
    }
  }
  return count;
}

CColorRGBA CTerrainMaps::LandTypeSketch(int index) {
  const CLandType* type = CLandType::AtIndex(index);
  if (type == nullptr || splatsPerVertex_ <= 0) return CColorRGBA{0, 0, 0, 0};
  if (sketches_.size() <= static_cast<std::size_t>(index)) sketches_.resize(static_cast<std::size_t>(index) + 1);
  Sketch& sketch = sketches_[static_cast<std::size_t>(index)];
  if (sketch.type == type && sketch.preview == CTerrainSplat::preview) return sketch.colour;
  // The splats' textures and tints are picked evenly from the lists.
  const auto meanOf = [](const std::vector<CTexture*>& textures) {
    if (textures.empty()) return MeanTexel(nullptr);
    CColorRGBA sum{0, 0, 0, 0};
    for (const CTexture* texture : textures) {
      const CColorRGBA m = MeanTexel(texture);
      sum = CColorRGBA{sum.r + m.r, sum.g + m.g, sum.b + m.b, sum.a + m.a};
    }
    const float n = static_cast<float>(textures.size());
    return CColorRGBA{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
  };
  const CColorRGBA texel = meanOf(type->textures);
  CColorRGBA tint{1, 1, 1, 1};
  if (!type->colors.empty()) {
    tint = CColorRGBA{0, 0, 0, 1};
    for (const CColorRGBA& c : type->colors) tint = CColorRGBA{tint.r + c.r, tint.g + c.g, tint.b + c.b, 1};
    const float n = static_cast<float>(type->colors.size());
    tint = CColorRGBA{tint.r / n, tint.g / n, tint.b / n, 1};
  }
  // How many splats lie over a point on average: their mean area over the ground each one stands for.
  const float fx = static_cast<float>(splatsAcross_) / (cellWidth_ / kSplatSpacing);
  const float fy = static_cast<float>(splatsDown_) / (cellHeight_ / kSplatSpacing);
  const double scale = kBaseHalfSize / std::min(fx, fy) * (CTerrainSplat::preview ? 0.4 : 1.0);
  const double lo = type->min_rad, hi = type->max_rad;
  const double area = 4 * scale * scale * (lo * lo + lo * hi + hi * hi) / 3;
  const double layers = area * splatsPerVertex_ / (static_cast<double>(cellWidth_) * cellHeight_);
  // Blended one over another from black, the layers leave this much of the black showing.
  const double opacity = std::clamp(std::min(1.0, layers) * texel.a, 0.0, 1.0);
  const double cover = 1 - std::pow(1 - opacity, std::max(1.0, layers));
  const double shade = texel.a > 0 ? cover / texel.a : 0.0;
  // The shine pass adds each splat's intensity times its shine texture's alpha.
  double intensity = 0;
  for (float i : type->spec_intensities) intensity += i;
  if (!type->spec_intensities.empty()) intensity /= static_cast<double>(type->spec_intensities.size());
  const double shine = std::clamp(layers * intensity * meanOf(type->spec_textures).a, 0.0, 1.0);
  sketch.type = type;
  sketch.preview = CTerrainSplat::preview;
  sketch.colour = CColorRGBA{static_cast<float>(std::clamp(tint.r * texel.r * shade, 0.0, 1.0)),
                             static_cast<float>(std::clamp(tint.g * texel.g * shade, 0.0, 1.0)),
                             static_cast<float>(std::clamp(tint.b * texel.b * shade, 0.0, 1.0)), static_cast<float>(shine)};
  return sketch.colour;
}

void CTerrainMaps::SketchParts(int i, int j, int q, int p0, int p1) {
  const int t = tileSize_;
  const float s = tileWorldSize_, texel = s / static_cast<float>(t - 2);
  const int a0 = PartTexel(p0), a1 = PartTexel(p1), b0 = PartTexel(q), b1 = PartTexel(q + 1);
  const int w = a1 - a0, h = b1 - b0;
  if (w <= 0 || h <= 0) return;
  // A vertex's splats gather about its cell's centre: a texel blends the four vertices whose cell centres
  // lie around it (the grid's edge ones continued to its edge), and past the grid's edge it is blank.
  // Texel tx of tile i lies at world i S + (tx - 0.5) texel along x, likewise along y.
  struct Place {
    int k;        // the vertex before it, clamped to the grid
    int next;     // the one after it, likewise
    float f;      // its share of the one after
    bool inside;  // within the grid's extent
  };
  const auto place = [texel, s](int tile, int tx, float cell, int count) {
    const float x = static_cast<float>(tile) * s + (static_cast<float>(tx) - 0.5f) * texel;
    const float u = x / cell - 0.5f;
    const float k = std::floor(u);
    const int last = count - 1;
    const int k0 = static_cast<int>(std::clamp(k, 0.0f, static_cast<float>(last)));
    const int k1 = static_cast<int>(std::clamp(k + 1, 0.0f, static_cast<float>(last)));
    return Place{k0, k1, u - k, x >= 0.0f && x <= static_cast<float>(count) * cell};
  };
  std::vector<Place> across;
  across.reserve(static_cast<std::size_t>(w));
  for (int a = a0; a < a1; ++a) across.push_back(place(i, a, cellWidth_, cols_));
  const Place bottom = place(j, b0, cellHeight_, rows_), top = place(j, b1 - 1, cellHeight_, rows_);
  // The vertices' colours, brightened by their heights as their splats are.
  const int k0 = across.front().k, l0 = bottom.k;
  const int gw = across.back().next - k0 + 1, gh = top.next - l0 + 1;
  std::vector<CColorRGBA>& grid = sketchGrid_;
  grid.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), CColorRGBA{0, 0, 0, 0});
  for (int l = 0; l < gh; ++l) {
    for (int k = 0; k < gw; ++k) {
      const std::size_t v = static_cast<std::size_t>(k0 + k) + static_cast<std::size_t>(l0 + l) * static_cast<std::size_t>(cols_);
      const CColorRGBA c = LandTypeSketch(landTypes_[v]);
      const float b = 0.25f * groundHeights_[v] / 20000.0f + 0.875f;
      grid[static_cast<std::size_t>(l * gw + k)] = CColorRGBA{c.r * b, c.g * b, c.b * b, c.a};
    }
  }
  std::vector<unsigned char>& out = sketchTexels_;
  out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  const auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  // Uploaded rows run up from the frame buffer's bottom, that is from texel row b1 - 1 of the pass upwards.
  for (int row = 0; row < h; ++row) {
    const Place y = place(j, b1 - 1 - row, cellHeight_, rows_);
    if (!y.inside) continue;
    const CColorRGBA* low = &grid[static_cast<std::size_t>((y.k - l0) * gw)];
    const CColorRGBA* high = &grid[static_cast<std::size_t>((y.next - l0) * gw)];
    unsigned char* o = &out[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) * 4];
    for (const Place& x : across) {
      if (x.inside) {
        const CColorRGBA &c00 = low[x.k - k0], &c10 = low[x.next - k0], &c01 = high[x.k - k0], &c11 = high[x.next - k0];
        o[0] = byte(BlendCorners(x.f, y.f, c00.r, c10.r, c01.r, c11.r));
        o[1] = byte(BlendCorners(x.f, y.f, c00.g, c10.g, c01.g, c11.g));
        o[2] = byte(BlendCorners(x.f, y.f, c00.b, c10.b, c01.b, c11.b));
        o[3] = byte(BlendCorners(x.f, y.f, c00.a, c10.a, c01.a, c11.a));
      }
      o += 4;
    }
  }
  const CTerrainTile& tile = *tiles_[static_cast<std::size_t>(j * tilesAcross_ + i)];
  glBindTexture(GL_TEXTURE_2D, tile.texture->GetGLName());
  glTexSubImage2D(GL_TEXTURE_2D, 0, a0, t - b1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

void CTerrainMaps::SketchBlankParts() {
  if (partsPerSide_ <= 0 || tileSize_ <= 2 || !(tileWorldSize_ > 0.0f) || glwin::ContextGeneration() == 0) return;
  int c0, c1, r0, r1;
  VisibleTiles(c0, c1, r0, r1);
  bool begun = false;
  GLint bound = 0;
  const int side = partsPerSide_;
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      CTerrainTile& tile = *tiles_[static_cast<std::size_t>(r * tilesAcross_ + c)];
      if (tile.texture == nullptr || tile.texture->GetGLName() == 0) continue;
      // The blank stale parts the view shows (no other can be seen this frame), a run along a row at a time.
      const auto wanted = [&](int p, int q) {
        const std::size_t n = static_cast<std::size_t>(q * side + p);
        return tile.blankParts[n] != 0 && tile.staleParts[n] != 0 && PartInView(c, r, p, q);
      };
      for (int q = 0; q < side; ++q) {
        for (int p = 0; p < side;) {
          if (!wanted(p, q)) {
            ++p;
            continue;
          }
          int end = p + 1;
          while (end < side && wanted(end, q)) ++end;
          if (!begun) {
            begun = true;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
          }
          SketchParts(c, r, q, p, end);
          for (; p < end; ++p) tile.blankParts[static_cast<std::size_t>(q * side + p)] = 0;
        }
      }
    }
  }
  if (!begun) return;
  glPopClientAttrib();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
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
  const bool run = BeginBakeRun();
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
        BakeBudget unbounded = BakeBudget::Unbounded();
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
  EndBakeRun(run);
  ClearPendingMarks();
}
