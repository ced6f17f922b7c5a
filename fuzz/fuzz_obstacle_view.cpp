// Arbitrary bytes as what a peer's connection hands an obstacle view: a Create, then updates and finally
// a Delete, decoded by a client connection whose session has a world registered. The first message is cut
// by a length byte, the others likewise. Whatever arrives, the client world holds at most the one
// obstacle the view made, and a host connection that receives the same bytes changes nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collision/replication/view_connection.h"
#include "fuzz/fuzz_world_setup.h"
#include "objects/obstacle.h"
#include "objects/obstacle_desc.h"
#include "objects/obstacle_view.h"
#include "tests/render/dam_writer.h"

namespace {

using fuzzworld::Check;

class CNullHandler : public CViewHandler {
 public:
  void Send(const CViewMessage*, std::int32_t) override {}
  using CViewHandler::SetHost;
};

struct Rig {
  CActionWorld world{nullptr};
  CNullHandler client;
  CNullHandler host;
};

Rig& TheRig() {
  static Rig* rig = [] {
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
    auto* r = new Rig;
    fuzzworld::MakeSeedLevel(r->world, "seed", 6, 4);
    r->client.SetHost(false);
    r->client.AddConnection(1);
    r->client.AddTarget(&r->world);
    r->host.AddConnection(2);
    msgbox::ClearRecorded();
    return r;
  }();
  return *rig;
}

std::unique_ptr<CViewMessage> Message(std::initializer_list<std::uint16_t> header, const std::uint8_t* bytes,
                                      std::size_t size) {
  CViewMessage payload(bytes, static_cast<std::uint32_t>(size));
  return CViewMessage::WithHeader(header, &payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rig& rig = TheRig();
  const int before = rig.world.GetObstacleCount();
  const auto maker = static_cast<std::uint16_t>(CObstacleView::MakerIndex());
  CViewConnection* client = rig.client.GetConnection(0);
  CViewConnection* host = rig.host.GetConnection(0);
  std::size_t at = 0;
  bool first = true;
  while (at < size) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    const std::uint8_t* bytes = data + at + 1;
    at += 1 + length;
    const auto header = first ? std::initializer_list<std::uint16_t>{kViewCreateHeader, 5, maker}
                              : std::initializer_list<std::uint16_t>{5};
    first = false;
    client->Decode(*Message(header, bytes, length));
    Check(!host->Decode(*Message({kViewCreateHeader, 5, maker}, bytes, length)));
    if (auto* view = dynamic_cast<CObstacleView*>(client->GetView(5))) {
      Check(rig.world.GetObstacleCount() <= before + 1);
      view->PackUpdate();
      view->PackCreate();
    }
  }
  client->Decode(*Message({kViewDeleteHeader, 5}, data, 0));
  Check(client->GetView(5) == nullptr);
  Check(rig.world.GetObstacleCount() == before);
  msgbox::ClearRecorded();
  return 0;
}
