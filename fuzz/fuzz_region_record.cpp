// Reads arbitrary bytes as a region's record in a level body (the region files it may name lie in the
// scratch root's region folder), then edits the region with operations drawn from the same bytes. A load
// must stop cleanly, a loaded region must write a record that reads back to the same bytes, and the
// selection must stay counted through every edit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "objects/region.h"

namespace {

void Setup() {
  static const bool done = [] {
    const std::string regions = fuzzworld::EnterScratchRoot("region_record") + "/Data/regions/";
    std::filesystem::create_directories(regions + "sub");
    fuzzworld::SetFolder("path_region", regions);
    fuzzworld::WriteFile(regions + "a.drd", "#char_examine\n#action region();\n");
    fuzzworld::WriteFile(regions + "sub/b.drd", "#char_enter \"\";\n#action enter();\n#char_over \"x\";\n");
    fuzzworld::WriteFile(regions + "bad.drd", "#foo\n");
    return true;
  }();
  (void)done;
}

std::string RecordOf(CRegion& region) {
  std::ostringstream out;
  fuzzworld::Check(region.Save(out));
  return out.str();
}

void CheckSelection(const CRegion& region) {
  fuzzworld::Check(region.selected.size() == region.vertices.size());
  std::int32_t count = 0;
  for (char f : region.selected) count += f == 1 ? 1 : 0;
  fuzzworld::Check(count == region.selectedCount);
}

// A float from two bytes, within -64 .. 64.
float Coordinate(const std::uint8_t*& p, const std::uint8_t* end) {
  if (end - p < 2) return 0.0f;
  const int v = p[0] | (p[1] << 8);
  p += 2;
  return static_cast<float>(v - 32768) / 512.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CRegion region;
  std::istringstream in(bytes);
  if (region.Load(in)) {
    fuzzworld::Check(region.closed);
    CheckSelection(region);
    const std::string first = RecordOf(region);
    fuzzworld::Check(first.size() == 4 + 9 * region.vertices.size() + region.sourceName.size() + 1);
    CRegion again;
    std::istringstream reread(first);
    again.Load(reread);  // the named file may fail to read: the record itself reads
    fuzzworld::Check(RecordOf(again) == first);
  }
  // Edits drawn from the bytes, on whatever the load left.
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;
  for (int steps = 0; p < end && steps < 64; ++steps) {
    const std::uint8_t op = *p++;
    const float x = Coordinate(p, end), y = Coordinate(p, end);
    switch (op % 8) {
      case 0: region.InsertVertexOnEdge(x, y, 0.5f); break;
      case 1: region.RemoveVertex(static_cast<int>(op / 8) - 2); break;
      case 2: region.SelectVerticesInBox({x, y}, {x + 8, y + 8}, (op & 8) == 0); break;
      case 3: region.MoveSelectedVertices({x / 16, y / 16}); break;
      case 4: region.RotateSelectedVertices(x, {y, x}); break;
      case 5: region.DeleteSelectedVertices(); break;
      case 6: region.ClearSelection(); break;
      default: {
        const int found = region.FindVertex(x, y, 4);
        fuzzworld::Check(found >= -1 && found < static_cast<int>(region.vertices.size()));
        break;
      }
    }
    CheckSelection(region);
  }
  msgbox::ClearRecorded();
  return 0;
}
