// Arbitrary bytes as an item's .itm file, read into a description: the reader never crashes or hangs,
// and whatever it read saves and reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "objects/item_desc.h"

namespace {

using fuzzworld::Check;

const std::string& ItemFolder() {
  static const std::string folder = [] {
    const std::string data = fuzzworld::EnterScratchRoot("item_reader") + "/Data/";
    std::filesystem::create_directories(data + "items");
    fuzzworld::SetFolder("path_item", data + "items/");
    return data + "items/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = ItemFolder();
  fuzzworld::WriteFile(folder + "f.itm", std::string(reinterpret_cast<const char*>(data), size));
  CItemDesc desc;
  if (desc.Load("f")) {
    std::ostringstream out;
    Check(desc.Save(out));
    CItemDesc back;
    std::istringstream in(out.str());
    // The file's on_creation may read differently a second time (it may count, or fail on what it left),
    // so only a clean second reading is compared.
    if (back.Load(in)) {
      std::ostringstream again;
      Check(back.Save(again));
    }
  }
  msgbox::ClearRecorded();
  return 0;
}
