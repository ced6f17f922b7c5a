/*
 * Sets up the terrain, connects it to a scene and moves it forward in time. Create first has
 * SetGridSize size and reset the per-vertex arrays, then fills in land type and height, and only
 * after that rebuilds the splats and fetches the textures. Ground marks wait in a queue owned by
 * the terrain until Update has them baked or a new grid drops them. The scene receives the
 * addresses of the terrain's own members, so they must be taken out of it before the terrain goes
 * away.
 */
#include "terrain/terrain_maps.h"

#include <limits>

#include "effects/decal.h"
#include "jas/globals.h"
#include "platform/sys/large_arrays.h"
#include "platform/texture.h"
#include "render/scene.h"
#include "terrain/land_type.h"
#include "world/world_bounds.h"

namespace {

// The heat shimmer's work texture, made again with every new grid.
constexpr const char* kHeatLayerName = "HeatLayer";
constexpr int kHeatLayerSize = 512;

}  // namespace

const std::string* TerrainTextureFolder() { return JasGlobalStore.GetString("path_texture"); }

// Cuts the texture folder off the front, giving the short name that TerrainTexture turns back into
// a texture. A name from elsewhere is returned whole, and a null texture gives an empty one.
std::string TerrainTextureName(const CTexture* texture) {
  if (texture == nullptr) return "";
  std::string name = texture->GetName();
  const std::string* folder = TerrainTextureFolder();
  if (folder != nullptr && name.starts_with(*folder)) name.erase(0, folder->size());
  return name;
}

CTexture* TerrainTexture(const std::string& name) {
  if (name.empty()) return nullptr;
  const std::string* folder = TerrainTextureFolder();
  return folder != nullptr ? GetTexture((*folder + name).c_str()) : nullptr;
}

CTerrainMaps::CTerrainMaps() = default;

CTerrainMaps::~CTerrainMaps() {
  DetachAll();
  ClearPendingMarks();
  while (!tiles_.empty()) tiles_.pop_back();
}

void CTerrainMaps::SetGridSize(int cols, int rows, float cellWidth, float cellHeight) {
  // A new grid is new ground.
  updatesSinceGroundEdit_ = 0;
  cols_ = cols;
  rows_ = rows;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  // Both sizes are widened before multiplying. If either is zero or negative the count is 0 and
  // the arrays end up empty.
  const std::size_t count = cols > 0 && rows > 0 ? static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) : 0;
  vertexCount_ = static_cast<int>(count);
  ClearPendingMarks();
  largearrays::Refill(landTypes_, count, kNoLandType);
  largearrays::Refill(groundHeights_, count, 0.0f);
  largearrays::Refill(waterDepths_, count, 0.0f);
  largearrays::Refill(velocity_, count, 0.0f);
  largearrays::Refill<std::int32_t>(wet_, count, 0);
  largearrays::Refill<std::int32_t>(active_, count, 0);
  // An end before its start means an empty water box, which WaterSheetIsClear takes as no water
  // anywhere.
  waterC0_ = 0, waterR0_ = 0, waterC1_ = -1, waterR1_ = -1;
  rebuildAll_ = true;
}

void CTerrainMaps::Create(int cols, int rows, float cellWidth, float cellHeight, const CLandType* landType,
                          float groundHeight, float mapValue) {
  SetGridSize(cols, rows, cellWidth, cellHeight);
  mapValue_ = mapValue;
  // A level begun before any land type was loaded has none anywhere rather than a made-up index.
  std::uint16_t index = kNoLandType;
  // The type is accepted only if the table holds this same object at its index; otherwise the
  // vertices keep kNoLandType.
  if (landType != nullptr && CLandType::AtIndex(landType->index) == landType)
    index = static_cast<std::uint16_t>(landType->index);
  std::fill(landTypes_.begin(), landTypes_.end(), index);
  std::fill(groundHeights_.begin(), groundHeights_.end(), groundHeight);
  RebuildAllSplats();
  MarkRenderablesChanged();
  sky_ = TerrainTexture("sky_01.tga");
  waterSparkle_ = TerrainTexture("water_sparkle.tga");
  waterRipple_ = TerrainTexture("water_ripple.tga");
  MakeHeatLayer();
}

void CTerrainMaps::MarkRenderablesChanged() {
  for (CRenderable* r : {static_cast<CRenderable*>(&ground_), static_cast<CRenderable*>(&water_)}) {
    r->MarkMoved();
    r->MarkReshaped();
    r->renderCountdown = 2;
  }
}

// Takes ownership of the mark: it is deleted at once if the queue is full, so the caller must not
// use it afterwards.
void CTerrainMaps::AddMark(CDecal* mark) {
  if (mark == nullptr) return;
  // Marks pile up while nothing bakes them (a world held by a conversation, with its scripts making them on).
  if (!HasRoomForMark()) {
    delete mark;
    return;
  }
  pendingMarks_.emplace_back(mark);
}

bool CTerrainMaps::HasRoomForMark() const {
  return pendingMarks_.size() < static_cast<std::size_t>(WorldMadeBound(EWorldMade::kGroundMark).most);
}

void CTerrainMaps::ClearPendingMarks() {
  while (!pendingMarks_.empty()) pendingMarks_.pop_back();
}

void CTerrainMaps::MakeHeatLayer() { heatLayer_ = CreateNamedTexture(kHeatLayerName, kHeatLayerSize, kHeatLayerSize); }

void CTerrainMaps::AddToScene(CScene* scene) {
  if (scene == nullptr) return;
  scene->AddRenderable(&ground_);
  scene->AddRenderable(&water_);
  scene->AddDrawable(&heat_);
}

void CTerrainMaps::RemoveFromScene(CScene* scene) {
  if (scene == nullptr) return;
  scene->Unregister(&ground_);
  scene->Unregister(&water_);
  scene->UnregisterDrawable(&heat_);
}

// Takes at most one water step per call. Adding kWaterStep, rather than setting it, carries the
// overshoot over: a countdown of -0.01 becomes kWaterStep - 0.01.
void CTerrainMaps::Update(float dt) {
  if (waterCountdown_ < 0.0f) {
    StepWater();
    waterCountdown_ += kWaterStep;
  } else {
    waterCountdown_ -= dt;
  }
  // Stops at the largest value, as counting past it would overflow a signed integer.
  if (updatesSinceGroundEdit_ < std::numeric_limits<std::int32_t>::max()) ++updatesSinceGroundEdit_;
  BakePendingMarks();
}

