#pragma once
// Links between objects that survive saving and loading although every object is made anew at each load.
// An object (item, character, obstacle) carries a CLinkSet of endpoints; each endpoint has an id unique in
// the running program and may be paired with one endpoint of another object. A stored link is the pair
// (own id, partner id); reading it back finds the partner through a program-wide map of the endpoints that
// wait for a partner not read yet.
//
// Endpoints come into being only by reading them, so the sets the game writes are empty unless they were
// read with endpoints in them.
//
// Record (little-endian): int32 count N, then N times uint64 own id and uint64 partner id (0: unlinked).
#include <cstdint>
#include <iosfwd>
#include <vector>

class CLinkSet;

class CLinkEnd {
 public:
  // A new unlinked endpoint with a fresh id from the counter.
  explicit CLinkEnd(CLinkSet* owner);
  CLinkEnd(const CLinkEnd&) = delete;
  CLinkEnd& operator=(const CLinkEnd&) = delete;
  // Leaves the waiting map (whichever endpoint its id names there) and unlinks its partner.
  virtual ~CLinkEnd();

  // Pairs the two, taking both ids out of the waiting map and unlinking any earlier partners.
  static void Link(CLinkEnd* a, CLinkEnd* b);

  std::uint64_t GetId() const { return id_; }
  CLinkEnd* GetPartner() const { return partner_; }
  CLinkSet* GetOwner() const { return owner_; }

 private:
  friend class CLinkSet;
  // An endpoint read from a record keeps its stored id and takes none from the counter.
  CLinkEnd(CLinkSet* owner, std::uint64_t id);

  std::uint64_t id_;
  CLinkEnd* partner_ = nullptr;
  CLinkSet* owner_;
};

class CLinkSet {
 public:
  CLinkSet() = default;
  CLinkSet(const CLinkSet&) = delete;
  CLinkSet& operator=(const CLinkSet&) = delete;
  virtual ~CLinkSet();

  // Deletes the endpoints, last first.
  void Clear();
  // Writes the record; false when the stream failed.
  bool Save(std::ostream& out) const;
  // Replaces the endpoints by those of the record; the counter then lies past every id read. False for a
  // count that is negative or larger than the bytes left could hold (nothing read then), or for a record
  // cut short, holding one id twice or an id of 0 (the endpoints read whole before it stay): two endpoints of
  // one id would pair by the order they happen to be read in, and one of id 0 could be linked but not named
  // as a partner, so the record written back would not read the same.
  bool Load(std::istream& in);

  int GetCount() const { return static_cast<int>(ends_.size()); }
  CLinkEnd* GetEnd(int i) const { return ends_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<CLinkEnd*> ends_;
};

// The next id the counter hands out.
std::uint64_t NextLinkId();
// The endpoint waiting under an id for its partner, or null.
CLinkEnd* WaitingLinkEnd(std::uint64_t id);
// How many endpoints wait for their partners.
int WaitingLinkEndCount();
// Tests only: the counter back to 1, as at start (no endpoint may be alive).
void ResetLinkIdsForTests();
