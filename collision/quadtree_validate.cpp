// The structural check of the quadtree that tests run after every change.
#include <string>
#include <unordered_set>

#include "collision/quadtree.h"

namespace {

// A depth-first walk that stops at its first failure. One instance serves one walk: seen_ and
// error_ carry over from node to node and are not cleared, so a second walk would report its
// objects as filed twice.
class CTreeCheck {
 public:
  // Keeps only the first reason, and returns false so that a caller can fail and leave in one
  // statement.
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  const std::string& Error() const { return error_; }

  // Returns the number of objects filed in the node's own lists and below it.
  bool Node(const CQuadtreeNode* node, const CQuadtreeNode* parent, int* filed) {
    if (node->Parent() != parent) return Fail("a node's parent link is wrong");
    // Negated as a whole, so a NaN edge fails too.
    if (!(node->Left() < node->Right() && node->Top() < node->Bottom()))
      return Fail("a node's rectangle is empty");
    int own = 0;
    if (!List(node->DynamicList(), true, &own) || !List(node->StaticList(), false, &own)) return false;
    int below = 0;
    if (!node->IsLeaf()) {
      const float hw = 0.5f * (node->Right() - node->Left());
      const float hh = 0.5f * (node->Bottom() - node->Top());
      const float l = node->Left(), t = node->Top(), r = node->Right(), b = node->Bottom();
      // A node from (0, 0) to (100, 60) wants child 0 at (50, 0, 100, 30) and child 2 at (0, 30,
      // 50, 60). The comparison is exact, so code that splits a node must round its edges the same
      // way.
      const float want[4][4] = {{l + hw, t, r, t + hh}, {l, t, r - hw, t + hh}, {l, t + hh, r - hw, b},
                                {l + hw, t + hh, r, b}};
      for (int i = 0; i < 4; ++i) {
        const CQuadtreeNode* child = node->Child(i);
        if (child == nullptr) return Fail("an inner node lacks a child");
        if (child->Left() != want[i][0] || child->Top() != want[i][1] || child->Right() != want[i][2] ||
            child->Bottom() != want[i][3])
          return Fail("child " + std::to_string(i) + " has the wrong rectangle");
        int n = 0;
        if (!Node(child, node, &n)) return false;
        below += n;
      }
    } else {
      for (int i = 1; i < 4; ++i)
        if (node->Child(i) != nullptr) return Fail("a leaf has a child");
    }
    // Count() leaves out the node's own lists: with 2 objects of its own and 3 further down it
    // must be 3, while the parent receives 5.
    if (node->Count() != below)
      return Fail("a node counts " + std::to_string(node->Count()) + " objects below it, but " +
                  std::to_string(below) + " are filed there");
    *filed = own + below;
    return true;
  }

 private:
  // Adds to *n rather than setting it, so a node's two lists sum into one total.
  bool List(const TCursorList<CCollidable>& list, bool dynamic, int* n) {
    if (list.GetCursor() != nullptr) return Fail("a node list is not at rest");
    const CCollidableEntry* prev = nullptr;
    for (const CCollidableEntry* e = list.GetHead(); e != nullptr; e = e->next) {
      if (e->prev != prev) return Fail("a node list's back link is wrong");
      const CCollidable* obj = e->item;
      if (obj == nullptr) return Fail("a node list holds a null object");
      if (!seen_.insert(obj).second) return Fail("an object is filed twice");
      if (!obj->IsInTree()) return Fail("a filed object's in-tree flag is clear");
      if (obj->IsDynamic() != dynamic) return Fail("an object is in the list of the other kind");
      prev = e;
      ++*n;
    }
    if (list.GetTail() != prev) return Fail("a node list's tail is wrong");
    return true;
  }

  std::unordered_set<const CCollidable*> seen_;
  std::string error_;
};

}  // namespace

// A tree without a root is valid. *why is written only on failure, and why may be null.
bool CQuadtree::Validate(std::string* why) const {
  if (root_ == nullptr) return true;
  CTreeCheck check;
  int filed = 0;
  const bool ok = check.Node(root_, nullptr, &filed);
  if (!ok && why != nullptr) *why = check.Error();
  return ok;
}
