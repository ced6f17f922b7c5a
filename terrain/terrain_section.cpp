// The terrain section of the level body: the map-wide value, the names of the sky and water textures
// (below the texture folder), a table naming the land types the grid uses, the grid size and one record
// per vertex. Land types are stored by name, so a level reads right whatever order the land types were
// loaded in: the reader maps the stored ids to the positions of the loaded land types.
//
//   float32 map-wide value
//   string  sky texture, water ripple texture, water sparkle texture ("" for none)
//   int16   n, then n x {int16 id, string land-type name}, ascending ids
//   int32   cols, rows;  float32 cell width, cell height
//   cols x rows x {int16 land-type id (-1: none), int16 ground, int16 water depth}, stored units
//
// Little-endian, strings NUL-terminated.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "jas/numeric.h"
#include "platform/binary_stream.h"
#include "platform/byte_order.h"
#include "platform/paths.h"
#include "platform/readable_text.h"
#include "platform/sys/large_arrays.h"
#include "platform/texture.h"
#include "runtime/number_limits.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"
#include "world/read_stop.h"

namespace {

constexpr std::size_t kVertexRecordBytes = 6;
// Smallest table entry: an id and an empty name.
constexpr std::uint64_t kMinEntryBytes = 3;
constexpr std::int16_t kNoneId = -1;

// A height or depth as its record stores it: truncated toward zero into 0..32767.
std::int16_t StoredUnits(float value) { return std::max<std::int16_t>(0, SaturateToInt<std::int16_t>(value)); }

}  // namespace

bool CTerrainMaps::Save(std::ostream& out) const {
  WriteLeFloat(out, mapValue_);
  for (const CTexture* texture : {sky_, waterRipple_, waterSparkle_}) WriteCString(out, TerrainTextureName(texture));

  // The id a vertex's land type is written under: its index while a land type of that index is listed,
  // else none (a vertex without one, or one whose land type has been unloaded, has no name to store).
  // Every listed index below Count() names a land type, so the count is asked once, not per vertex.
  const int listed = CLandType::Count();
  auto storedId = [listed](std::uint16_t index) {
    return index < 0x7fff && index < listed ? static_cast<std::int16_t>(index) : kNoneId;
  };
  // The land types in use, by id: a mark per index rather than a map lookup per vertex (a level may have a
  // million vertices and a handful of land types).
  std::vector<bool> used;
  for (std::uint16_t index : landTypes_) {
    const std::int16_t id = storedId(index);
    if (id == kNoneId) continue;
    if (static_cast<std::size_t>(id) >= used.size()) used.resize(static_cast<std::size_t>(id) + 1, false);
    used[static_cast<std::size_t>(id)] = true;
  }
  std::int16_t entries = 0;
  for (bool u : used) entries = static_cast<std::int16_t>(entries + (u ? 1 : 0));
  WriteLeS16(out, entries);
  for (std::size_t id = 0; id < used.size(); ++id) {
    if (!used[id]) continue;
    WriteLeS16(out, static_cast<std::int16_t>(id));
    WriteCString(out, CLandType::AtIndex(static_cast<int>(id))->name);
  }

  WriteLeS32(out, cols_);
  WriteLeS32(out, rows_);
  WriteLeFloat(out, cellWidth_);
  WriteLeFloat(out, cellHeight_);
  // In slices, so a large grid needs no second copy of its records.
  constexpr std::size_t kSlice = 8192;
  std::uint8_t records[kSlice * kVertexRecordBytes];
  for (std::size_t first = 0; first < landTypes_.size(); first += kSlice) {
    const std::size_t count = std::min(kSlice, landTypes_.size() - first);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t v = first + i;
      std::uint8_t* record = records + i * kVertexRecordBytes;
      StoreLe16(record, static_cast<std::uint16_t>(storedId(landTypes_[v])));
      StoreLe16(record + 2, static_cast<std::uint16_t>(StoredUnits(groundHeights_[v])));
      StoreLe16(record + 4, static_cast<std::uint16_t>(StoredUnits(waterDepths_[v])));
    }
    out.write(reinterpret_cast<const char*>(records), static_cast<std::streamsize>(count * kVertexRecordBytes));
  }
  return static_cast<bool>(out);
}

bool CTerrainMaps::Load(std::istream& in, std::string* stop) {
  // Everything is read and checked aside; the terrain changes only once the whole section has been read.
  ReadStop trace(in, stop);
  trace.Begin("the terrain's map-wide value");
  float mapValue = 0.0f;
  if (!ReadLeFloat(in, mapValue)) return trace.Fail("the file ends");
  std::string textureNames[3];
  const char* textureRoles[3] = {"sky", "water ripple", "water sparkle"};
  for (int i = 0; i < 3; ++i) {
    std::string& name = textureNames[i];
    trace.Begin(std::string("the terrain's ") + textureRoles[i] + " texture");
    if (!ReadCString(in, name)) return trace.Fail("the file ends");
    // Names from the file become paths below the texture folder.
    if (!(name.empty() || IsPlainRelativeName(name)))
      return trace.Fail("\"" + ReadableText(name) + "\", which is no name below the texture folder");
  }

  trace.Begin("the terrain's land type count");
  std::int16_t entryCount = 0;
  if (!ReadLeS16(in, entryCount)) return trace.Fail("the file ends");
  if (entryCount > 0 && !StreamHasRoomFor(in, static_cast<std::uint64_t>(entryCount), kMinEntryBytes))
    return trace.Fail(std::to_string(entryCount) + " is more than the bytes left hold");
  // The loaded index of each stored id (a later entry of an id overrides an earlier one), -1 for none: a
  // table rather than a search for each of up to a million vertices.
  std::vector<std::int32_t> loadedIndex(std::size_t{1} << 16, -1);
  const auto slot = [](std::int16_t id) { return static_cast<std::size_t>(static_cast<std::uint16_t>(id)); };
  for (int i = 0; i < entryCount; ++i) {
    trace.Item("the terrain's land type", i, entryCount);
    std::int16_t id = 0;
    std::string name;
    if (!ReadLeS16(in, id) || !ReadCString(in, name)) return trace.Fail("the file ends");
    const CLandType* type = CLandType::Find(name);
    if (type == nullptr) return trace.Fail("\"" + ReadableText(name) + "\", which is no land type loaded");
    loadedIndex[slot(id)] = static_cast<std::uint16_t>(type->index);
  }

  trace.Begin("the terrain's grid size");
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  if (!ReadLeS32(in, cols) || !ReadLeS32(in, rows)) return trace.Fail("the file ends");
  if (cols < 1 || rows < 1 || static_cast<std::int64_t>(cols) * rows > kMaxVertices)
    return trace.Fail(std::to_string(cols) + " x " + std::to_string(rows) + " vertices, which no level holds");
  trace.Begin("the terrain's cell size");
  float cellWidth = 0.0f;
  float cellHeight = 0.0f;
  if (!ReadLeFloat(in, cellWidth) || !ReadLeFloat(in, cellHeight)) return trace.Fail("the file ends");
  if (!(std::isfinite(cellWidth) && cellWidth > 0.0f && std::isfinite(cellHeight) && cellHeight > 0.0f))
    return trace.Fail(JasFormatNumber(cellWidth) + " x " + JasFormatNumber(cellHeight) + ", which is no cell size");
  const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  const std::int64_t first = static_cast<std::int64_t>(in.tellg());
  // A vertex by its place in the records, counted from 1, and the byte it starts at.
  const auto vertexAt = [&](std::size_t v) {
    trace.BeginAt("the terrain's vertex " + std::to_string(v + 1) + " of " + std::to_string(count),
                  first + static_cast<std::int64_t>(v * kVertexRecordBytes));
  };
  if (!StreamHasRoomFor(in, count, kVertexRecordBytes)) {
    // The first vertex the file does not hold whole.
    const std::int64_t left = StreamBytesLeft(in);
    vertexAt(left > 0 ? static_cast<std::size_t>(left) / kVertexRecordBytes : 0);
    return trace.Fail("the file ends");
  }
  std::vector<std::uint8_t> records;
  largearrays::Resize(records, count * kVertexRecordBytes);
  if (!ReadBytes(in, records.data(), records.size())) {
    vertexAt(0);
    return trace.Fail("the file ends");
  }
  // Every id names a listed land type (or none) before anything changes.
  for (std::size_t v = 0; v < count; ++v) {
    const std::int16_t id = LoadLeS16(records.data() + v * kVertexRecordBytes);
    if (id != kNoneId && loadedIndex[slot(id)] < 0) {
      vertexAt(v);
      return trace.Fail("land type " + std::to_string(id) + ", which the land type table does not name");
    }
  }

  mapValue_ = mapValue;
  sky_ = TerrainTexture(textureNames[0]);
  waterRipple_ = TerrainTexture(textureNames[1]);
  waterSparkle_ = TerrainTexture(textureNames[2]);
  SetGridSize(cols, rows, cellWidth, cellHeight);
  // Straight into the grid's arrays, which SetGridSize has just sized. The water wakes over the box of the
  // vertices that hold some: the step does nothing on dry ground with no speed, and the ring it visits
  // round its box takes in the ground the water may reach first.
  int wetC0 = cols, wetR0 = rows, wetC1 = -1, wetR1 = -1;
  std::size_t v = 0;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col, ++v) {
      const std::uint8_t* record = records.data() + v * kVertexRecordBytes;
      const std::int16_t id = LoadLeS16(record);
      landTypes_[v] = id == kNoneId ? kNoLandType : static_cast<std::uint16_t>(loadedIndex[slot(id)]);
      groundHeights_[v] = LoadLeS16(record + 2);
      waterDepths_[v] = LoadLeS16(record + 4);
      if (waterDepths_[v] != 0.0f) {
        wetC0 = std::min(wetC0, col), wetR0 = std::min(wetR0, row);
        wetC1 = std::max(wetC1, col), wetR1 = std::max(wetR1, row);
      }
    }
  }
  if (wetC1 >= 0) WakeWater(wetC0, wetR0, wetC1, wetR1);
  RebuildAllSplats();
  MarkRenderablesChanged();
  MakeHeatLayer();
  ClearPendingMarks();
  return true;
}
