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
#include "fuzz/view_fuzz_rig.h"

namespace {

viewfuzz::Rig& TheRig() {
  static viewfuzz::Rig* rig = [] {
    fuzzworld::EnterScratchRoot("character_view");
    fuzzworld::AddCharacterData();
    auto* r = new viewfuzz::Rig;
    fuzzworld::MakeSeedLevel(r->world, "seed", 6, 4);
    r->Connect();
    return r;
  }();
  return *rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  viewfuzz::Rig& rig = TheRig();
  viewfuzz::PlayMessages<CCharacterView>(rig, static_cast<std::uint16_t>(CCharacterView::MakerIndex()),
                                        [&rig] { return rig.world.GetCharacterCount(); }, data, size);
  return 0;
}
