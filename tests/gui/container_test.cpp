#include "gui/container.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/root.h"
#include "tests/gui/gui_test_elements.h"

namespace {

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = std::make_unique<CLogElement>("a", &log, true, true);
    b = std::make_unique<CLogElement>("b", &log, true, true);
    button = std::make_unique<CLogElement>("button", &log, true, false);
    label = std::make_unique<CLogElement>("label", &log, false, false);
    for (CLogElement* e : {a.get(), b.get(), button.get()}) e->SetSize(100, 100);
  }
  void TearDown() override {
    for (CLogElement* e : {a.get(), b.get(), button.get(), label.get()})
      if (e->GetContainer() != nullptr) e->GetContainer()->RemoveChild(e);
  }

  // A frame's mouse: the cursor at (x, y); the left button released this frame when asked.
  static CMouse MouseAt(int x, int y, bool leftReleased = false) {
    CMouse m;
    m.OnMove(x, y);
    if (leftReleased) m.lastLeft = 1;
    return m;
  }

  // The order of the draw list from the front.
  static std::vector<CGuiElement*> Front(CGuiContainer& c) {
    std::vector<CGuiElement*> out;
    for (auto* n = c.DrawList().GetHead(); n; n = n->next) out.push_back(static_cast<CGuiElement*>(n->item));
    return out;
  }

  EventLog log;
  CGuiContainer box;
  std::unique_ptr<CLogElement> a, b, button, label;
};

TEST_F(ContainerTest, NewElementIsEmptyAndUnlinked) {
  CLogElement e("e", &log);
  EXPECT_EQ(e.width, 0);
  EXPECT_EQ(e.height, 0);
  EXPECT_EQ(e.GetParent(), nullptr);
  EXPECT_EQ(e.GetDepth(), 0.0f);
  ASSERT_NE(e.GetDrawNode(), nullptr);
  EXPECT_EQ(e.GetDrawNode()->item, static_cast<CDrawable*>(&e));
  EXPECT_FALSE(e.HitTest(MouseAt(0, 0), 0, 0));  // unsized: takes no mouse
  EXPECT_EQ(CLogElement("n", &log, false).GetMouseNode(), nullptr);
}

TEST_F(ContainerTest, LastAddedIsDrawnOnTopAndGetsTheMouse) {
  box.AddChild(a.get());
  box.AddChild(b.get());
  box.Draw();
  box.Update(0.1f);
  EXPECT_EQ(log, (EventLog{"draw a", "draw b", "update b", "update a"}));
  log.clear();
  EXPECT_TRUE(box.DispatchMouse(MouseAt(50, 50), 0, 0));
  EXPECT_EQ(log, (EventLog{"mouse b"}));

  log.clear();
  box.BringToFront(a.get());
  box.DispatchMouse(MouseAt(50, 50), 0, 0);
  box.Draw();
  EXPECT_EQ(log, (EventLog{"mouse a", "draw b", "draw a"}));

  log.clear();
  box.SendToBack(a.get());
  box.DispatchMouse(MouseAt(50, 50), 0, 0);
  box.Draw();
  EXPECT_EQ(log, (EventLog{"mouse b", "draw a", "draw b"}));
}

TEST_F(ContainerTest, FrontAndBackMovesThatChangeNothing) {
  box.AddChild(a.get());
  box.AddChild(b.get());
  box.AddChild(label.get());  // front: label, b, a
  box.BringToFront(label.get());
  box.SendToBack(a.get());
  EXPECT_EQ(Front(box), (std::vector<CGuiElement*>{label.get(), b.get(), a.get()}));
  box.SendToBack(label.get());  // no mouse node: the other lists keep their order
  EXPECT_EQ(Front(box), (std::vector<CGuiElement*>{b.get(), a.get(), label.get()}));
  EXPECT_EQ(box.MouseList().GetHead()->item, static_cast<CMouseTarget*>(b.get()));
}

TEST_F(ContainerTest, MissesFallThroughToTheNextChild) {
  a->SetPosition(0, 0);
  b->SetPosition(200, 0);
  box.AddChild(a.get());
  box.AddChild(b.get());
  EXPECT_TRUE(box.DispatchMouse(MouseAt(10, 10), 0, 0));
  EXPECT_FALSE(box.DispatchMouse(MouseAt(150, 10), 0, 0));
  EXPECT_TRUE(box.DispatchMouse(MouseAt(160, 10), -50, 0));  // the origin shifts every child
  EXPECT_EQ(log, (EventLog{"mouse a", "mouse b"}));
}

TEST_F(ContainerTest, FocusFollowsLeftReleasesOnly) {
  a->SetPosition(0, 0);
  b->SetPosition(200, 0);
  button->SetPosition(400, 0);
  box.AddChild(a.get());
  box.AddChild(b.get());
  box.AddChild(button.get());

  box.DispatchMouse(MouseAt(10, 10, true), 0, 0);
  EXPECT_EQ(box.GetFocused(), static_cast<CFocusTarget*>(a.get()));
  log.clear();

  CMouse press = MouseAt(210, 10);
  press.left = 1;  // a press, not a release
  box.DispatchMouse(press, 0, 0);
  CMouse rightClick = MouseAt(210, 10);
  rightClick.lastRight = 1;
  box.DispatchMouse(rightClick, 0, 0);
  EXPECT_EQ(box.GetFocused(), static_cast<CFocusTarget*>(a.get()));

  box.DispatchMouse(MouseAt(410, 10, true), 0, 0);  // a button cannot hold the focus
  EXPECT_EQ(box.GetFocused(), static_cast<CFocusTarget*>(a.get()));

  box.DispatchMouse(MouseAt(10, 10, true), 0, 0);  // already focused: no calls
  EXPECT_EQ(log, (EventLog{"mouse b", "mouse b", "mouse button", "mouse a"}));

  log.clear();
  box.DispatchMouse(MouseAt(210, 10, true), 0, 0);
  EXPECT_EQ(log, (EventLog{"lose a", "gain b", "mouse b"}));

  log.clear();
  EXPECT_FALSE(box.DispatchMouse(MouseAt(900, 900, true), 0, 0));  // empty space clears
  EXPECT_EQ(box.GetFocused(), nullptr);
  EXPECT_EQ(log, (EventLog{"lose b"}));
}

TEST_F(ContainerTest, RemovingTheFocusedChildClearsTheFocus) {
  box.AddChild(a.get());
  box.AddChild(b.get());
  box.SetFocus(a.get());
  box.RemoveChild(b.get());
  EXPECT_EQ(box.GetFocused(), static_cast<CFocusTarget*>(a.get()));
  log.clear();
  box.RemoveChild(a.get());
  EXPECT_EQ(log, (EventLog{"lose a"}));
  EXPECT_EQ(box.GetFocused(), nullptr);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(box.GetChildCount(), 0);
}

TEST_F(ContainerTest, EmptyContainerDoesNothing) {
  EXPECT_FALSE(box.DispatchMouse(MouseAt(0, 0), 0, 0));
  box.Draw();
  box.Update(1);
  EXPECT_TRUE(log.empty());
}

TEST_F(ContainerTest, ContainsAndNesting) {
  CGuiContainer inner;
  inner.SetPosition(30, 40);
  CGuiRoot root;
  root.AddChild(&box);
  box.AddChild(&inner);
  a->SetPosition(10, 0);
  inner.AddChild(a.get());
  EXPECT_TRUE(box.Contains(&inner));
  EXPECT_FALSE(box.Contains(a.get()));
  EXPECT_TRUE(inner.Contains(a.get()));
  EXPECT_EQ(a->ToScreenX(5), 45);
  EXPECT_EQ(a->ToScreenY(0), 40);
  inner.x = 100;
  EXPECT_EQ(a->ToScreenX(5), 115);
  inner.x = 0;
  inner.y = 0;
  // A plain container takes the mouse exactly when a child does; the focus settles at each level.
  EXPECT_TRUE(root.DispatchMouse(MouseAt(15, 5, true), 0, 0));
  EXPECT_EQ(inner.GetFocused(), static_cast<CFocusTarget*>(a.get()));
  EXPECT_EQ(box.GetFocused(), static_cast<CFocusTarget*>(&inner));
  // A release on a sibling moves the outer focus; the inner container keeps its own.
  b->SetPosition(200, 0);
  box.AddChild(b.get());
  EXPECT_TRUE(root.DispatchMouse(MouseAt(250, 5, true), 0, 0));
  EXPECT_EQ(box.GetFocused(), static_cast<CFocusTarget*>(b.get()));
  EXPECT_EQ(inner.GetFocused(), static_cast<CFocusTarget*>(a.get()));
  box.RemoveChild(b.get());
  inner.RemoveChild(a.get());
  box.RemoveChild(&inner);
  root.RemoveChild(&box);
}

TEST_F(ContainerTest, WalksFollowChangesMadeByChildren) {
  // A child that removes its back neighbour while being updated: the walk goes on after the node that
  // followed the removed one (so that node itself is skipped this frame).
  struct Remover : CLogElement {
    using CLogElement::CLogElement;
    CGuiElement* victim = nullptr;
    void Update(float dt) override {
      CLogElement::Update(dt);
      if (victim) GetContainer()->RemoveChild(victim);
    }
  };
  Remover r("r", &log);
  box.AddChild(button.get());
  box.AddChild(label.get());
  box.AddChild(a.get());
  box.AddChild(&r);  // front: r, a, label, button
  r.victim = a.get();
  box.Update(0);
  EXPECT_EQ(log, (EventLog{"update r", "update button"}));
  box.RemoveChild(&r);
}

TEST_F(ContainerTest, DestroyingLinkedElementsLeavesNoDanglingNodes) {
  auto temp = std::make_unique<CLogElement>("t", &log, true, true);
  box.AddChild(a.get());
  box.AddChild(temp.get());
  box.SetFocus(temp.get());
  log.clear();
  temp.reset();  // unlinks itself, quietly
  EXPECT_EQ(box.GetFocused(), nullptr);
  EXPECT_EQ(box.GetChildCount(), 1);
  box.Draw();
  EXPECT_EQ(log, (EventLog{"draw a"}));

  auto outer = std::make_unique<CGuiContainer>();
  outer->AddChild(b.get());
  outer.reset();  // a container destroyed with children unlinks them
  EXPECT_EQ(b->GetParent(), nullptr);
  box.AddChild(b.get());
  EXPECT_EQ(b->GetParent(), &box);
}

// An element that an owner draws itself has the owner as parent without being listed by it: screen
// positions go through the owner, destroying either touches no list, and it can still be linked later.
TEST_F(ContainerTest, ParentThatDoesNotListTheElement) {
  CGuiRoot root;
  root.AddChild(&box);
  box.SetPosition(7, 9);
  CLogElement owner("owner", &log);
  owner.SetPosition(100, 50);
  box.AddChild(&owner);
  {
    CLogElement member("member", &log);
    member.SetPosition(3, 4);
    member.SetParent(&owner);
    EXPECT_EQ(member.GetParent(), &owner);
    EXPECT_EQ(member.GetContainer(), nullptr);
    EXPECT_FALSE(box.Contains(&member));
    EXPECT_EQ(member.ToScreenX(1), 1 + 3 + 100 + 7);
    EXPECT_EQ(member.ToScreenY(0), 4 + 50 + 9);
    owner.x = 0;
    EXPECT_EQ(member.ToScreenX(1), 1 + 3 + 7);
    box.RemoveChild(&member);  // not listed: nothing happens
    EXPECT_EQ(member.GetParent(), &owner);
    box.AddChild(&member);  // linking makes the container the parent
    EXPECT_EQ(member.GetParent(), &box);
    member.SetParent(&owner);  // ignored while linked
    EXPECT_EQ(member.GetParent(), &box);
  }  // destroyed while linked: leaves the container's lists
  EXPECT_EQ(box.GetChildCount(), 1);
  box.RemoveChild(&owner);
  root.RemoveChild(&box);
}

TEST_F(ContainerTest, BadArguments) {
  CGuiContainer other;
  box.AddChild(nullptr);
  box.AddChild(&box);
  box.RemoveChild(nullptr);
  box.BringToFront(nullptr);
  box.SendToBack(nullptr);
  EXPECT_FALSE(box.Contains(nullptr));
  box.AddChild(a.get());
  box.AddChild(a.get());       // twice
  other.AddChild(a.get());     // linked elsewhere
  other.RemoveChild(a.get());  // not a child of other
  other.BringToFront(a.get());
  other.SendToBack(a.get());
  EXPECT_EQ(box.GetChildCount(), 1);
  EXPECT_EQ(other.GetChildCount(), 0);
  EXPECT_EQ(a->GetParent(), &box);
  box.RemoveChild(a.get());
  box.RemoveChild(a.get());  // twice
  EXPECT_EQ(box.GetChildCount(), 0);
  box.SetFocus(nullptr);
  EXPECT_TRUE(log.empty());
}

}  // namespace
