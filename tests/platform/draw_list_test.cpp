// The depth-sorted draw list.
#include "platform/draw_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Adds its letter to a shared string when drawn, so the string spells the drawing order. The test
// owns the string, which must outlive the item.
class Item : public CDrawable {
 public:
  Item(float depth, std::string* order, char name) : depth_(depth), order_(order), name_(name) {}
  void Draw() override { *order_ += name_; }
  float GetDepth() const override { return depth_; }

 private:
  float depth_;
  std::string* order_;
  char name_;
};

TEST(DrawList, DrawsInAddedOrderOrByDepthAfterSort) {
  std::string order;
  Item a(3, &order, 'a'), b(1, &order, 'b'), c(2, &order, 'c');
  CDrawList list;
  for (Item* i : {&a, &b, &c}) EXPECT_TRUE(list.Add(i));
  list.DrawAll();
  EXPECT_EQ(order, "abc");
  order.clear();
  // Smaller depths go first: b at 1, c at 2, a at 3.
  list.Sort();
  list.DrawAll();
  EXPECT_EQ(order, "bca");
}

TEST(DrawList, ClearKeepsTheCapacity) {
  std::string order;
  Item a(0, &order, 'a');
  CDrawList list;
  for (int i = 0; i < 100; ++i) list.Add(&a);
  const std::size_t capacity = list.Capacity();
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  for (int i = 0; i < 100; ++i) list.Add(&a);
  EXPECT_EQ(list.Capacity(), capacity);
  list.Clear();
  list.DrawAll();  // empty: draws nothing
  EXPECT_EQ(order, "");
}

TEST(DrawList, BadArguments) {
  std::string order;
  // NaN compares false with every number, which breaks the ordering a plain "<" sort relies on.
  // The list must still put the numbers in order and the NaNs last.
  Item nan(std::nanf(""), &order, 'n'), one(1, &order, '1'), zero(0, &order, '0');
  CDrawList list;
  // Null counts as success, yet nothing is stored.
  EXPECT_TRUE(list.Add(nullptr));
  EXPECT_EQ(list.Count(), 0u);
  for (Item* i : {&nan, &one, &zero, &nan, &one}) list.Add(i);
  list.Sort();
  list.DrawAll();
  EXPECT_EQ(order, "011nn");
}

}  // namespace
