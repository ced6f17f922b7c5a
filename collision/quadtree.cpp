/*
 * Files each object's entry in one node, found by descending while the object's box meets exactly
 * one child. A node's count covers only what is filed below it, so walks can skip empty subtrees,
 * and each re-filing has to adjust the counts on its path. Refresh moves entries up or down as
 * objects move, while Remove follows the box first and searches the whole tree if that fails. The
 * walks use the lists' own cursors, so an operation on a list may disturb a walk in progress on
 * it.
 */
#include "collision/quadtree.h"

#include "collision/rigid_body.h"
#include "platform/message_box.h"

namespace {

// A node tree deeper than this would be millions of nodes; the world's trees are five levels deep.
constexpr int kMaxDepth = 10;

void BuildNode(CQuadtreeNode* node, float minArea, int depth);

}  // namespace

CQuadtreeNode::CQuadtreeNode(float left, float top, float right, float bottom, CQuadtreeNode* parent)
    : left_(left), top_(top), right_(right), bottom_(bottom), parent_(parent) {}

CQuadtreeNode::~CQuadtreeNode() {
  for (CQuadtreeNode*& child : children_) {
    delete child;
    child = nullptr;
  }
  dynamic_.Clear();
  static_.Clear();
}

void CQuadtreeNode::Build(float minArea) { BuildNode(this, minArea, 0); }

namespace {

void BuildNode(CQuadtreeNode* node, float minArea, int depth) {
  const float l = node->Left(), t = node->Top(), r = node->Right(), b = node->Bottom();
  // A 100 by 100 root with minArea 1000 splits into areas of 2500 and then 625, where it stops.
  // The depth cap ends the recursion when minArea is too small to do so.
  if (!((r - l) * (b - t) > minArea) || depth >= kMaxDepth) return;
  const float hw = 0.5f * (r - l);
  const float hh = 0.5f * (b - t);
  CQuadtreeNode* kids[4] = {
      new CQuadtreeNode(l + hw, t, r, t + hh, node),
      new CQuadtreeNode(l, t, r - hw, t + hh, node),
      new CQuadtreeNode(l, t + hh, r - hw, b, node),
      new CQuadtreeNode(l + hw, t + hh, r, b, node),
  };
  node->SetChildren(kids);
  for (CQuadtreeNode* kid : kids) BuildNode(kid, minArea, depth + 1);
}

}  // namespace

// Must not be called on a leaf, whose child pointers are null. *last stays untouched when no child
// is met, and names the holder only when the result is 1.
int CQuadtreeNode::OverlappedChildren(const CRectBox& box, CQuadtreeNode** last) const {
  int n = 0;
  for (CQuadtreeNode* child : children_) {
    if (child->IsOverlappedBy(box)) {
      ++n;
      *last = child;
    }
  }
  return n;
}

void CQuadtreeNode::LinkEntry(CCollidable* obj, CCollidableEntry* entry) {
  const CRectBox box = obj->GetRectBox();
  CQuadtreeNode* node = this;
  for (;;) {
    CQuadtreeNode* only = nullptr;
    // A box meeting several children, or none, stays in this node's own list.
    if (node->IsLeaf() || node->OverlappedChildren(box, &only) != 1) {
      node->ListFor(obj).InsertAfterCursor(entry);
      return;
    }
    // Counted only on passing through: the node that finally takes the entry does not count it.
    ++node->count_;
    node = only;
  }
}

CCollidableEntry* CQuadtreeNode::RemoveFromNode(CCollidable* obj) {
  // An object stays in the list it was filed in until it moves to another node: one made dynamic (an
  // obstacle the editor drags) may still be in the static list, and the other way round.
  TCursorList<CCollidable>* list = &ListFor(obj);
  if (!list->FindFromHead(obj)) {
    list = list == &dynamic_ ? &static_ : &dynamic_;
    if (!list->FindFromHead(obj)) return nullptr;
  }
  // Done only once the entry is found; this node's own count excludes its own lists and stays.
  for (CQuadtreeNode* up = parent_; up != nullptr; up = up->parent_) --up->count_;
  CCollidableEntry* entry = list->RemoveCurrent();
  list->ClearCursor();
  return entry;
}

// Retraces the descent of LinkEntry with the present box, so an object that moved since it was
// filed can be missed.
CCollidableEntry* CQuadtreeNode::RemoveGuided(CCollidable* obj) {
  const CRectBox box = obj->GetRectBox();
  CQuadtreeNode* node = this;
  for (;;) {
    if (!node->Holds(box) || node->IsLeaf()) return node->RemoveFromNode(obj);
    CQuadtreeNode* only = nullptr;
    const int n = node->OverlappedChildren(box, &only);
    if (n >= 2) return node->RemoveFromNode(obj);
    if (n == 0 || node->count_ == 0) return nullptr;
    node = only;
  }
}

// Also unlinks what it finds: the entry returned is already out of its node and the counts are
// adjusted.
CCollidableEntry* CQuadtreeNode::FindHolder(CCollidable* obj) {
  if (CCollidableEntry* entry = RemoveFromNode(obj)) return entry;
  if (IsLeaf()) return nullptr;
  for (CQuadtreeNode* child : children_)
    if (CCollidableEntry* entry = child->FindHolder(obj)) return entry;
  return nullptr;
}

void CQuadtreeNode::RefreshList(TCursorList<CCollidable>& list) {
  list.CursorToHead();
  for (CCollidable* obj = list.CurrentItem(); obj != nullptr; obj = list.CurrentItem()) {
    if (!obj->IsMoved()) {
      list.Advance();
      continue;
    }
    const CRigidBody* body = obj->GetRigidBody();
    if (body == nullptr) {
      obj->ClearMovedFlag();
    } else {
      const CPlaneVector& v = body->Velocity();
      // A body still in motion keeps its flag and is looked at again next time; one practically at
      // rest is dropped from the checks.
      if (v.x + 0.00001f > 0.0f && v.x - 0.00001f < 0.0f && v.y + 0.00001f > 0.0f && v.y - 0.00001f < 0.0f)
        obj->ClearMovedFlag();
    }
    const CRectBox box = obj->GetRectBox();
    if (!Holds(box) && parent_ != nullptr) {
      CCollidableEntry* entry = list.RemoveCurrent();
      // Only the parent's count drops, since the entry is now in its own list; nodes further up
      // still have it below them.
      --parent_->count_;
      parent_->ListFor(obj).InsertAfterCursor(entry);
      continue;
    }
    CQuadtreeNode* only = nullptr;
    if (!IsLeaf() && OverlappedChildren(box, &only) == 1) {
      CCollidableEntry* entry = list.RemoveCurrent();
      only->LinkEntry(obj, entry);
      // Counts the step into the child; LinkEntry counts any further ones. No Advance follows, as
      // RemoveCurrent is relied on to leave the cursor at the next entry.
      ++count_;
      continue;
    }
    list.Advance();
  }
}

void CQuadtreeNode::Refresh() {
  if (ShouldDescend())  // nothing filed below: no child has anything to re-file
    for (CQuadtreeNode* child : children_) child->Refresh();
  // Children come first, so an object lifted from one, if still flagged, is examined again here.
  RefreshList(dynamic_);
  RefreshList(static_);
}

void CQuadtreeNode::Clear() {
  if (!IsLeaf())
    for (CQuadtreeNode* child : children_) child->Clear();
  dynamic_.Clear();
  static_.Clear();
  count_ = 0;
}

// ---- the tree ----

CQuadtree::~CQuadtree() { delete root_; }

// The old tree's entries go with it, so its objects have to be inserted anew.
void CQuadtree::Build(float left, float top, float right, float bottom, float minArea) {
  delete root_;
  root_ = new CQuadtreeNode(left, top, right, bottom, nullptr);
  root_->Build(minArea);
}

void CQuadtree::Insert(CCollidable* obj) {
  if (root_ == nullptr) return;
  root_->LinkEntry(obj, new CCollidableEntry(obj));
  obj->SetInTree(true);
}

// The in-tree flag is left as it is; the caller owns the returned entry.
CCollidableEntry* CQuadtree::Remove(CCollidable* obj) {
  if (root_ != nullptr) {
    if (CCollidableEntry* entry = root_->RemoveGuided(obj)) return entry;
    if (CCollidableEntry* entry = root_->FindHolder(obj)) return entry;
  }
  ShowMessageBox("Quadtree Removal Error", "Bad News!", MsgButtons::Ok, MsgIcon::None);
  return nullptr;
}

void CQuadtree::Refresh() {
  if (root_ != nullptr) root_->Refresh();
}

// The objects' in-tree flags are not reset here.
void CQuadtree::Clear() {
  if (root_ != nullptr) root_->Clear();
}
