#include "collision/quadtree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "collision/impact_record.h"
#include "collision_fixtures.h"
#include "platform/message_box.h"

namespace {

// A circle that logs every pair the overlap pass asks it about and reports no depth.
class CLoggingCircle : public CCircleShape {
 public:
  using Log = std::vector<std::pair<std::string, std::string>>;
  CLoggingCircle(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  float PenetrationDepthCircle(CCollidable* other) override {
    log_->emplace_back(name_, static_cast<CLoggingCircle*>(other)->name_);
    return 0.0f;
  }
  void OnOverlap(CCollidable*) override { ++overlaps; }
  int overlaps = 0;

 private:
  std::string name_;
  Log* log_;
};

class QuadtreeTest : public ::testing::Test {
 protected:
  void SetUp() override { msgbox::ClearRecorded(); }
  void TearDown() override {
    tree.Clear();
    CheckTree();
  }
  void CheckTree() {
    std::string why;
    EXPECT_TRUE(tree.Validate(&why)) << why;
  }
  // A circle at rest (moved flag clear, so its box is the disc alone), filed in the tree.
  CLoggingCircle* Add(const std::string& name, float x, float y, float r, bool dynamic = true) {
    auto c = std::make_unique<CLoggingCircle>(name, &log);
    c->SetCentre(x, y);
    c->SetRadius(r);
    c->SetDynamic(dynamic);
    c->ClearMovedFlag();
    tree.Insert(c.get());
    CheckTree();
    shapes.push_back(std::move(c));
    return static_cast<CLoggingCircle*>(shapes.back().get());
  }
  // The node's list holding the object, or null.
  static const CQuadtreeNode* Holder(const CQuadtreeNode* node, const CCollidable* obj) {
    for (const auto* list : {&node->DynamicList(), &node->StaticList()})
      for (auto* e = list->GetHead(); e != nullptr; e = e->next)
        if (e->item == obj) return node;
    if (node->IsLeaf()) return nullptr;
    for (int i = 0; i < 4; ++i)
      if (const CQuadtreeNode* n = Holder(node->Child(i), obj)) return n;
    return nullptr;
  }
  const CQuadtreeNode* Holder(const CCollidable* obj) const { return Holder(tree.Root(), obj); }

  CQuadtree tree;
  CLoggingCircle::Log log;
  std::vector<std::unique_ptr<CCircleShape>> shapes;
};

TEST_F(QuadtreeTest, SmallAreaGivesOneLeaf) {
  tree.Build(0, 0, 10, 10, 100);
  EXPECT_TRUE(tree.Root()->IsLeaf());
  Add("a", 1, 1, 0.5f);
  Add("b", 9, 9, 0.5f, false);
  EXPECT_EQ(Holder(shapes[0].get()), tree.Root());
  EXPECT_EQ(Holder(shapes[1].get()), tree.Root());
  EXPECT_EQ(tree.Root()->StaticList().Count(), 1);
}

TEST_F(QuadtreeTest, ChildOrderAndDepth) {
  tree.Build(-10, -20, 110, 100, 1.2f * 100 * 100 / 640);  // the world's rule for a 100 x 100 terrain
  const CQuadtreeNode* node = tree.Root();
  int depth = 0;
  while (!node->IsLeaf()) {
    node = node->Child(1);
    ++depth;
  }
  EXPECT_EQ(depth, 5);  // 1,024 leaves
  const CQuadtreeNode* root = tree.Root();
  EXPECT_EQ(root->Child(0)->Left(), 50);
  EXPECT_EQ(root->Child(0)->Bottom(), 40);
  EXPECT_EQ(root->Child(3)->Top(), 40);
  CheckTree();
}

TEST_F(QuadtreeTest, CandidatePairsInWalkOrder) {
  tree.Build(0, 0, 8, 8, 16);  // a root and four 4 x 4 leaves
  Add("A", 1, 1, 0.5f);
  Add("B", 1.5f, 1, 0.5f);
  Add("C", 4, 1, 0.5f);         // across children 0 and 1: stays at the root
  Add("D", 6, 6, 0.5f, false);  // static in child 3
  Add("E", 4, 4, 0.5f, false);  // static across all four
  Add("F", 6, 1.5f, 0.5f, false);
  tree.FindPairs();
  // C with the root's static E, then down child 0 (F) and child 1 (B, A, newest first); E into the
  // children's dynamic lists only; then the pairs inside child 1.
  const CLoggingCircle::Log want = {{"C", "E"}, {"C", "F"}, {"C", "B"}, {"C", "A"},
                                    {"E", "B"}, {"E", "A"}, {"B", "A"}};
  EXPECT_EQ(log, want);
  shapes[1]->SetCollides(false);  // B takes part in nothing
  log.clear();
  tree.FindPairs();
  const CLoggingCircle::Log without = {{"C", "E"}, {"C", "F"}, {"C", "A"}, {"E", "A"}};
  EXPECT_EQ(log, without);
}

TEST_F(QuadtreeTest, StaticObjectsNeverMeet) {
  tree.Build(0, 0, 8, 8, 100);
  auto* a = Add("a", 1, 1, 1, false);
  auto* b = Add("b", 1.5f, 1, 1, false);
  GiveBody(a);
  GiveBody(b);
  tree.FindPairs();
  EXPECT_TRUE(log.empty());
  CQuadtree::ImpactList impacts;
  tree.FindImpacts(0, impacts);
  EXPECT_TRUE(impacts.IsEmpty());
  EXPECT_EQ(a->overlaps + b->overlaps, 0);
}

TEST_F(QuadtreeTest, RefreshFilesMovedObjects) {
  tree.Build(0, 0, 8, 8, 16);
  auto* c = Add("c", 4, 1, 0.5f);
  EXPECT_EQ(Holder(c), tree.Root());
  c->SetCentre(6, 1);  // now within child 0 alone
  c->SetMoved(true);
  tree.Refresh();
  CheckTree();
  EXPECT_EQ(Holder(c), tree.Root()->Child(0));
  EXPECT_FALSE(c->IsMoved());
  EXPECT_EQ(tree.Root()->Count(), 1);

  c->SetCentre(2, 6);  // into child 2: it climbs to the root this pass, and waits there
  c->SetMoved(true);
  tree.Refresh();
  CheckTree();
  EXPECT_EQ(Holder(c), tree.Root());
  c->SetMoved(true);
  tree.Refresh();
  EXPECT_EQ(Holder(c), tree.Root()->Child(2));
  CheckTree();

  c->SetCentre(20, 20);  // outside the root: stays there and is still found
  c->SetMoved(true);
  tree.Refresh();
  tree.Refresh();
  CheckTree();
  EXPECT_EQ(Holder(c), tree.Root());
  CCollidableEntry* entry = tree.Remove(c);
  ASSERT_NE(entry, nullptr);
  delete entry;
  CheckTree();
  EXPECT_TRUE(msgbox::Recorded().empty());
}

TEST_F(QuadtreeTest, MovingBodiesStayMovedUntilTheyRest) {
  tree.Build(0, 0, 8, 8, 16);
  auto* c = Add("c", 1, 1, 0.5f);
  CRigidBody* body = GiveBody(c, 0.00002f, 0);  // BeginMove keeps so small a velocity
  body->Velocity() = {0.00002f, 0};
  c->SetMoved(true);
  tree.Refresh();
  EXPECT_TRUE(c->IsMoved());
  body->Velocity() = {0.000005f, -0.000005f};
  tree.Refresh();
  EXPECT_FALSE(c->IsMoved());
  CheckTree();
}

TEST_F(QuadtreeTest, RemovingTwiceShowsTheBox) {
  tree.Build(0, 0, 8, 8, 16);
  auto* a = Add("a", 1, 1, 0.5f);
  Add("b", 5, 1, 0.5f);
  delete tree.Remove(a);
  CheckTree();
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_EQ(tree.Remove(a), nullptr);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].caption, "Quadtree Removal Error");
  EXPECT_EQ(msgbox::Recorded()[0].text, "Bad News!");
  CheckTree();
}

// The level editor makes an obstacle dynamic when it drags it: the obstacle stays in the static list of its
// node until it moves to another node, and taking it out must still find it there (and the other way round).
TEST_F(QuadtreeTest, RemoveFindsAnObjectWhoseKindChangedInTheListOfItsOldKind) {
  tree.Build(0, 0, 8, 8, 4);
  for (const bool wasDynamic : {false, true}) {
    auto* c = Add("c", 1, 1, 0.3f, wasDynamic);
    c->SetDynamic(!wasDynamic);
    tree.Refresh();
    CCollidableEntry* entry = tree.Remove(c);
    EXPECT_NE(entry, nullptr) << wasDynamic;
    delete entry;
    EXPECT_EQ(Holder(c), nullptr);
    EXPECT_TRUE(msgbox::Recorded().empty()) << wasDynamic;
    CheckTree();
  }
}

TEST_F(QuadtreeTest, RemoveFindsObjectsThatMovedAway) {
  tree.Build(0, 0, 8, 8, 4);
  std::vector<CLoggingCircle*> all;
  for (int i = 0; i < 16; ++i) all.push_back(Add("o" + std::to_string(i), 0.5f + (i % 4) * 2, 0.5f + (i / 4) * 2, 0.3f));
  for (int i = 0; i < 16; i += 3) all[i]->SetCentre(7.5f - all[i]->GetCX(), all[i]->GetCY());  // not refreshed
  for (CLoggingCircle* c : all) {
    CCollidableEntry* entry = tree.Remove(c);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->item, c);
    delete entry;
    CheckTree();
  }
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_EQ(tree.Root()->Count(), 0);
}

TEST_F(QuadtreeTest, ImpactsAndReinsert) {
  tree.Build(0, 0, 8, 8, 16);
  auto* ball = Add("ball", 1, 1, 0.5f);
  auto* wall = Add("wall", 3, 1, 0.5f, false);
  auto* far = Add("far", 6, 6, 0.5f);
  GiveBody(wall);
  GiveBody(far);
  GiveBody(ball, 2, 0);  // reaches the wall at t = 0.5
  far->ClearMovedFlag();
  wall->ClearMovedFlag();
  tree.Refresh();
  CheckTree();
  CQuadtree::ImpactList impacts;
  tree.FindImpacts(0, impacts);
  ASSERT_EQ(impacts.Count(), 1);
  CImpactRecord* r = impacts.GetHead()->item;
  EXPECT_EQ(r->b == wall ? r->a : r->b, ball);
  EXPECT_FLOAT_EQ(r->time, 0.5f);

  CCollidableEntry* entry = tree.Remove(ball);
  CheckTree();
  tree.Reinsert(entry, ball, 0.6f, impacts);  // later than 0.6 only: nothing new
  CheckTree();
  EXPECT_EQ(impacts.Count(), 1);
  entry = tree.Remove(ball);
  tree.Reinsert(entry, ball, 0.25f, impacts);
  CheckTree();
  ASSERT_EQ(impacts.Count(), 2);  // same time: after the one found first
  EXPECT_EQ(impacts.GetTail()->item->a, ball);
  for (auto* n = impacts.GetHead(); n != nullptr; n = n->next) delete n->item;
  impacts.Clear();
}

TEST_F(QuadtreeTest, ImpactRecordsKeepTimeOrder) {
  CQuadtree::ImpactList impacts;
  std::vector<std::unique_ptr<CCircleShape>> balls;
  auto target = MakeCircle(0, 0, 1);
  GiveBody(target.get());
  target->ClearMovedFlag();
  for (float x : {5.0f, 3.0f, 4.0f, 3.0f}) {  // arrival times 0.75, 0.25, 0.5, 0.25
    balls.push_back(MakeCircle(x, 0, 1));
    GiveBody(balls.back().get(), -4, 0);
    CQuadtree::RecordImpact(balls.back().get(), target.get(), 0, impacts);
  }
  std::vector<std::pair<float, CCollidable*>> got;
  for (auto* n = impacts.GetHead(); n != nullptr; n = n->next) got.emplace_back(n->item->time, n->item->a);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].second, balls[1].get());  // equal times in the order found
  EXPECT_EQ(got[1].second, balls[3].get());
  EXPECT_FLOAT_EQ(got[2].first, 0.5f);
  EXPECT_FLOAT_EQ(got[3].first, 0.75f);
  balls[0]->GetRigidBody()->SetSwept(false);
  CQuadtree::RecordImpact(balls[0].get(), target.get(), 0, impacts);
  EXPECT_EQ(impacts.Count(), 4);  // a body outside the swept pass records nothing
  for (auto* n = impacts.GetHead(); n != nullptr; n = n->next) delete n->item;
  impacts.Clear();
}

}  // namespace
