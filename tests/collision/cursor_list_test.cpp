/*
 * Drives a doubly linked list of item pointers through the cursor it carries, which stands on a
 * node or is null, called at rest. Insertion, removal and searching work relative to that cursor,
 * so the tests place it first and then check both the order of the items and where the cursor
 * ended. The order is read from the head and again from the tail, which shows up a link mended in
 * one direction only.
 */
#include "platform/cursor_list.h"

#include "collision/overlap_penalty.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using List = TCursorList<int>;

std::vector<int> Forward(const List& list) {
  std::vector<int> out;
  for (auto* n = list.GetHead(); n != nullptr; n = n->next) out.push_back(*n->item);
  return out;
}

// Walks from the tail but puts each value in front, so the result is in head-to-tail order and
// compares directly with Forward.
std::vector<int> Backward(const List& list) {
  std::vector<int> out;
  for (auto* n = list.GetTail(); n != nullptr; n = n->prev) out.insert(out.begin(), *n->item);
  return out;
}

// Links in both directions agree, and head.prev / tail.next are null.
void ExpectConsistent(const List& list) {
  EXPECT_EQ(Forward(list), Backward(list));
  if (list.GetHead() != nullptr) {
    EXPECT_EQ(list.GetHead()->prev, nullptr);
    EXPECT_EQ(list.GetTail()->next, nullptr);
  } else {
    EXPECT_EQ(list.GetTail(), nullptr);
  }
}

class CursorListTest : public ::testing::Test {
 protected:
  void TearDown() override { list.Clear(); }
  // The nodes point at these ints, so tests can compare addresses; declared before the list, the
  // array outlives it.
  int v[5] = {0, 1, 2, 3, 4};
  List list;
};

// At rest each insert becomes the new head: 1, then 2 1, then 3 2 1. The other tests insert in
// descending order to get an ascending list.
TEST_F(CursorListTest, InsertAtRestGoesToTheFront) {
  list.InsertItemAfterCursor(&v[1]);
  list.InsertItemAfterCursor(&v[2]);
  list.InsertItemAfterCursor(&v[3]);
  EXPECT_EQ(Forward(list), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(list.GetCursor(), nullptr);
  ExpectConsistent(list);
}

TEST_F(CursorListTest, InsertAfterCursorOnTailMakesNewTail) {
  list.InsertItemAfterCursor(&v[1]);
  list.CursorToTail();
  auto* n = list.InsertItemAfterCursor(&v[2]);
  EXPECT_EQ(list.GetTail(), n);
  EXPECT_EQ(list.GetCursor()->item, &v[1]);  // the cursor does not move
  list.CursorToHead();
  list.InsertItemAfterCursor(&v[3]);  // in the middle
  EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 2}));
  ExpectConsistent(list);
}

TEST_F(CursorListTest, RemoveCurrentUnlinksAndMovesOn) {
  for (int i = 3; i >= 1; --i) list.InsertItemAfterCursor(&v[i]);  // 1 2 3
  list.CursorToHead();
  list.Advance();
  // The unlinked node passes to the caller, who deletes it; the item it points at is left alone.
  auto* removed = list.RemoveCurrent();
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->item, &v[2]);
  EXPECT_EQ(list.CurrentItem(), &v[3]);
  delete removed;
  removed = list.RemoveCurrent();  // the tail: the cursor ends null
  EXPECT_EQ(removed->item, &v[3]);
  delete removed;
  EXPECT_EQ(list.GetCursor(), nullptr);
  EXPECT_EQ(Forward(list), (std::vector<int>{1}));
  ExpectConsistent(list);
}

TEST_F(CursorListTest, RemovingTheOnlyNodeEmptiesTheList) {
  list.InsertItemAfterCursor(&v[1]);
  list.CursorToHead();
  delete list.RemoveCurrent();
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetCursor(), nullptr);
  EXPECT_EQ(list.GetTail(), nullptr);
  EXPECT_TRUE(list.IsEmpty());
}

// Null acts as one extra position between tail and head: forwards 2, null, 1, then backwards 1,
// null, 2.
TEST_F(CursorListTest, AdvanceAndRetreatWrapThroughRest) {
  for (int i = 2; i >= 1; --i) list.InsertItemAfterCursor(&v[i]);  // 1 2
  list.CursorToTail();
  list.Advance();
  EXPECT_EQ(list.GetCursor(), nullptr);
  list.Advance();
  EXPECT_EQ(list.CurrentItem(), &v[1]);
  list.Retreat();
  EXPECT_EQ(list.GetCursor(), nullptr);
  list.Retreat();
  EXPECT_EQ(list.CurrentItem(), &v[2]);
}

TEST_F(CursorListTest, FindFromCursor) {
  for (int i = 3; i >= 1; --i) list.InsertItemAfterCursor(&v[i]);  // 1 2 3
  EXPECT_TRUE(list.FindFromHead(&v[2]));
  EXPECT_EQ(list.CurrentItem(), &v[2]);
  EXPECT_TRUE(list.FindFromCursor(&v[2]));  // the cursor node itself counts
  EXPECT_FALSE(list.FindFromCursor(&v[1]));  // behind the cursor
  EXPECT_EQ(list.GetCursor(), nullptr);
  EXPECT_FALSE(list.FindFromHead(&v[4]));
  EXPECT_EQ(list.GetCursor(), nullptr);
  // The failed search before this left the cursor null, so even an item that is in the list isn't
  // found.
  EXPECT_FALSE(list.FindFromCursor(&v[1]));  // at rest there is nothing to search from
}

TEST_F(CursorListTest, WalkRemovingEveryOther) {
  for (int i = 4; i >= 0; --i) list.InsertItemAfterCursor(&v[i]);  // 0..4
  list.CursorToHead();
  // RemoveCurrent already moves to the next node, so advancing after it would skip an item: 1 is
  // removed and the cursor stands on 2. A null item would end this loop early.
  for (int* item = list.CurrentItem(); item != nullptr; item = list.CurrentItem()) {
    if (*item % 2 == 1)
      delete list.RemoveCurrent();
    else
      list.Advance();
  }
  EXPECT_EQ(list.GetCursor(), nullptr);
  EXPECT_EQ(Forward(list), (std::vector<int>{0, 2, 4}));
  ExpectConsistent(list);
}

TEST_F(CursorListTest, EmbeddedNodesAreOnlyLinked) {
  // These nodes are on the stack, so they are taken out with RemoveCurrent and must never be
  // deleted.
  TCursorNode<int> a(&v[1]), b(&v[2]);
  TCursorList<int> embedded;
  embedded.InsertAfterCursor(&a);
  embedded.InsertAfterCursor(&b);
  EXPECT_EQ(embedded.Count(), 2);
  embedded.CursorToHead();
  EXPECT_EQ(embedded.RemoveCurrent(), &b);
  EXPECT_EQ(embedded.RemoveCurrent(), &a);
  EXPECT_TRUE(embedded.IsEmpty());
}

TEST_F(CursorListTest, BadArguments) {
  EXPECT_EQ(list.RemoveCurrent(), nullptr);  // no cursor
  list.InsertAfterCursor(nullptr);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.CurrentItem(), nullptr);
  EXPECT_FALSE(list.FindFromHead(nullptr));
  list.InsertItemAfterCursor(nullptr);  // a null item is still an item
  // The same search failed on the empty list, so a stored null is told apart from no match.
  EXPECT_TRUE(list.FindFromHead(nullptr));
  list.Clear();
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
}

// Reads both globals without setting them first, so a test that changed one earlier in the same
// process would have to restore it.
TEST(OverlapPenalty, StartValues) {
  EXPECT_FLOAT_EQ(OverlapPenalty, 1.0f);
  EXPECT_FLOAT_EQ(MaxOverlapPenalty, 800.0f);
}

}  // namespace
