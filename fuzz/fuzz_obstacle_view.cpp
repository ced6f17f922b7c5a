// Arbitrary bytes as what a peer's connection hands an obstacle view: a Create, then updates and finally
// a Delete, decoded by a client connection whose session has a world registered. The first message is cut
// by a length byte, the others likewise. Whatever arrives, the client world holds at most the one
// obstacle the view made, and a host connection that receives the same bytes changes nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collision/replication/view_connection.h"
#include "fuzz/fuzz_world_setup.h"
#include "fuzz/view_fuzz_rig.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "objects/obstacle_view.h"
#include "tests/render/dam_writer.h"

namespace {

viewfuzz::Rig& TheRig() {
  static viewfuzz::Rig* rig = [] {
    const std::string data = fuzzworld::EnterScratchRoot("obstacle_view") + "/Data/";
    damtest::Model cube = damtest::Cube(0.5f);
    damtest::AddAnimation(cube, "damage", {{0, 0.5f}});
    fuzzworld::WriteFile(data + "models/box.dam", damtest::Write(cube));
    fuzzworld::WriteFile(data + "obstacles/crate.jas", "*shape = \"circle\";\n*vis_res_model = \"box\";\n");
    fuzzworld::WriteFile(data + "obstacles/wall.jas",
                         "*shape = \"polygon\";\n*vert_x = {-1, 1, 1};\n*vert_y = {0, 0, 1};\n"
                         "*vis_res_model = \"box\";\n*is_mobile = 0;\n");
    for (const char* name : {"crate", "wall"}) CObstacleDesc::Require(name);
    CObstacleDesc::LoadPending();
    auto* r = new viewfuzz::Rig;
    fuzzworld::MakeSeedLevel(r->world, "seed", 6, 4);
    r->Connect();
    msgbox::ClearRecorded();
    return r;
  }();
  return *rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  viewfuzz::Rig& rig = TheRig();
  viewfuzz::PlayMessages<CObstacleView>(rig, static_cast<std::uint16_t>(CObstacleView::MakerIndex()),
                                       [&rig] { return rig.world.GetObstacleCount(); }, data, size);
  return 0;
}
