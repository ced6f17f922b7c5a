// Level objects and the class factory: GUID order and layout, creators, per-world class lists and the
// world's creation and deletion of level objects.
#include <string>
#include <vector>

#include "platform/binary_stream.h"
#include "tests/world/level_object_classes.h"
#include "tests/world/world_fixture.h"
#include "world/class_guids.h"

namespace {

using worldtest::WorldTest;

TEST(ClassGuids, OrderAndByteLayout) {
  const GUID one{1, 0, 0, {}};
  const GUID top{0x80000000u, 0, 0, {}};
  const GUID a{5, 6, 7, {1, 2, 3, 4, 5, 6, 7, 8}};
  GUID b = a;
  // a and b now differ in one byte only, 4 against 0xFF, so Data1 to Data3 and the first three
  // bytes of Data4 all tie. Read as a signed char, 0xFF would be -1 and the order would turn
  // round.
  b.Data4[3] = 0xFF;
  EXPECT_TRUE(GuidLess(one, top));  // Data1 compares as an unsigned number
  EXPECT_FALSE(GuidLess(top, one));
  EXPECT_TRUE(GuidLess(a, b));      // decided by Data4's first differing byte
  EXPECT_FALSE(GuidLess(b, a));
  // A key must not be less than itself, or an ordered container could not tell that two keys are
  // equal.
  EXPECT_FALSE(GuidLess(a, a));

  std::uint8_t bytes[kGuidBytes];
  StoreGuid(bytes, kItemClassGuid);
  const std::uint8_t item[] = {0x6F, 0x0E, 0x28, 0xAA, 0xA9, 0xBE, 0x81, 0x4A,
                               0xA8, 0xF4, 0x4A, 0x9C, 0x5B, 0x17, 0x1D, 0xD2};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 16), std::vector<std::uint8_t>(item, item + 16));
  // Thirteen different tags, each with its class.
  for (std::size_t i = 0; i < std::size(kLevelObjectClassGuids); ++i) {
    EXPECT_NE(CClassFactory::Find(kLevelObjectClassGuids[i]), nullptr) << i;
    // With j below i each pair is compared once. Equal tags would hide a class, since a later
    // creator takes over the GUID of an earlier one.
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(kLevelObjectClassGuids[i] == kLevelObjectClassGuids[j]);
  }
}

TEST(ClassFactory, TheLaterOfTwoCreatorsForOneGuidIsUsed) {
  const GUID guid{0x7E57C0DE, 2, 2, {2}};
  // Constructing a creator is enough to register it: Find gives back the address of this very
  // object, not of a copy.
  TClassCreator<leveltest::CThing> first(guid);
  EXPECT_EQ(CClassFactory::Find(guid), &first);
  TClassCreator<leveltest::CThing> second(guid);
  EXPECT_EQ(CClassFactory::Find(guid), &second);
  // The checks above are EXPECTs, which go on after a failure. An ASSERT would return early and
  // leave the factory pointing at dead stack objects.
  CClassFactory::Instance().erase(guid);  // these two live on the stack
}

TEST_F(WorldTest, ObjectsAreCreatedByGuidIntoTheirClassListAndEveryService) {
  CActionWorld& world = *world_;
  world.NewLevel("x", 8, 8);
  // The hook list is static, shared by all CThing objects, so what earlier tests left in it has to
  // go before the exact comparison below.
  leveltest::CThing::hooks.clear();
  CLevelObject* object = world.CreateObject(leveltest::kThingGuid);
  ASSERT_NE(object, nullptr);
  auto* thing = dynamic_cast<leveltest::CThing*>(object);
  ASSERT_NE(thing, nullptr);
  EXPECT_TRUE(thing->GetClassGuid() == leveltest::kThingGuid);
  EXPECT_EQ(thing->GetWorld(), &world);
  EXPECT_EQ(thing->GetWorldIndex(), 0);
  EXPECT_EQ(thing->GetTerrain(), &world.GetTerrain());
  // CThing would also note a view handler. Its absence from the expected list shows that creation
  // does not call that hook here, and the comparison fixes the order of the other four.
  EXPECT_EQ(leveltest::CThing::hooks,
            (std::vector<std::string>{"collision", "scene", "light spirits", "model bodies"}));
  CClassObjectList* list = world.GetClassObjectList(leveltest::kThingGuid);
  EXPECT_EQ(list, world.GetClassObjectList(leveltest::kThingGuid));
  EXPECT_EQ(thing->GetClassList(), list);

  // Taken before the failed lookups, so that an unknown GUID is seen to leave no empty list
  // behind.
  const int lists = world.ClassListCount();
  const GUID unknown{0x0BADC0DE, 1, 2, {3}};
  EXPECT_EQ(world.GetClassObjectList(unknown), nullptr);
  EXPECT_EQ(world.CreateObject(unknown), nullptr);
  EXPECT_EQ(world.ClassListCount(), lists);

  // A class that refuses the world: its object is deleted and nothing is listed.
  const int deleted = leveltest::CRefuser::deleted;
  EXPECT_EQ(world.CreateObject(leveltest::kRefuserGuid), nullptr);
  // The destructor count is static and may already be above zero, so it is checked as a
  // difference.
  EXPECT_EQ(leveltest::CRefuser::deleted, deleted + 1);
  // The one object left is the thing created above; the refused one took no index.
  EXPECT_EQ(world.GetLevelObjectCount(), 1);
}

TEST_F(WorldTest, DeletingALevelObjectMovesTheLastIntoItsPlace) {
  CActionWorld& world = *world_;
  world.NewLevel("x", 8, 8);
  CLevelObject* objects[3];
  // The three get indices 0, 1 and 2. Deleting the first leaves objects[2] at 0 and objects[1] at
  // 1, so an index kept from before a deletion may name another object.
  for (CLevelObject*& o : objects) o = world.CreateObject(leveltest::kThingGuid);
  auto* list = dynamic_cast<TClassObjectList<leveltest::CThing>*>(world.GetClassObjectList(leveltest::kThingGuid));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(world.DeleteLevelObject(objects[0]));
  EXPECT_EQ(world.GetLevelObject(0), objects[2]);
  EXPECT_EQ(objects[2]->GetWorldIndex(), 0);
  EXPECT_EQ(world.GetLevelObjectCount(), 2);
  EXPECT_EQ(list->GetSize(), 2);
  // Null counts as deleted and changes nothing: the two deletions after it still bring both counts
  // to exactly 0.
  EXPECT_TRUE(world.DeleteLevelObject(nullptr));
  world.DeleteLevelObject(objects[1]);
  world.DeleteLevelObject(objects[2]);
  EXPECT_EQ(world.GetLevelObjectCount(), 0);
  EXPECT_EQ(list->GetSize(), 0);
}

TEST_F(WorldTest, AnObjectInNoWorldTouchesNoList) {
  leveltest::CThing loose;
  EXPECT_EQ(loose.GetWorld(), nullptr);
  EXPECT_EQ(loose.GetWorldIndex(), -1);
  EXPECT_TRUE(loose.GetClassGuid() == leveltest::kThingGuid);
  // Joining succeeds for an object that the world did not create, yet the world's own object count
  // stays at 0.
  EXPECT_TRUE(loose.JoinClassList(world_.get()));
  EXPECT_EQ(world_->GetLevelObjectCount(), 0);
}

}  // namespace
