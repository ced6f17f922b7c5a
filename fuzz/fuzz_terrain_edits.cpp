// Bytes read as a run of terrain operations on small grids: sizing, ground and land-type edits, water
// settings, pool fills, water steps, detail changes, tile updates, marks and water sheets. After every
// operation the land-type indices are listed or none, depths and velocities are finite, and every
// per-vertex array, the splat list and the tile list are sized to the grid.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/texture_decal.h"
#include "jas/globals.h"
#include "platform/message_box.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"

namespace {

// Writable array, since mkdtemp overwrites the X's in place; a pointer to a string literal would
// not do.
char folder[] = "/tmp/morvane_fuzz_terrain_edits_XXXXXX";

void Check(bool ok) {
  if (!ok) std::abort();
}

// Hands out the input front to back. Past the end Byte gives 0, so an operation cut short still
// completes, with its remaining Int and Real values at their low bounds.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  int Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Needs hi >= lo, as hi == lo - 1 would divide by zero. Int(-1, 3) on a raw value of 7 gives -1
  // + 7 % 5 = 1.
  int Int(int lo, int hi) { return lo + (Byte() | Byte() << 8) % (hi - lo + 1); }
  // A finite value in [lo, hi], in 1/65535 steps.
  float Real(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Byte() | Byte() << 8) / 65535.0f; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Without a grid n is 0, so every per-vertex array and the splat list must then be empty. A
// negative splat or tile count is taken as 0, which keeps it from turning into a huge size_t.
void CheckTerrain(const CTerrainMaps& t) {
  const std::size_t n = t.HasGrid() ? static_cast<std::size_t>(t.GetVertexCount()) : 0;
  Check(t.GetLandTypeGrid().size() == n && t.GetGroundGrid().size() == n && t.GetWaterGrid().size() == n &&
        t.GetVelocityGrid().size() == n && t.GetActiveGrid().size() == n);
  for (std::uint16_t index : t.GetLandTypeGrid()) Check(index == kNoLandType || CLandType::AtIndex(index) != nullptr);
  for (float d : t.GetWaterGrid()) Check(std::isfinite(d));
  for (float v : t.GetVelocityGrid()) Check(std::isfinite(v));
  Check(t.GetSplats().size() == static_cast<std::size_t>(std::max(0, t.GetSplatsPerVertex())) * n);
  Check(t.GetTileCount() == std::max(0, t.GetTilesAcross()) * std::max(0, t.GetTilesDown()));
}

// Picks 0 to 4 become -1 to 3 and pick 5 becomes 0xFFFF, so valid indices mix with ones past
// either end.
int LandTypeArg(Input& in) {
  const int pick = in.Int(0, 5);
  return pick == 5 ? 0xFFFF : pick - 1;  // -1 and 4 are not listed
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  if (mkdtemp(folder) == nullptr) std::abort();
  // rmdir removes only an empty folder, so nothing may be left in it.
  std::atexit([] { rmdir(folder); });
  JasGlobalStore.DeclareString("path_land_type", 0);
  *JasGlobalStore.GetString("path_land_type") = std::string(folder) + "/";
  for (const char* name : {"grass", "dirt", "rock"}) CLandType::Request(name);
  CLandType::LoadRequested(nullptr);
  // Set after LoadRequested, so that loading cannot overwrite these values.
  CLandType::AtIndex(1)->min_rad = 0.3f;
  CLandType::AtIndex(1)->max_rad = 3.0f;
  CLandType::AtIndex(1)->jitter = 1.0f;
  msgbox::ClearRecorded();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  CTerrainMaps t;
  static const float kCells[] = {0.5f, 0.8f, 1.0f, 1.35f, 2.0f, 3.0f};
  // The cap bounds the time one input can take, as a single operation may run 40 water steps.
  for (int ops = 0; !in.Empty() && ops < 256; ++ops) {
    // Before the first Create the sizes count as 1, which keeps the ranges below valid. With 12
    // columns col() draws -1 to 12, one past each edge.
    const int cols = std::max(1, t.GetCols()), rows = std::max(1, t.GetRows());
    auto col = [&] { return in.Int(-1, cols); };
    auto row = [&] { return in.Int(-1, rows); };
    switch (in.Byte() % 17) {
      case 0: {
        const int c = in.Int(1, 12), r = in.Int(1, 12);
        const float w = kCells[in.Byte() % 6], h = kCells[in.Byte() % 6];
        const int type = in.Int(-1, 3);
        t.Create(c, r, w, h, CLandType::AtIndex(type), in.Real(0, 10000), 0);
        break;
      }
      // Separate declarations fix the order in which column and row are read; as call arguments
      // their order would be unspecified.
      case 1: { const int c = col(), r = row(); t.RaiseGround(c, r, in.Real(-20000, 20000)); break; }
      case 2: { const int c = col(), r = row(); t.SetGround(c, r, in.Real(-2000, 14000)); break; }
      case 3: { const int c = col(), r = row(); t.FillLandType(c, r, LandTypeArg(in)); break; }
      // On a 12 x 12 grid this draws -1 to 144, where 0 to 143 are vertices.
      case 4: { const int v = in.Int(-1, cols * rows); t.SetLandType(v, LandTypeArg(in)); break; }
      case 5: { const int c = col(), r = row(); t.SetWaterDepth(c, r, in.Real(-2000, 12000)); break; }
      case 6: t.SetWaterLevel(in.Real(-5, 30)); break;
      case 7: { const int c = col(), r = row(); t.SetPoolDepth(c, r, in.Real(0, 12000)); break; }
      case 8: { const int c = col(), r = row(); t.AddWater(c, r, in.Real(-3000, 3000)); break; }
      case 9: for (int k = in.Int(1, 40); k > 0; --k) t.StepWater(); break;
      // Gives 0, 255, 510, 765 or 1020 against 256, so the nonzero details fall just short of a
      // whole multiple.
      case 10: { const int d = in.Int(0, 4); t.SetTextureDetail(d * 255, d * 255, 256); break; }
      case 11: t.UpdateTiles(); break;
      case 12: t.SetSplatPreview(in.Byte() & 1); break;
      case 13: {
        auto* mark = new CTextureDecal;
        mark->x = in.Real(-5, 40);
        mark->y = in.Real(-5, 40);
        mark->width = in.Real(0, 10);
        mark->height = in.Real(0, 10);
        mark->angle = in.Real(0, 7);
        t.AddMark(mark);
        break;
      }
      case 14: t.Update(in.Real(0, 0.1f)); break;
      case 15: {
        const float x0 = in.Real(-5, 40), y0 = in.Real(-5, 40);
        // The far corner is the near one plus a non-negative extent, so the window is never
        // inverted, though it may be empty or lie off the grid.
        t.SetDrawWindow(x0, y0, x0 + in.Real(0, 40), y0 + in.Real(0, 40));
        CTerrainMaps::WaterSheet sheet;
        if (t.BuildWaterSheet(sheet)) {
          const std::size_t n = static_cast<std::size_t>(sheet.cols) * static_cast<std::size_t>(sheet.rows);
          Check(sheet.cols >= 2 && sheet.rows >= 2 && sheet.cols <= t.GetCols() && sheet.rows <= t.GetRows());
          Check(sheet.positions.size() == n && sheet.normals.size() == n && sheet.alphas.size() == n);
          for (float a : sheet.alphas) Check(a >= 0.0f && a <= 1.0f);
        }
        break;
      }
      // Only 16 gets here, the last remainder of the modulo by 17.
      default: t.SetSplatBaking(in.Byte() & 1); break;
    }
    // Checked after each operation, so a failure points at the one that caused it.
    CheckTerrain(t);
  }
  t.SetSplatPreview(false);
  // The record outlives the terrain and would otherwise carry over into the next input.
  msgbox::ClearRecorded();
  return 0;
}
