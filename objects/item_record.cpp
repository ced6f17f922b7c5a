// Items among the level objects: the class creator under the item GUID, the record in level files and
// save games, and the item_make built-in.
#include <cstdint>
#include <string>

#include "jas/errors.h"
#include "jas/framework.h"
#include "objects/item.h"
#include "platform/binary_stream.h"
#include "runtime/builtin_registry.h"
#include "world/action_world.h"
#include "world/class_guids.h"
#include "world/make_level_object.h"

namespace {

// Registered before any level is read.
[[maybe_unused]] const bool kItemRegistered = CItemFactory::Instance(&kItemClassGuid) != nullptr;

// item_make(name, x, y): 1 when an item was made, 0 when its description does not load.
int ItemMake(CJasCall& call) {
  static const std::int32_t masks[] = {kJasString, kJasNumber, kJasNumber};
  if (CheckJasArgs(call, "item_make", 3, 3, masks) != 1) return -1;
  CActionWorld* world = CActionWorld::Current;
  if (world == nullptr) {
    ReportJasError("JAS item_make: No Vell World Specified.");
    return -1;
  }
  if (!WorldRoomForMake(*world, EWorldMade::kItem, "item_make")) return -1;
  CItemDesc desc;
  if (!desc.Load(call.args[0].GetString())) {
    call.result.SetNumber(0);
    return 1;
  }
  const float x = static_cast<float>(call.args[1].GetNumber());
  const float y = static_cast<float>(call.args[2].GetNumber());
  if (MakeItem(world, desc, x, y) == nullptr) {
    ReportJasError("JAS item_make: Error Creating Physical Item Shell Object.");
    return -1;
  }
  call.result.SetNumber(1);
  return 1;
}

// ORDER BUILTINS: the items' built-in.
const CActionBuiltInRegistrar registrar{{ItemMake, "item_make"}};

}  // namespace

CClassCreator* CItemFactory::Instance(const GUID* guid) { return TClassFactory<CItem>::Instance(guid); }

CItem* MakeItem(CActionWorld* world, const CItemDesc& desc, float x, float y) {
  auto* item = MakeLevelObject<CItem>(world, CItemFactory::Instance());
  if (item == nullptr) return nullptr;
  item->SetupFromDesc(desc);
  item->SetPosition(x, y);
  item->SetBaseHeight(0.0f);
  return item;
}

bool CItem::Save(std::ostream& out) {
  if (!CWorldObject::Save(out) || !CLinkSet::Save(out) || !desc.Save(out)) return false;
  WriteLeFloat(out, age);
  if (!lightHolder.Save(out)) return false;
  out.put('\0');
  return !out.fail();
}

bool CItem::Load(std::istream& in) {
  if (!CWorldObject::Load(in) || !CLinkSet::Load(in)) return false;
  CItemDesc read;
  if (!read.Load(in)) return false;
  SetupFromDesc(read);
  if (!ReadLeFloat(in, age) || !lightHolder.Load(in)) return false;
  char end = 1;
  return in.get(end) && end == 0;
}
