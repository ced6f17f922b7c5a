#pragma once
// The ground's look is painted, not tiled from one texture: every vertex owns a few splats (tinted,
// jittered, rotated squares of its land type's textures), which are baked once into the textures of square
// tiles that cut up the map. A tile keeps its own texture and its own mesh over the ground heights,
// compiled into a display list.
#include <cstdint>
#include <vector>

#include "gui/color.h"
#include "platform/display_list.h"
#include "platform/drawable.h"
#include "platform/vector3d.h"

class CTexture;
class CTerrainTile;

// One splat: drawn in the colour pass with its tinted texture, in the specular pass with its specular
// texture writing its intensity into the tile's alpha (the ground's shine mask).
class CTerrainSplat : public CDrawable {
 public:
  // Splats are drawn at 0.4 of their size while the level editor previews them (program-wide).
  static inline bool preview = false;
  // The specular pass draws nothing below this intensity.
  static constexpr float kMinSpecular = 0.0005f;

  void Draw() override;
  float GetDepth() const override { return depth; }

  float x = 0, y = 0;
  float depth = 0;
  float halfSize = 0;
  float rotation = 0;  // degrees about the vertical axis
  CColorRGBA colour{0, 0, 0, 1};
  CTexture* texture = nullptr;
  float specularIntensity = 0;
  CTexture* specularTexture = nullptr;
  int landType = 0;
  bool specularPass = false;
};

// The tile's mesh as one display list, compiled from the tile's arrays.
class CTerrainTileList : public CDisplayList {
 public:
  explicit CTerrainTileList(CTerrainTile* tile) : tile_(tile) {}
  void Build(int& listBase, int& count) override;

 private:
  CTerrainTile* tile_;
};

class CTerrainTile {
 public:
  // When false, drawing a tile leaves the bound texture alone (the ground's sphere-map pass binds its own).
  static inline bool bindTexture = true;

  // A width x height anonymous texture made at full detail; not up to date.
  CTerrainTile(int width, int height);
  ~CTerrainTile();
  CTerrainTile(const CTerrainTile&) = delete;
  CTerrainTile& operator=(const CTerrainTile&) = delete;

  // Binds the texture (when the binding flag is set), filters it linearly and calls the list, compiling
  // it first when there is none. The caller has the vertex, normal and texture-coordinate arrays enabled.
  void Draw();

  CTerrainTileList displayList{this};
  CTexture* texture = nullptr;
  // The mesh: false whenever it must be made again.
  bool upToDate = false;
  // The texture is baked in square parts (parts a side set by the terrain, row-major), each when it is first
  // seen: a stale part waits for its bake; a dirty one lies under an edit that the next update makes
  // stale (or, with splat baking off, forgets).
  std::vector<std::uint8_t> staleParts;
  std::vector<std::uint8_t> dirtyParts;
  // Stale parts whose texels show nothing of their ground (a blank texture, or the picture of the level the
  // tiles were baked for before): sketched in their land types' colours before the tile is drawn. A part
  // made stale by an edit keeps its own picture from before the edit meanwhile.
  std::vector<std::uint8_t> blankParts;
  std::vector<float> texCoords;  // (u, v) per mesh vertex
  std::vector<CVector3D> normals;
  std::vector<CVector3D> vertices;
  int stripLength = -1;
};
