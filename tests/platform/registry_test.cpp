/*
 * Exercises the links between a registry and its members: a member stores its owner and its slot,
 * and the registry stores pointers to members it does not own. Members are added, removed,
 * destroyed, copied and assigned, and the slots are then read back as ids and checked against what
 * the members say of themselves. Either side may die first, so the tests cover both orders of
 * destruction.
 */
#include "platform/ref_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Declared ahead because Book names both as template arguments, while Shelf and Hook in turn need
// Book.
class Shelf;
class Hook;

// A member with its registrant base not first and a second link kind, as several game classes have.
struct Padding {
  // The virtual destructor and the data put bytes ahead of the registrant bases, so turning a Book
  // pointer into a registrant pointer, or back, has to adjust the address.
  virtual ~Padding() = default;
  int pad = 7;
};
class Book : public Padding, public CRefRegistrant<Shelf>, public CRefRegistrant<Hook> {
 public:
  explicit Book(int id) : id(id) {}
  int id;
  // The base must be named: both registrant bases have a GetIndex, and an unqualified call would
  // be ambiguous.
  int ShelfIndex() const { return CRefRegistrant<Shelf>::GetIndex(); }
  Shelf* ShelfOwner() const { return CRefRegistrant<Shelf>::GetOwner(); }
};

class Shelf : public CRefRegistry<Book, Shelf> {};

// An owner that holds its registry instead of deriving from it.
class Hook {
 public:
  // Passing this makes members report the Hook as their owner, not the registry inside it.
  Hook() : books(this) {}
  CRefRegistry<Book, Hook> books;
};

// Every slot names its registry and its own index.
void ExpectInvariant(const Shelf& shelf) {
  for (int i = 0; i < shelf.GetSize(); ++i) {
    Book* b = shelf.GetMember(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ShelfOwner(), &shelf) << "slot " << i;
    EXPECT_EQ(b->ShelfIndex(), i) << "slot " << i;
  }
}

std::vector<int> Ids(const Shelf& shelf) {
  std::vector<int> ids;
  for (int i = 0; i < shelf.GetSize(); ++i) ids.push_back(shelf.GetMember(i)->id);
  return ids;
}

// A shelf holding books 1, 2 and 3 in that order.
class ShelfOfThree : public ::testing::Test {
 protected:
  void SetUp() override {
    shelf.Add(&a);
    shelf.Add(&b);
    shelf.Add(&c);
  }
  Shelf shelf;
  // Declared after the shelf, so the books are destroyed first and unlink themselves from a
  // registry that still exists.
  Book a{1}, b{2}, c{3};
};

TEST(RefRegistry, NewMemberIsUnlinked) {
  Book b(1);
  EXPECT_EQ(b.ShelfOwner(), nullptr);
  EXPECT_EQ(b.ShelfIndex(), -1);
}

TEST_F(ShelfOfThree, AddAppendsAndSetsOwnerAndIndex) {
  EXPECT_EQ(Ids(shelf), (std::vector<int>{1, 2, 3}));
  ExpectInvariant(shelf);
}

TEST_F(ShelfOfThree, RemovingFirstOfThreeMovesLastIntoSlotZero) {
  // Removal fills the gap with the last member instead of shifting: from 1, 2, 3 slot 0 takes book
  // 3, whose index goes from 2 to 0. Order is therefore not kept.
  EXPECT_TRUE(shelf.Remove(&a));
  EXPECT_EQ(Ids(shelf), (std::vector<int>{3, 2}));
  EXPECT_EQ(c.ShelfIndex(), 0);
  EXPECT_EQ(a.ShelfOwner(), nullptr);
  EXPECT_EQ(a.ShelfIndex(), -1);
  ExpectInvariant(shelf);
}

TEST_F(ShelfOfThree, RemovingLastSlotLeavesOthersAlone) {
  EXPECT_TRUE(shelf.Remove(&c));
  EXPECT_EQ(Ids(shelf), (std::vector<int>{1, 2}));
  ExpectInvariant(shelf);
}

TEST(RefRegistry, BadRemovalsAnswerFalseAndChangeNothing) {
  Shelf shelf, other;
  Book a(1), b(2), stray(9);
  shelf.Add(&a);
  shelf.Add(&b);
  other.Add(&stray);
  EXPECT_FALSE(shelf.Remove(nullptr));
  EXPECT_FALSE(shelf.Remove(&stray));  // listed in another registry
  EXPECT_EQ(stray.ShelfOwner(), &other);
  EXPECT_TRUE(shelf.Remove(&a));
  EXPECT_FALSE(shelf.Remove(&a));  // twice
  EXPECT_EQ(Ids(shelf), (std::vector<int>{2}));
  EXPECT_EQ(Ids(other), (std::vector<int>{9}));
  // One member is left, so 0 is the one valid index; these two lie just outside it on either side.
  EXPECT_EQ(shelf.GetMember(-1), nullptr);
  EXPECT_EQ(shelf.GetMember(1), nullptr);
  shelf.Add(nullptr);
  EXPECT_EQ(shelf.GetSize(), 1);
  ExpectInvariant(shelf);
  ExpectInvariant(other);
}

TEST(RefRegistry, DestroyingRegistryDetachesMembersAlive) {
  Book a(1), b(2), c(3);
  {
    // The inner scope makes the registry die before its books.
    Shelf shelf;
    shelf.Add(&a);
    shelf.Add(&b);
    shelf.Add(&c);
  }
  for (Book* m : {&a, &b, &c}) {
    EXPECT_EQ(m->ShelfOwner(), nullptr);
    EXPECT_EQ(m->ShelfIndex(), -1);
  }
  // Destroying a detached member afterwards touches nothing (checked by the sanitizer build).
  auto d = std::make_unique<Book>(4);
  { Shelf shelf; shelf.Add(d.get()); }
  d.reset();
}

TEST_F(ShelfOfThree, DetachAllEmptiesFromSlotZero) {
  EXPECT_TRUE(shelf.DetachAll());
  EXPECT_EQ(shelf.GetSize(), 0);
  EXPECT_FALSE(a.CRefRegistrant<Shelf>::IsRegistered() || b.ShelfOwner() || c.ShelfOwner());
  // An empty registry also answers true.
  EXPECT_TRUE(shelf.DetachAll());
}

TEST(RefRegistry, DestroyingMemberUnlinksIt) {
  Shelf shelf;
  Book a(1), c(3);
  auto b = std::make_unique<Book>(2);
  shelf.Add(&a);
  shelf.Add(b.get());
  shelf.Add(&c);
  // Book 2 leaves slot 1 through its destructor, and book 3 moves down from slot 2.
  b.reset();
  EXPECT_EQ(Ids(shelf), (std::vector<int>{1, 3}));
  ExpectInvariant(shelf);
}

TEST(RefRegistry, AssignmentCopiesMembership) {
  Shelf shelf, other;
  Book a(1), b(2), c(3), loose(4);
  shelf.Add(&a);
  shelf.Add(&b);
  other.Add(&c);

  // The cast limits the assignment to the Shelf link; assigning whole books would copy the id and
  // the Hook link too.
  static_cast<CRefRegistrant<Shelf>&>(a) = b;  // same registry: nothing changes
  EXPECT_EQ(Ids(shelf), (std::vector<int>{1, 2}));
  static_cast<CRefRegistrant<Shelf>&>(a) = a;  // itself: nothing changes
  EXPECT_EQ(Ids(shelf), (std::vector<int>{1, 2}));

  static_cast<CRefRegistrant<Shelf>&>(c) = a;  // leaves other, joins shelf at the end
  EXPECT_EQ(Ids(shelf), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(other.GetSize(), 0);

  static_cast<CRefRegistrant<Shelf>&>(b) = loose;  // from an unlinked member: b leaves
  EXPECT_EQ(Ids(shelf), (std::vector<int>{1, 3}));
  EXPECT_EQ(b.ShelfIndex(), -1);
  ExpectInvariant(shelf);

  // The id is copied as well, so the shelf now holds ids 1, 3 and 1.
  Book copy(a);  // a copy joins its source's registry
  EXPECT_EQ(copy.ShelfOwner(), &shelf);
  EXPECT_EQ(shelf.GetSize(), 3);
  ExpectInvariant(shelf);
}

TEST(RefRegistry, TwoLinkKindsAreIndependent) {
  Shelf shelf;
  Hook hook;
  Book a(1), b(2);
  shelf.Add(&a);
  shelf.Add(&b);
  hook.books.Add(&b);
  EXPECT_EQ(b.CRefRegistrant<Hook>::GetOwner(), &hook);
  EXPECT_EQ(b.CRefRegistrant<Hook>::GetIndex(), 0);
  // Book 2 sits in slot 1 of the shelf but slot 0 of the hook, so a mix-up of the two links would
  // show.
  EXPECT_TRUE(shelf.Remove(&b));
  EXPECT_EQ(hook.books.GetMember(0), &b);
  EXPECT_TRUE(hook.books.Contains(&b));
  EXPECT_FALSE(shelf.Contains(&b));
}

}  // namespace
