#pragma once
// A doubly linked list of item pointers with one built-in cursor. Lists are walked front to back with
// the list's own cursor and edited while walking, so a list supports one walk at a time.
//
// Node ownership is fixed per list and is the user's business:
// - a list that makes its own nodes (InsertItemAfterCursor) frees them with Clear and frees the nodes that
//   RemoveCurrent hands back;
// - a list threaded through nodes that other objects embed and own only links and unlinks them
//   (InsertAfterCursor, RemoveCurrent) and is never cleared.
// The list's destructor frees nothing, since it cannot tell the two apart; items are never owned.
//
// The walk idiom: CursorToHead(); for (T* t = CurrentItem(); t; ) { ...; Advance(); t = CurrentItem(); }
// (after RemoveCurrent the cursor already rests on the next node, so do not Advance). A walk that reaches
// the end leaves the cursor null, so the list is at rest and the next insert goes to the front.

template <class T>
struct TCursorNode {
  TCursorNode* next = nullptr;
  TCursorNode* prev = nullptr;
  T* item = nullptr;

  TCursorNode() = default;
  explicit TCursorNode(T* i) : item(i) {}
};

template <class T>
class TCursorList {
 public:
  using Node = TCursorNode<T>;

  TCursorList() = default;
  TCursorList(const TCursorList&) = delete;
  TCursorList& operator=(const TCursorList&) = delete;
  ~TCursorList() = default;

  Node* GetHead() const { return head_; }
  Node* GetTail() const { return tail_; }
  Node* GetCursor() const { return cursor_; }
  bool IsEmpty() const { return head_ == nullptr; }

  // The caller must pass a node of this list, or null for "at rest".
  void SetCursor(Node* node) { cursor_ = node; }
  void CursorToHead() { cursor_ = head_; }
  void CursorToTail() { cursor_ = tail_; }
  void ClearCursor() { cursor_ = nullptr; }

  // Frees every node from the head on; only for lists that made their own nodes.
  void Clear() {
    Node* n = head_;
    while (n != nullptr) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    head_ = cursor_ = tail_ = nullptr;
  }

  // The next node, or the head when the list is at rest.
  void Advance() { cursor_ = cursor_ != nullptr ? cursor_->next : head_; }
  // The previous node, or the tail when the list is at rest.
  void Retreat() { cursor_ = cursor_ != nullptr ? cursor_->prev : tail_; }

  T* CurrentItem() const { return cursor_ != nullptr ? cursor_->item : nullptr; }

  // Links an unlinked node after the cursor, or at the head when there is no cursor. The cursor stays.
  void InsertAfterCursor(Node* node) {
    if (node == nullptr) return;
    if (cursor_ != nullptr) {
      node->prev = cursor_;
      node->next = cursor_->next;
      if (cursor_ == tail_)
        tail_ = node;
      else
        cursor_->next->prev = node;
      cursor_->next = node;
    } else {
      node->next = head_;
      node->prev = nullptr;
      if (head_ != nullptr)
        head_->prev = node;
      else
        tail_ = node;
      head_ = node;
    }
  }

  // Makes a node for the item and links it as InsertAfterCursor does.
  Node* InsertItemAfterCursor(T* item) {
    Node* node = new Node(item);
    InsertAfterCursor(node);
    return node;
  }

  // Unlinks the node under the cursor and returns it (not freed); the cursor moves to the node that
  // followed it. Null, and nothing changes, when there is no cursor.
  Node* RemoveCurrent() {
    Node* node = cursor_;
    if (node == nullptr) return nullptr;
    if (node->prev != nullptr)
      node->prev->next = node->next;
    else
      head_ = node->next;
    if (node->next != nullptr)
      node->next->prev = node->prev;
    else
      tail_ = node->prev;
    cursor_ = node->next;
    node->next = node->prev = nullptr;
    return node;
  }

  // From the cursor onward, rests the cursor on the first node holding the item. At the end (or with no
  // cursor to start from) the cursor is null and the answer false.
  bool FindFromCursor(const T* item) {
    while (cursor_ != nullptr) {
      if (cursor_->item == item) return true;
      cursor_ = cursor_->next;
    }
    return false;
  }
  // The same search from the front.
  bool FindFromHead(const T* item) {
    cursor_ = head_;
    return FindFromCursor(item);
  }

  // The number of nodes; leaves the cursor alone.
  int Count() const {
    int n = 0;
    for (Node* p = head_; p != nullptr; p = p->next) ++n;
    return n;
  }

 private:
  Node* head_ = nullptr;
  Node* cursor_ = nullptr;
  Node* tail_ = nullptr;
};
