// Every this_* and char_* built-in called with an argument list made from the input: the first byte
// picks the built-in, then each argument is a Number or a String chosen from a few names the world's
// characters bear, a few item and .npc names (hostile ones among them) and numbers decoded from the
// bytes. The calls run as a control script of one character of a small living world, which then updates.
// Nothing may crash, hang or leave the built-ins' character pointing anywhere after the run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/current_character.h"
#include "fuzz/fuzz_world_setup.h"
#include "jas/framework.h"
#include "runtime/builtin_registry.h"
#include "runtime/context.h"

namespace {

using fuzzworld::Check;

class CFuzzControl : public CCharControl {
 public:
  void Update(float) override {}
};

const char* const kStrings[] = {"grunt", "player", "", "gem", "../x", "/etc/passwd", "sub/gem", "grunt ",
                                "res", "health", "scripted", "nosuch", "%s%n", "GRUNT"};

struct Rig {
  CActionWorld world{nullptr};
  std::vector<std::pair<std::string, JasBuiltin>> builtins;
};

Rig& TheRig() {
  static Rig* rig = [] {
    const std::string root = fuzzworld::EnterScratchRoot("character_builtins");
    fuzzworld::AddCharacterData();
    std::filesystem::create_directories(root + "/Data/items/sub");
    fuzzworld::SetFolder("path_item", root + "/Data/items/");
    fuzzworld::WriteFile(root + "/Data/items/gem.itm", "#general\n*name = \"gem\";\n");
    fuzzworld::WriteFile(root + "/Data/items/sub/gem.itm", "#general\n*name = \"gem\";\n");
    auto* r = new Rig;
    fuzzworld::MakeSeedLevel(r->world, "seed", 6, 4);
    CActionWorld::Current = &r->world;
    for (const auto& [name, variable] : CurrentCharacterBuiltinTable().Variables())
      r->builtins.emplace_back(name, variable.Value().GetFunctionRecord()->handler);
    for (const ActionBuiltIn& entry : GetActionBuiltInList())
      if (entry.name.rfind("char_", 0) == 0) r->builtins.emplace_back(entry.name, entry.handler);
    return r;
  }();
  return *rig;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Rig& rig = TheRig();
  CActionWorld& world = rig.world;
  // A fresh cast each run: two grunts and a player.
  for (const char* name : {"grunt", "grunt", "player"}) {
    CCharacter* c = world.MakeCharacter(0);
    c->stats.warnOnCreate = false;
    c->name = name;
    c->customName = name;
    c->stats.GetOrCreateQuietly("health").SetBase(30);
  }
  CFuzzControl control;
  control.owner = world.GetCharacter(0);
  const int calls = 1 + data[0] % 4;
  std::size_t at = 1;
  for (int call = 0; call < calls && at < size; ++call) {
    const auto& [name, handler] = rig.builtins[data[at++] % rig.builtins.size()];
    CJasCall args;
    const int count = at < size ? data[at++] % 6 : 0;
    for (int i = 0; i < count && at < size; ++i) {
      const std::uint8_t kind = data[at++];
      CJasValue value;
      if ((kind & 1) == 0) {
        value.SetString(kStrings[(kind >> 1) % std::size(kStrings)]);
      } else if (at + 4 <= size) {
        std::int32_t bits;
        std::memcpy(&bits, data + at, 4);
        at += 4;
        value.SetNumber((kind & 2) != 0 ? static_cast<double>(bits) / 16.0 : static_cast<double>(bits % 7));
      } else {
        value.SetNumber(kind);
      }
      args.args.push_back(std::move(value));
    }
    CJasContext context;
    control.RegisterBuiltins(context);
    handler(args);
    Check(CurrentCharacter == control.owner);
  }
  Check(CurrentCharacter == nullptr);
  for (int frame = 0; frame < 2; ++frame) world.Update(0.02f);
  world.NewLevel("seed", 6, 4);
  msgbox::ClearRecorded();
  return 0;
}
