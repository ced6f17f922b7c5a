// Random sequences of container operations (add, remove, front, back, focus, mouse, update walks in
// which children move or remove themselves, destroying linked elements and containers). After every
// step each container's three lists must hold the same children in the same order, every listed child
// must name the container as its parent and the focused child must be listed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/container.h"
#include "platform/mouse.h"

namespace {

// A test child that can change its parent's lists from inside the parent's own walks. Mouse and
// focus membership are chosen per instance, so a child can be in the draw list alone.
class Item : public CGuiElement, public CMouseTarget, public CFocusTarget {
 public:
  Item(bool mouse, bool focus, int kind) : kind(kind) {
    if (mouse) MakeMouseNode(this);
    if (focus) MakeFocusNode(this);
  }
  void Draw() override {}
  void Update(float) override {
    // Unlinks this element while its container may still be stepping through its children, so the
    // walk must not depend on this node staying linked.
    if (kind == 2 && removeOnUpdate && GetContainer() != nullptr) GetContainer()->RemoveChild(this);
  }
  bool HitTest(const CMouse& m, float ox, float oy) override {
    const float px = static_cast<float>(m.x) - ox - x, py = static_cast<float>(m.y) - oy - y;
    return px >= 0 && py >= 0 && px < width && py < height;
  }
  void HandleMouse(const CMouse&, float, float) override {
    if (kind == 1 && GetContainer() != nullptr) GetContainer()->BringToFront(this);
  }
  bool GainFocus() override { return true; }
  bool LoseFocus() override { return true; }
  CGuiElement* GetElement() override { return this; }

  // 1 raises itself when handed the mouse, 2 can remove itself during Update, 0 does neither.
  int kind;
  bool removeOnUpdate = false;
};

constexpr int kItems = 5;  // slot kItems is the inner container

template <class T>
void CheckLinks(TCursorList<T>& list) {
  TCursorNode<T>* prev = nullptr;
  for (TCursorNode<T>* n = list.GetHead(); n != nullptr; n = n->next) {
    if (n->prev != prev) std::abort();
    prev = n;
  }
  if (list.GetTail() != prev) std::abort();
}

// The draw list serves as the reference order. The mouse and focus cursors advance only for
// children owning such a node, so both must end at null together with the draw list.
void CheckContainer(CGuiContainer& c, const std::vector<CGuiElement*>& all) {
  CheckLinks(c.DrawList());
  CheckLinks(c.MouseList());
  CheckLinks(c.FocusList());
  std::vector<CGuiElement*> order;
  for (auto* n = c.DrawList().GetHead(); n != nullptr; n = n->next) {
    auto* e = static_cast<CGuiElement*>(n->item);
    if (e->GetContainer() != &c) std::abort();
    order.push_back(e);
  }
  auto* m = c.MouseList().GetHead();
  auto* f = c.FocusList().GetHead();
  bool focusListed = c.GetFocused() == nullptr;
  for (CGuiElement* e : order) {
    if (e->GetMouseNode() != nullptr) {
      if (m != e->GetMouseNode()) std::abort();
      m = m->next;
    }
    if (e->GetFocusNode() != nullptr) {
      if (f != e->GetFocusNode()) std::abort();
      if (f->item == c.GetFocused()) focusListed = true;
      f = f->next;
    }
  }
  if (m != nullptr || f != nullptr || !focusListed) std::abort();
  // Catches the opposite mismatch: an element that still names this container as parent although
  // the draw list no longer holds it.
  std::size_t children = 0;
  for (CGuiElement* e : all)
    if (e != nullptr && e->GetContainer() == &c) ++children;
  if (children != order.size()) std::abort();
}

std::unique_ptr<CGuiElement> Make(int slot) {
  if (slot == kItems) return std::make_unique<CGuiContainer>();
  // Slots 1 and 4 become kind 1, slot 2 kind 2. Slot 3 gets no mouse node, and slots 1 and 3 get
  // no focus node.
  auto item = std::make_unique<Item>(slot != 3, slot == 0 || slot == 2 || slot == 4, slot % 3);
  // Neighbours overlap: point (35, 25) lies on slots 0 to 3, so list order matters to mouse
  // dispatch.
  item->SetPosition(static_cast<float>(slot * 10), static_cast<float>(slot * 7));
  item->SetSize(40, 40);
  return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CGuiContainer box;
  std::unique_ptr<CGuiElement> slots[kItems + 1];
  for (int s = 0; s <= kItems; ++s) slots[s] = Make(s);
  auto inner = [&]() { return static_cast<CGuiContainer*>(slots[kItems].get()); };

  // Each step takes three bytes: operation, slot and argument. One or two left-over bytes are
  // ignored.
  for (std::size_t i = 0; i + 2 < size; i += 3) {
    const int op = data[i] % 10;
    const int s = data[i + 1] % (kItems + 1);
    const std::uint8_t arg = data[i + 2];
    CGuiElement* e = slots[s].get();
    switch (op) {
      case 0: box.AddChild(e); break;
      case 1:
        if (inner() != nullptr) inner()->AddChild(e);
        break;
      case 2:
        if (e->GetContainer() != nullptr) e->GetContainer()->RemoveChild(e);
        break;
      case 3:
        if (e->GetContainer() != nullptr) e->GetContainer()->BringToFront(e);
        break;
      case 4:
        if (e->GetContainer() != nullptr) e->GetContainer()->SendToBack(e);
        break;
      case 5:
        if (e->GetContainer() != nullptr)
          e->GetContainer()->SetFocus((arg & 1) && e->GetFocusNode() ? e->GetFocusNode()->item : nullptr);
        break;
      case 6: {
        CMouse mouse;
        // For example, arg 130 gives position (40, 10), lastLeft 0 and left 1, a fresh press that
        // falls inside slot 1.
        mouse.OnMove(arg % 90, (arg * 7) % 90);
        mouse.lastLeft = (arg >> 6) & 1;
        mouse.left = (arg >> 7) & 1;
        box.DispatchMouse(mouse, static_cast<float>(arg % 5), 0);
        break;
      }
      case 7:
        // The inner container is not an Item, so the cast must skip its slot.
        if (s != kItems) static_cast<Item*>(e)->removeOnUpdate = (arg & 1) != 0;
        box.Update(0.01f);
        break;
      // Destroys the old element while it may still be linked, or may still hold children. The
      // pointer list is rebuilt below, after this, so the checks see only live elements.
      case 8: slots[s] = Make(s); break;
      case 9:
        if (box.Contains(e) != (e->GetContainer() == &box)) std::abort();
        break;
    }
    std::vector<CGuiElement*> all;
    for (auto& p : slots) all.push_back(p.get());
    CheckContainer(box, all);
    CheckContainer(*inner(), all);
  }
  // All slots are still alive here, so each parent pointer can be followed before the array and
  // then box are destroyed.
  for (auto& p : slots)
    if (p && p->GetContainer() != nullptr) p->GetContainer()->RemoveChild(p.get());
  return 0;
}
