#pragma once
// Owner/member links by slot number. An owner keeps a dense vector of its members; each member keeps a
// pointer back to the registry it is listed in and its own slot in that vector. Adding and removing take
// constant time (removal moves the last member into the freed slot), and destroying either side unlinks
// the other without deleting anything.
//
// Usage:
//   class CSound : public CRefRegistrant<CAudioSystem> { ... };
//   class CAudioSystem : public CRefRegistry<CSound, CAudioSystem> { ... };
// The owner parameter names the kind of link: a member class derives from one CRefRegistrant<Owner> per
// kind of registry it can join, and the registry finds the right base through it, wherever it sits in the
// member class. An owner that holds its registry as a field (instead of deriving from it) passes itself to
// the registry's constructor.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Owner>
class CRefRegistrant;

// The part of a registry that a member can reach without knowing the member class: its own removal.
template <class Owner>
class CRefLinkTable {
 public:
  CRefLinkTable(const CRefLinkTable&) = delete;
  CRefLinkTable& operator=(const CRefLinkTable&) = delete;

  Owner* GetOwner() const { return owner_ != nullptr ? owner_ : self_(const_cast<CRefLinkTable*>(this)); }
  int GetSize() const { return static_cast<int>(links_.size()); }

 protected:
  using SelfOwner = Owner* (*)(CRefLinkTable*);
  explicit CRefLinkTable(Owner* owner) : owner_(owner) {}
  // For an owner that derives from the registry: the owner is found from the table once it is built.
  explicit CRefLinkTable(SelfOwner self) : owner_(nullptr), self_(self) {}
  ~CRefLinkTable() = default;

  void AddLink(CRefRegistrant<Owner>* link);
  bool RemoveLink(CRefRegistrant<Owner>* link);
  void DetachAllLinks();

  Owner* owner_;
  SelfOwner self_ = nullptr;
  std::vector<CRefRegistrant<Owner>*> links_;

  friend class CRefRegistrant<Owner>;
};

// Member side of the link.
template <class Owner>
class CRefRegistrant {
 public:
  CRefRegistrant() = default;
  // A copy joins the registry of its source, as assignment does.
  CRefRegistrant(const CRefRegistrant& source) { *this = source; }
  CRefRegistrant& operator=(const CRefRegistrant& source);
  virtual ~CRefRegistrant() {
    if (table_ != nullptr) table_->RemoveLink(this);
  }

  // The owner object of the registry this member is listed in, or null.
  Owner* GetOwner() const { return table_ != nullptr ? table_->GetOwner() : nullptr; }
  // The member's slot in its registry, -1 when it belongs to none.
  int GetIndex() const { return index_; }
  bool IsRegistered() const { return table_ != nullptr; }
  // Whether this member is listed in the given registry.
  bool IsIn(const CRefLinkTable<Owner>* registry) const { return registry != nullptr && table_ == registry; }

 private:
  CRefLinkTable<Owner>* table_ = nullptr;
  std::int32_t index_ = -1;

  friend class CRefLinkTable<Owner>;
};

// Owner side: the members of one kind. Member must derive (once) from CRefRegistrant<Owner>.
template <class Member, class Owner>
class CRefRegistry : public CRefLinkTable<Owner> {
  using Link = CRefRegistrant<Owner>;

 public:
  // For an owner that derives from this registry.
  // (Checked in the body: a constraint here is tested by some compilers while the owner is still incomplete.)
  CRefRegistry() : CRefLinkTable<Owner>(&SelfOwner) {
    static_assert(std::derived_from<Owner, CRefRegistry>, "an owner holding its registry passes itself");
  }
  // For an owner that holds this registry as a field.
  explicit CRefRegistry(Owner* owner) : CRefLinkTable<Owner>(owner) {}
  // Every member still listed is unlinked (slot 0 each time), never deleted.
  virtual ~CRefRegistry() { this->DetachAllLinks(); }

  // Appends the member; does not look at an old owner (callers that move members leave the old one first).
  void Add(Member* member) {
    if (member != nullptr) this->AddLink(static_cast<Link*>(member));
  }
  // False for null, a member of another registry or an index out of range; otherwise the last member
  // moves into the freed slot.
  bool Remove(Member* member) { return member != nullptr && this->RemoveLink(static_cast<Link*>(member)); }
  bool DetachAll() {
    this->DetachAllLinks();
    return true;
  }
  bool Contains(const Member* member) const {
    return member != nullptr && static_cast<const Link*>(member)->IsIn(this);
  }

  // The member in slot i, null when i is out of range.
  Member* GetMember(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= this->links_.size()) return nullptr;
    return static_cast<Member*>(this->links_[static_cast<std::size_t>(i)]);
  }
  Member* operator[](int i) const { return GetMember(i); }

 private:
  static Owner* SelfOwner(CRefLinkTable<Owner>* table) {
    return static_cast<Owner*>(static_cast<CRefRegistry*>(table));
  }
};

template <class Owner>
void CRefLinkTable<Owner>::AddLink(CRefRegistrant<Owner>* link) {
  links_.push_back(link);
  link->table_ = this;
  link->index_ = static_cast<std::int32_t>(links_.size()) - 1;
}

template <class Owner>
bool CRefLinkTable<Owner>::RemoveLink(CRefRegistrant<Owner>* link) {
  if (link == nullptr || link->table_ != this) return false;
  if (link->index_ < 0 || static_cast<std::size_t>(link->index_) >= links_.size()) return false;
  const std::size_t slot = static_cast<std::size_t>(link->index_);
  links_[slot] = links_.back();
  links_[slot]->index_ = static_cast<std::int32_t>(slot);
  links_.pop_back();
  link->table_ = nullptr;
  link->index_ = -1;
  return true;
}

template <class Owner>
void CRefLinkTable<Owner>::DetachAllLinks() {
  while (!links_.empty()) RemoveLink(links_.front());
}

template <class Owner>
CRefRegistrant<Owner>& CRefRegistrant<Owner>::operator=(const CRefRegistrant& source) {
  if (&source == this) return *this;
  if (source.table_ != nullptr) {
    if (table_ == source.table_) return *this;
    if (table_ != nullptr) table_->RemoveLink(this);
    source.table_->AddLink(this);
  } else if (table_ != nullptr) {
    table_->RemoveLink(this);
  }
  return *this;
}
