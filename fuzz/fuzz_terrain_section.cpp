// Arbitrary bytes read as the terrain section of a level body, from a seekable stream and from one that
// cannot tell how much is left. A failed load leaves the terrain exactly as it was; a load that succeeds
// holds a grid within its bounds whose land types are all loaded or none, and saves a section that loads
// again and saves to the same bytes. Both streams give the same answer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>

#include "jas/globals.h"
#include "platform/message_box.h"
#include "terrain/land_type.h"
#include "terrain/terrain_maps.h"

namespace {

char folder[] = "/tmp/morvane_fuzz_terrain_XXXXXX";

void Check(bool ok) {
  if (!ok) std::abort();
}

class OneWayBuffer : public std::streambuf {
 public:
  explicit OneWayBuffer(std::string bytes) : bytes_(std::move(bytes)) { setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size()); }

 private:
  std::string bytes_;
};

std::string Saved(const CTerrainMaps& terrain) {
  std::ostringstream out;
  Check(terrain.Save(out));
  return out.str();
}

void SetFolder(const std::string& name, const std::string& value) {
  JasGlobalStore.Remove(name);
  JasGlobalStore.DeclareString(name, 0);
  *JasGlobalStore.GetString(name) = value;
}

// Loads the bytes into a fresh terrain; answers whether it loaded and what the terrain then saves.
bool LoadInto(std::istream& in, std::string& saved) {
  CTerrainMaps terrain;
  terrain.Create(3, 2, 1.0f, 2.0f, CLandType::AtIndex(1), 1234.5f, 290.0f);
  const std::string before = Saved(terrain);
  const bool loaded = terrain.Load(in);
  saved = Saved(terrain);
  if (!loaded) {
    Check(saved == before);
    return false;
  }
  Check(terrain.GetCols() >= 1 && terrain.GetRows() >= 1);
  Check(static_cast<std::int64_t>(terrain.GetCols()) * terrain.GetRows() <= CTerrainMaps::kMaxVertices);
  Check(terrain.GetVertexCount() == terrain.GetCols() * terrain.GetRows());
  Check(terrain.GetLandTypeGrid().size() == static_cast<std::size_t>(terrain.GetVertexCount()));
  for (std::uint16_t index : terrain.GetLandTypeGrid()) Check(index == kNoLandType || index < CLandType::Count());
  Check(terrain.GetCellWidth() > 0.0f && terrain.GetCellHeight() > 0.0f);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_HEADLESS", "1", 1);
  // Land types listed with their defaults (their files do not exist). No texture folder is declared, so
  // no name of an input loads a file and the store reports the missing folder once, not every input.
  if (mkdtemp(folder) == nullptr) std::abort();
  std::atexit([] { rmdir(folder); });
  SetFolder("path_land_type", std::string(folder) + "/");
  SetFolder("path_sound", std::string(folder) + "/");
  for (const char* name : {"grass", "dirt", "rock"}) CLandType::Request(name);
  CLandType::LoadRequested(nullptr);
  msgbox::ClearRecorded();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string saved;
  std::istringstream seekable(bytes);
  const bool loaded = LoadInto(seekable, saved);

  OneWayBuffer buffer(bytes);
  std::istream oneWay(&buffer);
  std::string savedOneWay;
  Check(LoadInto(oneWay, savedOneWay) == loaded);
  Check(savedOneWay == saved);

  if (loaded) {
    std::istringstream again(saved);
    std::string resaved;
    Check(LoadInto(again, resaved));
    Check(resaved == saved);
  }
  msgbox::ClearRecorded();
  return 0;
}
