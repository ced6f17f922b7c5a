// Arbitrary bytes as the control-stack block of a character record, read into a character of a living
// world. Every control type of the game can be named; a script control reads its program again from its
// source and then its sequence state and wait record. A stack that reads whole saves bytes that read again
// to the same bytes, and a frame of the character after it must not fail.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "fuzz/fuzz_world_setup.h"
#include "world/factions.h"

namespace {

using fuzzworld::Check;

CActionWorld& World() {
  static CActionWorld* world = [] {
    const std::string root = fuzzworld::EnterScratchRoot("control_stack");
    fuzzworld::AddCharacterData();
    fuzzworld::WriteFile(root + "/Data/scripts/route.gus",
                         "#sequence \"a\";\n# move(1, 0);\n# rotate(90); wait(1, 1);\n# seq_jump(\"a\");\n");
    std::istringstream factions("add_faction(\"wildlife\"); add_faction(\"player\");");
    Check(RunFactionScript(factions));
    auto* w = new CActionWorld(nullptr);
    fuzzworld::MakeSeedLevel(*w, "seed", 8, 8);
    CActionWorld::Current = w;
    return w;
  }();
  return *world;
}

std::string Saved(CCharacter* c) {
  std::ostringstream out;
  Check(c->SaveControls(out));
  return out.str();
}

CCharacter* Make(CActionWorld& world) {
  CCharacter* c = world.MakeCharacter(0);
  c->stats.warnOnCreate = false;
  c->SetPosition(4.0f, 4.0f);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CActionWorld& world = World();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CCharacter* c = Make(world);
  if (c->LoadControls(in)) {
    const std::string bytes = Saved(c);
    CCharacter* again = Make(world);
    std::istringstream back(bytes);
    Check(again->LoadControls(back));
    Check(Saved(again) == bytes);
    again->Update(0.02f);
    world.DeleteObject(again);
    c->Update(0.02f);
  }
  world.DeleteObject(c);
  msgbox::ClearRecorded();
  msgbox::ResetOnceKeys();
  return 0;
}
