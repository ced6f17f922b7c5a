// The lists of one level-object class the editor walks: the world's own list of the class, and the one
// shared empty list while a class has no creator.
#include <gtest/gtest.h>

#include "editor/editor_class_lists.h"
#include "tests/world/world_fixture.h"
#include "world/class_guids.h"

namespace {

// A class that never registers a creator.
class CUnregistered : public TClassObject<CUnregistered> {
 public:
  bool Save(std::ostream&) override { return true; }
  bool Load(std::istream&) override { return true; }
};

using ClassListTest = worldtest::WorldTest;

TEST_F(ClassListTest, TheRegionListIsTheWorldsOwnMadeEmptyOnFirstRequest) {
  // The reference is taken before any region exists and kept to the end, so the size checks below
  // show one list growing to 1 and shrinking back to 0, not a fresh copy per call.
  TClassObjectList<CRegion>& list = EditorRegionList(world_.get());
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(&list, world_->GetClassObjectList(kRegionClassGuid));
  EXPECT_EQ(&EditorRegionList(world_.get()), &list);
  CLevelObject* region = world_->CreateObject(kRegionClassGuid);
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list.GetMember(0), region);
  world_->DeleteLevelObject(region);
  EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(ClassListTest, WithoutAWorldOrACreatorTheSharedEmptyListIsWalked) {
  TClassObjectList<CRegion>& none = EditorRegionList(nullptr);
  EXPECT_EQ(none.GetSize(), 0);
  // Even with no world to ask, the shared list carries the guid of the class it stands in for.
  EXPECT_EQ(none.GetGuid(), kRegionClassGuid);
  EXPECT_NE(&none, &EditorRegionList(world_.get()));
  EXPECT_EQ(&EditorRegionList(nullptr), &none);
  using Unregistered = TClassFactory<CUnregistered>;
  // Here the world exists, so it is the missing creator that leads to the fallback.
  TClassObjectList<CUnregistered>& fallback = EditorClassList<CUnregistered, Unregistered>(world_.get());
  EXPECT_EQ(fallback.GetSize(), 0);
  TClassObjectList<CUnregistered>& again = EditorClassList<CUnregistered, Unregistered>(world_.get());
  EXPECT_EQ(&again, &fallback);
}

TEST_F(ClassListTest, DestroyingAListDetachesEveryMember) {
  auto list = std::make_unique<TClassObjectList<CUnregistered>>(kRegionClassGuid);
  // The members live on the stack and outlast the list, so they can still be asked about it after
  // the reset.
  CUnregistered a, b, c;
  for (CUnregistered* member : {&a, &b, &c}) list->Add(member);
  EXPECT_EQ(c.GetClassList(), list.get());
  // Indexes count from 0 in the order of adding: a is 0, b is 1, c is 2. A detached member reports
  // -1.
  EXPECT_EQ(static_cast<CRefRegistrant<TClassObjectList<CUnregistered>>&>(c).GetIndex(), 2);
  list.reset();
  for (CUnregistered* member : {&a, &b, &c}) {
    EXPECT_EQ(member->GetClassList(), nullptr);
    EXPECT_EQ(static_cast<CRefRegistrant<TClassObjectList<CUnregistered>>&>(*member).GetIndex(), -1);
  }
}

}  // namespace
