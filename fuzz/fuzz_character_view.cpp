// Arbitrary bytes as what a peer's connection hands a character view: a Create (player id and update),
// then updates and finally a Delete, decoded by a client connection whose session has a world registered.
// The first byte picks the message kinds; the rest is cut into messages by length bytes. Whatever
// arrives, the client world holds at most the one character the view made, and a host connection that
// receives the same bytes changes nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "characters/character.h"
#include "characters/character_view.h"
#include "collision/replication/view_connection.h"
#include "fuzz/fuzz_world_setup.h"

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
    fuzzworld::EnterScratchRoot("character_view");
    fuzzworld::AddCharacterData();
    auto* r = new Rig;
    fuzzworld::MakeSeedLevel(r->world, "seed", 6, 4);
    r->client.SetHost(false);
    r->client.AddConnection(1);
    r->client.AddTarget(&r->world);
    r->host.AddConnection(2);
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
  const int before = rig.world.GetCharacterCount();
  const auto maker = static_cast<std::uint16_t>(CCharacterView::MakerIndex());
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
    if (auto* view = dynamic_cast<CCharacterView*>(client->GetView(5))) {
      Check(rig.world.GetCharacterCount() <= before + 1);
      view->PackUpdate();
      view->PackCreate();
    }
  }
  client->Decode(*Message({kViewDeleteHeader, 5}, data, 0));
  Check(client->GetView(5) == nullptr);
  Check(rig.world.GetCharacterCount() == before);
  msgbox::ClearRecorded();
  return 0;
}
