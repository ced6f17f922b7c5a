#pragma once
// The terrain of one level: a grid of vertices, each with a land type, a ground height and a water depth
// that flows. The world owns exactly one, sizes it when it makes a new level (Create) or reads one (Load),
// updates it every frame, sets its draw window from the camera and shows or hides its three scene members.
// Everything that stands on the ground asks it for heights, slopes, land types and traction, and is listed
// with it through its CTerrainRef.
//
// Units: heights and depths are kept per vertex in stored units, 0..10000 for 0..20 world units (500 a
// world unit); queries that take world coordinates answer in world units. Vertex (col, row) lies at
// (col * cell width, row * cell height) and has the index col + row * cols.
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/ref_registry.h"
#include "platform/vector3d.h"
#include "render/convex_hull.h"
#include "terrain/terrain_drawables.h"
#include "terrain/terrain_ref.h"
#include "terrain/terrain_tiles.h"

class CDecal;
class CDrawParams;
class CLandType;
class CScene;
class CTexture;

// The land-type index of a vertex that has none.
inline constexpr std::uint16_t kNoLandType = 0xFFFF;

class CTerrainMaps : public CRefRegistry<CTerrainRef, CTerrainMaps> {
 public:
  static constexpr float kMaxStoredHeight = 10000.0f;
  static constexpr float kMaxWorldHeight = 20.0f;
  // Seconds of water flow that one water step stands for.
  static constexpr float kWaterStep = 0.025f;
  // The most vertices a level's terrain may have: room for the editor's largest level (1000 x 1000).
  static constexpr std::int64_t kMaxVertices = 1 << 20;

  struct DrawWindow {
    float x0 = -1.0f, y0 = -1.0f, x1 = -1.0f, y1 = -1.0f;
  };

  CTerrainMaps();
  // Detaches every listed reference; the scene members leave their scenes.
  ~CTerrainMaps() override;
  CTerrainMaps(const CTerrainMaps&) = delete;
  CTerrainMaps& operator=(const CTerrainMaps&) = delete;

  // Sizing. SetGridSize replaces every per-vertex array with one of cols x rows entries whose contents
  // the caller fills (land types none, the rest 0 here) and drops what was pending for the old grid.
  void SetGridSize(int cols, int rows, float cellWidth, float cellHeight);
  // A flat grid of one land type (none when landType is null or not listed) at groundHeight stored units,
  // with no water; loads the sky and water textures and makes the heat layer.
  void Create(int cols, int rows, float cellWidth, float cellHeight, const CLandType* landType, float groundHeight,
              float mapValue);

  // Queries; points and vertices outside the grid are answered, never an error.
  // Stored units of one vertex; 0 outside the grid.
  float GetGroundAt(int col, int row) const;
  float GetWaterAt(int col, int row) const;
  // World units at a world point, blended from the four vertices around it (those outside count as 0).
  float GetGroundHeight(float x, float y) const;
  float GetWaterDepth(float x, float y) const;
  // Unit slope vectors from differences 0.1 apart; the water's is built from the depth alone.
  CVector3D GetGroundNormal(float x, float y) const;
  CVector3D GetWaterNormal(float x, float y) const;
  // The column and row of the cell holding a world x or y: the coordinate over the cell size truncated toward
  // zero, -1 (off every grid) where no int holds it.
  int ColumnOf(float x) const;
  int RowOf(float y) const;
  // The level's extent on the ground: columns times cell width by rows times cell height.
  float GetExtentX() const { return static_cast<float>(cols_) * cellWidth_; }
  float GetExtentY() const { return static_cast<float>(rows_) * cellHeight_; }
  // Whether the point lies inside the extent, its border excluded: where the editor places things.
  bool IsInsideExtent(float x, float y) const;
  // The ground stands whole only from the first vertex to the last, (columns - 1) x cell width by (rows - 1)
  // x cell height: over the last cell of the extent it falls away to height 0.
  float GetGroundEndX() const { return static_cast<float>(cols_ - 1) * cellWidth_; }
  float GetGroundEndY() const { return static_cast<float>(rows_ - 1) * cellHeight_; }
  // The nearest point to (x, y) from which a body of the radius lies wholly over the ground, its edge at
  // most on the ground's (the point itself when it does; the ground's middle on an axis too short for the
  // body); a point that is no number goes to the low side. Unchanged while there is no grid.
  void MoveOntoGround(float& x, float& y, float radius) const;
  // The vertex's land-type index, -1 outside the grid or where it has none.
  std::int16_t GetLandTypeAt(int col, int row) const;
  // The land type's traction; 1.0 outside the grid or where the vertex has no loaded land type.
  float GetTraction(int col, int row) const;
  // (1 - fx)(1 - fy) c00 + fx (1 - fy) c10 + (1 - fx) fy c01 + fx fy c11, in floats.
  static float BlendCorners(float fx, float fy, float c00, float c10, float c01, float c11);

  // The part of the map the ground and water drawings cover, corrected to lie in the map: a start below
  // 0 or past its end becomes 0, then an end past the map or before the start becomes the map's size.
  // Called once a frame before drawing, it also renews the frame's budget of tile bakes (splats and time).
  void SetDrawWindow(float x0, float y0, float x1, float y1);
  const DrawWindow& GetDrawWindow() const { return drawWindow_; }

  // Puts the ground and water into the scene's renderables and the heat shimmer into its drawables,
  // taking them out of any other scene first; members already there stay where they are.
  void AddToScene(CScene* scene);
  // Takes out of this scene those members that are in it.
  void RemoveFromScene(CScene* scene);

  // Once a frame: one water step when the countdown has run below 0 (and kWaterStep back on it), else the
  // countdown runs down by dt; so never more than one step a frame. Then the pending ground marks.
  void Update(float dt);

  // Water (terrain_water.cpp). One step of the flow over the whole grid; the editor's and the stirring
  // objects' changes of depth, in stored units. Coordinates outside the grid change nothing.
  void StepWater();
  void SetWaterDepth(int col, int row, float depth);
  // A flat surface at level world units (clamped to 0..20) wherever it is above the ground; nothing where
  // not. Every velocity 0.
  void SetWaterLevel(float level);
  // The whole 4-connected wet region (depth above 0.1) of the vertex set to one depth; nothing on a dry one.
  void SetPoolDepth(int col, int row, float depth);
  void AddWater(int col, int row, float amount);

  // Edits (terrain_edits.cpp); each renews the splats of what it changes.
  // Clamped to 0..10000 stored units.
  void RaiseGround(int col, int row, float delta);
  // Stored as given, unclamped: the editor's own tools keep it in range.
  void SetGround(int col, int row, float height);
  // The 4-connected area of the start vertex's land type takes the new one.
  void FillLandType(int col, int row, int landType);
  // SetLandType of the vertex (col, row); nothing outside the grid.
  void SetLandTypeAt(int col, int row, int landType);
  // The program-wide switch that draws splats at 0.4 of their size; a change drops this terrain's tiles.
  void SetSplatPreview(bool on);
  static bool GetSplatPreview() { return CTerrainSplat::preview; }

  // Tiles and splats (terrain_tiles.cpp).
  // Makes ceil(width / tileSize) x ceil(height / tileSize) tiles of tileSize texels, none up to date.
  void SetTextureDetail(int width, int height, int tileSize);
  // The detail levels (gfx_terrain_detail) the ground is drawn at: level d is d x 255 texels a side, in
  // d x d tiles of 256 x 256. Below 1 there is no tile to draw. The top is the Options slider's: the meadow
  // plays there at three quarters of its frame rate at level 4 in under 200 MB, while at 64 the tiles'
  // textures took 1.4 GB and each frame four times as long (at 400, 40 GB).
  static constexpr int kMinDetailLevel = 1;
  static constexpr int kMaxDetailLevel = 11;
  // False (and nothing touched) for a vertex outside the grid or the land type it already has.
  bool SetLandType(int vertex, int landType);
  void RebuildAllSplats();
  // Remakes the vertex's splats from its land type (none without one) and marks the tiles they touch
  // (none while every tile waits to be rebuilt anyway).
  void RebuildVertexSplats(int vertex);
  // Rebuilds every tile not up to date (every tile under the rebuild-all flag): its texture from the
  // splats (while splat baking is on, or under rebuild-all) and always its mesh. Bakes the whole map.
  void UpdateTiles();
  // The same for the meshes, but bakes only the stale texture parts under the draw window, those the
  // view shows first (as the ground's drawing last saw it) and nearest the window's centre first, and of those only while splatBudget lasts or, past it, while the parts foreseen fit in
  // seconds (a part begun is finished; the splats drawn and the time taken are taken from the budgets):
  // the ground's drawing calls it in every pass with what is left of the frame's budgets, so that a large
  // map costs a frame what its view shows, and no frame much more than its time. A part once baked holds
  // exactly what UpdateTiles bakes there. Stale parts of the tiles drawn that show nothing of their ground
  // yet are then sketched in their land types' colours, so that the ground never shows blank (black) or
  // another level's picture while it waits. True when nothing under the window is left stale.
  bool UpdateVisibleTiles(std::int64_t& splatBudget, double& seconds);
  // The same with no time past the splats.
  bool UpdateVisibleTiles(std::int64_t& splatBudget);
  // On: bakes draw each run of splats in drawing order that shares a texture as one draw of six corners a
  // splat, the plain way, whose pictures the batched bakes match exactly (program-wide; tests compare them).
  static inline bool plainBakes = false;
  // Splats the ground's drawing bakes in one frame (from one SetDrawWindow to the next) whatever they
  // cost; and the seconds it may spend on bakes in all: what the last frame left of kFrameSeconds besides
  // its own bakes, within the bounds. Both only pace the bakes: what a part holds once baked is the same.
  static constexpr std::int64_t kFrameSplatBudget = 2500;
  static constexpr double kFrameSeconds = 0.075;
  static constexpr double kMinFrameBakeSeconds = 0.01;
  static constexpr double kMaxFrameBakeSeconds = 0.055;
  // Texture parts a tile side is cut into (0 before the first tile update), and how many wait for a bake.
  int GetPartsPerSide() const { return partsPerSide_; }
  int GetStalePartCount() const;
  // Of those, the ones the view shows: under the draw window and, once the ground has been drawn since it
  // was set, within the view it was drawn in. None once the view shows its full bake.
  int GetStalePartCountInView() const;
  // Off: tile updates keep the baked textures (and the marks in them) and remake meshes only.
  void SetSplatBaking(bool on) { splatBaking_ = on; }
  // Terrain updates since the ground was last edited (raised or set): immobile objects keep re-snapping to
  // the ground while it is below 2, so that they follow an edit once and then stand still.
  std::int32_t GetUpdatesSinceGroundEdit() const { return updatesSinceGroundEdit_; }
  bool GetSplatBaking() const { return splatBaking_; }
  // Takes ownership of a ground mark; it is baked and deleted at the next update. While the most ground marks
  // the world holds wait already (world/world_bounds.h), the mark is deleted at once instead, unbaked.
  void AddMark(CDecal* mark);
  // Whether one more mark would wait for its bake: a maker whose mark costs work before it is handed over (a
  // swirl captures the ground under it) asks first.
  bool HasRoomForMark() const;
  // Draws the pending marks into the tiles they overlap, then deletes them. Without tiles they are
  // deleted unbaked.
  void BakePendingMarks();
  // Deletes the pending marks unbaked.
  void ClearPendingMarks();
  std::size_t PendingMarkCount() const { return pendingMarks_.size(); }
  // The i-th pending mark in the order they came, null past the end.
  const CDecal* GetPendingMark(std::size_t i) const { return i < pendingMarks_.size() ? pendingMarks_[i].get() : nullptr; }
  // Drawing into tile (i, j)'s texture, in texels with y downwards; clear starts from transparent black,
  // else from the tile's content.
  void BeginTileBake(int i, int j, bool clear);
  void EndTileBake();
  // World units onto the texels of tile (i, j), with a one-texel border.
  void ApplyTileTransform(int i, int j) const;

  // The side of a square of the tiles' meshes in world units (-1 without tiles). The meshes sample the
  // ground's heights at their own vertices, so the triangle drawn over a point may rise to a height read
  // up to one step away from it.
  float GroundMeshStep() const;
  // How far the tiles reach from the origin: the grid's own size, or more along a side that a tile
  // straddles, since every tile draws its whole square (flat at height 0 past the grid).
  void GetTiledExtent(float& width, float& height) const;
  int GetTileSize() const { return tileSize_; }
  int GetTilesAcross() const { return tilesAcross_; }
  int GetTilesDown() const { return tilesDown_; }
  float GetTileWorldSize() const { return tileWorldSize_; }
  int GetTileCount() const { return static_cast<int>(tiles_.size()); }
  CTerrainTile* GetTile(int index) const { return tiles_[static_cast<std::size_t>(index)].get(); }
  int GetSplatsAcross() const { return splatsAcross_; }
  int GetSplatsDown() const { return splatsDown_; }
  int GetSplatsPerVertex() const { return splatsPerVertex_; }
  const std::vector<CTerrainSplat>& GetSplats() const { return splats_; }

  // Drawing (terrain_draw.cpp). The ground's tiles under the draw window, with the pass's material and
  // the sphere-mapped shine that the tile alpha masks; brings the tiles up to date first when the pass
  // asks for texturing.
  void DrawGround(const CDrawParams& params);
  // The ground's back faces in black, shifted (0, 0.3, 0.42): the dark rim of ridges.
  void DrawGroundStrokes(CVector3D eye);
  // The translucent water sheet over the draw window; nothing in an additive pass.
  void DrawWater(const CDrawParams& params);
  // The water sheet over the draw window, one vertex of margin each side: positions (world units; dry
  // vertices sunk under the ground), normals and alphas by the water's thickness, window row by row.
  struct WaterSheet {
    int c0 = 0, r0 = 0, cols = 0, rows = 0;
    std::vector<CVector3D> positions, normals;
    std::vector<float> alphas;
    std::vector<float> lift;  // scratch of the shore smoothing
  };
  // False, with an empty sheet, when the window has fewer than two columns or rows.
  bool BuildWaterSheet(WaterSheet& sheet) const;
  // The vertices [c0, c1) x [r0, r1) the sheet covers; false when they are fewer than two a side.
  bool WaterSheetRange(int& c0, int& c1, int& r0, int& r1) const;
  // Whether the sheet over those vertices is clear (alpha 0) everywhere, as far from all water.
  bool WaterSheetIsClear(int c0, int c1, int r0, int r1) const;
  // The heat shimmer. Nothing ever fills its grid, so it draws nothing.
  void DrawHeat();

  // The heat shimmer's members: a grid of drifting points that would distort the frame; kept empty.
  struct HeatRecord {
    float startX = 0, startY = 0, endX = 0, endY = 0, elapsed = 0, duration = 0, unused = 0;
  };
  bool heatOn = false;
  std::vector<HeatRecord> heatGrid;
  int heatGridWidth = -1, heatGridHeight = -1;
  int heatRecordCount = -1;
  int heatOriginCol = 0, heatOriginRow = 0;

  // The terrain section of the level body (terrain_section.cpp). Save: false only when the stream failed.
  // Load: replaces the whole terrain when the section reads whole and names only loaded land types;
  // otherwise false with the terrain as it was, and `stop`, when given, says what was being read, at which
  // byte, and what stood there.
  bool Save(std::ostream& out) const;
  bool Load(std::istream& in, std::string* stop = nullptr);

  int GetCols() const { return cols_; }
  int GetRows() const { return rows_; }
  int GetVertexCount() const { return vertexCount_; }
  float GetCellWidth() const { return cellWidth_; }
  float GetCellHeight() const { return cellHeight_; }
  float GetMapValue() const { return mapValue_; }
  // Whether the grid has been sized.
  bool HasGrid() const { return cols_ > 0 && rows_ > 0; }
  // The land-type index of every vertex in vertex order (kNoLandType: none); empty before the first sizing.
  const std::vector<std::uint16_t>& GetLandTypeGrid() const { return landTypes_; }
  const std::vector<float>& GetGroundGrid() const { return groundHeights_; }
  const std::vector<float>& GetWaterGrid() const { return waterDepths_; }
  const std::vector<float>& GetVelocityGrid() const { return velocity_; }
  const std::vector<std::int32_t>& GetActiveGrid() const { return active_; }

  CTexture* GetSkyTexture() const { return sky_; }
  CTexture* GetWaterRippleTexture() const { return waterRipple_; }
  // The water's ripple texture, as the level's information chooses it; null for none.
  void SetWaterRippleTexture(CTexture* texture) { waterRipple_ = texture; }
  CTexture* GetWaterSparkleTexture() const { return waterSparkle_; }
  CTexture* GetHeatLayerTexture() const { return heatLayer_; }

  float GetWaterCountdown() const { return waterCountdown_; }
  // How many water steps have run since construction.
  std::uint64_t GetWaterStepCount() const { return waterSteps_; }
  // Set by every sizing: the ground's tiles are all to be made again.
  bool IsRebuildAllPending() const { return rebuildAll_; }

  CTerrainGround& GetGround() { return ground_; }
  CTerrainWater& GetWater() { return water_; }
  CTerrainHeat& GetHeat() { return heat_; }

 private:
  float SampleWorld(const std::vector<float>& values, float x, float y) const;
  // Widens the box of vertices the water step visits to take in the given columns and rows.
  void WakeWater(int c0, int r0, int c1, int r1);
  float ValueAt(const std::vector<float>& values, int col, int row) const;
  // The vertex index of (col, row), or -1 outside the grid.
  int VertexIndex(int col, int row) const;
  // Both renderables' boxes and matrices are stale and they draw again.
  void MarkRenderablesChanged();
  void MakeHeatLayer();
  // The tiles whose squares meet the world rectangle; each goes out of date and drops its list.
  void MarkTilesUnder(float x0, float y0, float x1, float y1);
  // The tile range under the draw window; empty before the tile size is known.
  void VisibleTiles(int& c0, int& c1, int& r0, int& r1) const;
  void DrawVisibleTiles() const;
  // The side of a tile in world units: the larger of the map's sides over the tile count.
  float ComputeTileWorldSize() const;
  // Squares along a tile's side in its mesh.
  int TileMeshCells(float tileWorldSize) const;
  // What a frame may still spend on bakes: splats it bakes whatever they cost, and beyond them time.
  struct BakeBudget {
    std::int64_t splats;
    double seconds;
    bool Lasts() const { return splats > 0 || seconds > 0; }
    static BakeBudget Unbounded() {
      return {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<double>::infinity()};
    }
  };
  // A stale part waiting under a view: whether the view shows it, its centre's squared distance from the
  // window's centre, its tile's index and its own.
  struct WaitingPart {
    bool unseen;  // outside the view
    float distance;
    int tile, part;
  };
  // The whole of tile (i, j)'s texture in one pass.
  void BakeTileTexture(int i, int j);
  // A run of bakes: the frame-buffer area the passes draw in is saved at the first pass and drawn back at
  // the end of the run, once, instead of at every pass. Runs do not nest: an inner begin and end do nothing.
  // True when this begin opened the run.
  bool BeginBakeRun();
  void EndBakeRun(bool opened);
  // The common start of both updates: tile size, part grid, stale parts and meshes. False without tiles.
  bool RefreshTiles();
  // Bakes the stale parts of the tiles under the world rectangle, nearest its centre first, while the
  // budget lasts (at least one part when it lasts at the call); true when none of them is left stale.
  bool BakeStaleParts(float x0, float y0, float x1, float y1, BakeBudget& budget);
  // Bakes the listed stale parts of tile (i, j) in one pass, in order (each with those of its block), the
  // first whatever it costs and each next while the budget's splats last or its time lasts for it; the
  // list keeps the parts baked. The splats drawn and the pass's time are taken from the budget. True when
  // every listed part was baked.
  // The GL draws each rectangle while the next is chosen and its arrays made. Left open, the pass's
  // drawing may still go on in the GL when the call returns (its copy into the tile not yet made):
  // FinishBakePass ends it, as the next pass does once its first rectangle is ready to draw. Time is taken
  // from the budget as it is spent; FinishBakePass answers its own.
  bool BakeTileParts(int i, int j, std::vector<int>& parts, BakeBudget& budget, bool leaveOpen = false);
  double FinishBakePass(BakeBudget& budget);
  // Writes a sketch of their ground into the blank stale parts that the view shows of the tiles drawn.
  void SketchBlankParts();
  // Parts [p0, p1) of row q of tile (i, j) in their land types' colours (see LandTypeSketch), blended
  // between vertices.
  void SketchParts(int i, int j, int q, int p0, int p1);
  // What a land type's splats look like from afar, over transparent black as a bake starts: the mean
  // colour of its splats (before the ground's height brightens them) times their cover, and their mean
  // summed shine in alpha. Transparent black for no land type.
  CColorRGBA LandTypeSketch(int index);
  // The splats of tile (i, j)'s bake that may reach the world rectangle, in drawing order.
  void CollectTileSplats(int i, int j, float x0, float y0, float x1, float y1, std::vector<CTerrainSplat*>& out) const;
  // What both passes of a bake draw: each pass's splats' corners, texture coordinates and colours batch by
  // batch, with each batch's texture and where it starts.
  struct BakeArrays {
    struct Pass {
      int count = 0;  // splats the pass draws
      std::vector<float> vertices, texCoords, colours;
      std::vector<unsigned> indices;
      std::vector<CTexture*> batchTextures;
      std::vector<int> batchStart;
      // Scratch of the making.
      std::vector<const CTerrainSplat*> drawn;
      std::vector<float> turns;
      std::vector<CTexture*> slotTextures;
      std::vector<std::vector<int>> slotBatches;
      std::vector<int> boxes, latest, batchOf, next, spans;
    } passes[2];
    std::vector<float> allTurns;
  };
  // Both passes of tile (i, j)'s bake over the collected splats, under the tile transform: the arrays are
  // made without the GL, then drawn.
  void MakeBakeArrays(int i, int j, const std::vector<CTerrainSplat*>& splats, BakeArrays& out) const;
  static void DrawBakeArrays(const BakeArrays& arrays);
  void DrawBakePasses(int i, int j, const std::vector<CTerrainSplat*>& splats);
  // The splats are left as drawn in the shine pass, as drawing them one by one leaves them.
  static void MarkSpecularPass(const std::vector<CTerrainSplat*>& splats);
  // The texel range [t0, t1) of part p along a side.
  int PartTexel(int p) const { return p * tileSize_ / partsPerSide_; }
  // The tiles [c0, c1) x [r0, r1) whose squares meet the world rectangle.
  void TileRange(float x0, float x1, float y0, float y1, int& c0, int& c1, int& r0, int& r1) const;
  // Whether the view the ground was last drawn in (any, before it is known) shows part (p, q) of tile (i, j).
  bool PartInView(int i, int j, int p, int q) const;
  // Part indices of tile (i, j) whose texels meet the world rectangle.
  void PartsUnder(int i, int j, float x0, float y0, float x1, float y1, int& p0, int& p1, int& q0, int& q1) const;
  void BuildTileMesh(CTerrainTile& tile, float x0, float y0);

  int cols_ = -1;
  int rows_ = -1;
  int vertexCount_ = -1;
  float cellWidth_ = -1.0f;
  float cellHeight_ = -1.0f;

  std::vector<std::uint16_t> landTypes_;
  std::vector<float> groundHeights_;
  std::vector<float> waterDepths_;
  std::vector<float> velocity_;
  std::vector<std::int32_t> wet_;
  std::vector<std::int32_t> active_;

  // The box (inclusive, empty when c0 > c1) outside which every vertex is dry, still and inactive.
  int waterC0_ = 0, waterR0_ = 0, waterC1_ = -1, waterR1_ = -1;
  float mapValue_ = 0.0f;
  float waterCountdown_ = 0.0f;
  std::uint64_t waterSteps_ = 0;
  DrawWindow drawWindow_;
  bool rebuildAll_ = false;

  std::vector<std::unique_ptr<CTerrainTile>> tiles_;
  int tileSize_ = -1;
  int tilesAcross_ = -1;
  int tilesDown_ = -1;
  float tileWorldSize_ = -1.0f;
  int detailWidth_ = -1;
  int detailHeight_ = -1;
  bool splatBaking_ = true;
  std::int32_t updatesSinceGroundEdit_ = 0;
  // The GL context the tile textures were last baked in: blank textures come back black in a new one.
  unsigned bakedGeneration_ = 0;
  std::vector<std::unique_ptr<CDecal>> pendingMarks_;
  int splatsAcross_ = -1;
  int splatsDown_ = -1;
  int splatsPerVertex_ = -1;
  std::vector<CTerrainSplat> splats_;
  CDrawList splatDrawList_;
  int partsPerSide_ = 0;
  std::int64_t frameBakeBudget_ = kFrameSplatBudget;
  double frameBakeSeconds_ = kMinFrameBakeSeconds;
  // When the frame began (SetDrawWindow, seconds on a steady clock; negative before the first) and the
  // seconds its bakes were given.
  double frameStart_ = -1.0;
  // The view of the frame's textured ground pass, from the GL matrices it was drawn with.
  CConvexHull view_;
  bool viewKnown_ = false;
  double frameBakeGiven_ = kMinFrameBakeSeconds;
  // Seconds a bake pass takes per splat drawn, as the last passes took them: how many parts a pass may
  // take on within the time left.
  double bakeSecondsPerSplat_ = 2e-6;
  // Of that, the seconds a pass's end waited for the GL per splat: what a pass left drawing still costs.
  double rasterSecondsPerSplat_ = 0.5e-6;
  // A pass is left open (drawing), with its splats and the seconds it took until then.
  bool passOpen_ = false;
  std::int64_t openPassSplats_ = 0;
  double openPassSeconds_ = 0;
  // A run of bakes is open, and the frame-buffer area of its passes is saved.
  bool bakeRun_ = false, bakeRunSaved_ = false;
  std::vector<WaitingPart> waitingParts_;
  // Each land type's sketch by index, with the land type it was taken from (remade when another takes the
  // index).
  struct Sketch {
    const CLandType* type = nullptr;
    bool preview = false;
    CColorRGBA colour{0, 0, 0, 0};
  };
  std::vector<Sketch> sketches_;
  std::vector<unsigned char> sketchTexels_;
  std::vector<CColorRGBA> sketchGrid_;
  // How far any splat has reached from its vertex (centre offset plus its rotated half-size), per axis.
  float splatReach_ = 0.0f;
  std::vector<CTerrainSplat*> bakeSplats_, blockSplats_;
  BakeArrays bakeArrays_;
  WaterSheet waterSheet_;

  CTexture* sky_ = nullptr;
  CTexture* waterRipple_ = nullptr;
  CTexture* waterSparkle_ = nullptr;
  CTexture* heatLayer_ = nullptr;

  CTerrainGround ground_{this};
  CTerrainWater water_{this};
  CTerrainHeat heat_{this};
};

// The texture folder (the string global path_texture), or null after the store's box when it is missing.
const std::string* TerrainTextureFolder();
// A terrain texture's name as the level stores it: below the texture folder, "" for none, and whole when it
// does not lie in that folder (or there is no folder setting).
std::string TerrainTextureName(const CTexture* texture);
// The texture of a stored name, from the texture folder: null for "", without a folder setting, or when
// the file cannot be loaded (the texture's own box says so).
CTexture* TerrainTexture(const std::string& name);
