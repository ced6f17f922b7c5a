// Arbitrary bytes as the level record of an item (first byte even) or an obstacle (odd), read as a level
// body reads them. A record that reads is written again and must read back to the same bytes; one that
// does not leaves nothing in the world.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world_setup.h"
#include "objects/item.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "tests/render/dam_writer.h"

namespace {

using fuzzworld::Check;

// Built on the first call and kept for the whole run, so an input that left an object behind would
// change the counts the next one starts from. The item, model and obstacle files go to disk before
// the descriptions are loaded, because those name them.
CActionWorld& TheWorld() {
  static CActionWorld* world = [] {
    const std::string data = fuzzworld::EnterScratchRoot("object_records") + "/Data/";
    std::filesystem::create_directories(data + "items");
    fuzzworld::SetFolder("path_item", data + "items/");
    fuzzworld::WriteFile(data + "items/gem.itm", "#general\n*name = \"gem\";\n*rad = 0.3;\n");
    fuzzworld::WriteFile(data + "items/ember.itm", "#general\n*lifetime = 4;\n#on_creation\nlvar(\"n\", 1);\n");
    damtest::Model cube = damtest::Cube(0.5f);
    damtest::AddAnimation(cube, "damage", {{0, 0.5f}});
    damtest::AddAnimation(cube, "hide", {{0, 0.5f}});
    damtest::AddAnimation(cube, "unhide", {{0, 0.5f}});
    fuzzworld::WriteFile(data + "models/box.dam", damtest::Write(cube));
    const std::string shape = "*shape = \"circle\";\n*rad = 0.5;\n*vis_res_model = \"box\";\n";
    fuzzworld::WriteFile(data + "obstacles/crate.jas", shape + "*life = 30;\n*hide_life = 4;\n");
    fuzzworld::WriteFile(data + "obstacles/lamp.jas", shape + "*is_light_hoarder = 1;\n*life = 0;\n");
    // The only polygon; crate and lamp share the circle text above, so obstacle records can name
    // either kind of shape.
    fuzzworld::WriteFile(data + "obstacles/wall.jas",
                         "*shape = \"polygon\";\n*vert_x = {-1, 1, 1};\n*vert_y = {0, 0, 1};\n"
                         "*vis_res_model = \"box\";\n*is_mobile = 0;\n*is_physical = 0;\n");
    for (const char* name : {"crate", "lamp", "wall"}) CObstacleDesc::Require(name);
    CObstacleDesc::LoadPending();
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "seed", 6, 4);
    msgbox::ClearRecorded();
    return w;
  }();
  return *world;
}

std::string Saved(CWorldObject& object) {
  std::ostringstream out;
  Check(object.Save(out));
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CActionWorld& world = TheWorld();
  // The first byte only picks the kind, so the record starts at the second: five bytes starting
  // with 2 give an item with a four-byte record. The early return for empty input keeps size - 1
  // from wrapping around.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if ((data[0] & 1) == 0) {
    const int before = world.GetLevelObjectCount();
    auto* item = dynamic_cast<CItem*>(world.CreateObject(CItemFactory::Instance()->GetGuid()));
    Check(item != nullptr);
    // The item is in the world before its record is read, so it has to be deleted whether or not
    // the load succeeds.
    if (item->Load(in)) {
      const std::string bytes = Saved(*item);
      auto* back = dynamic_cast<CItem*>(world.CreateObject(CItemFactory::Instance()->GetGuid()));
      std::istringstream again(bytes);
      // The file's on_creation runs again on reading; here it always reads.
      Check(back->Load(again));
      // Compares the first writing with the second, not with the input, so a load may normalise
      // what it reads as long as the result is stable.
      Check(Saved(*back) == bytes);
      world.DeleteLevelObject(back);
    }
    world.DeleteLevelObject(item);
    Check(world.GetLevelObjectCount() == before);
  } else {
    const int before = world.GetObstacleCount();
    // Unlike the item, a failed read returns null here and there is nothing to delete; the count
    // check below proves that no half-read obstacle stayed.
    if (CObstacle* o = world.ReadObstacle(in)) {
      const std::string bytes = Saved(*o);
      std::istringstream again(bytes);
      CObstacle* back = world.ReadObstacle(again);
      Check(back != nullptr);
      Check(Saved(*back) == bytes);
      world.DeleteObject(back);
      world.DeleteObject(o);
    }
    Check(world.GetObstacleCount() == before);
  }
  // The process lives across inputs, so recorded messages would otherwise pile up.
  msgbox::ClearRecorded();
  return 0;
}
