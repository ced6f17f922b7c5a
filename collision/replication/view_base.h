#pragma once
// A view is one peer's side of one replicated object. On the host it packs the object's state into
// messages; on the peer it unpacks them into a local copy. Each view class has one maker, registered
// once in the program-wide maker list; the maker's position there travels in Create messages so the peer
// can build the same kind of view.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "collision/replication/view_message.h"

class CViewBase;
class CViewConnection;

struct CViewScheduleEntry {
  CViewBase* view = nullptr;
  float priority = 0;
};

class CViewBase {
 public:
  CViewBase(const CViewBase&) = delete;
  CViewBase& operator=(const CViewBase&) = delete;
  // A view still attached to a connection says so in a box; it is destroyed anyway.
  virtual ~CViewBase();

  // The object's current state; null for nothing to send.
  virtual std::unique_ptr<CViewMessage> PackUpdate() { return nullptr; }
  // What the peer needs to build its local copy; null for nothing.
  virtual std::unique_ptr<CViewMessage> PackCreate() { return nullptr; }
  // What goes with the deletion; null for nothing.
  virtual std::unique_ptr<CViewMessage> PackDelete() { return nullptr; }
  // The bytes after the message header, on the peer.
  virtual void UnpackUpdate(std::span<const std::uint8_t> bytes) {}
  virtual void UnpackCreate(std::span<const std::uint8_t> bytes) {}
  virtual void UnpackDelete(std::span<const std::uint8_t> bytes) {}
  // Whether the connection schedules the view for updates.
  virtual bool WantsUpdates() { return true; }
  // Seconds between updates.
  virtual float UpdateInterval() { return 0.1f; }

  int GetMakerIndex() const { return makerIndex_; }
  CViewConnection* GetConnection() const { return connection_; }
  int GetIndex() const { return index_; }
  CViewScheduleEntry* GetScheduleEntry() const { return scheduleEntry_; }
  float GetNextDueTime() const { return nextDueTime_; }

 protected:
  // The derived view passes the index of its class's maker.
  explicit CViewBase(int makerIndex) : makerIndex_(makerIndex) {}

 private:
  int makerIndex_;
  CViewConnection* connection_ = nullptr;
  int index_ = -1;
  CViewScheduleEntry* scheduleEntry_ = nullptr;
  float nextDueTime_ = 0;

  friend class CViewConnection;
};

class CViewMaker {
 public:
  // Appends the maker to the program-wide list; its index is its position there.
  CViewMaker();
  CViewMaker(const CViewMaker&) = delete;
  CViewMaker& operator=(const CViewMaker&) = delete;
  // Leaves an empty place in the list, so later makers keep their indices.
  virtual ~CViewMaker();

  virtual CViewBase* NewView() = 0;
  int GetIndex() const { return index_; }

  // The maker at a position of the list; null outside it or where a maker has gone.
  static CViewMaker* Find(int index);
  static int Count();

 private:
  int index_;
};

// The maker of one view class: `static TViewMaker<CMyView> maker;` in a function that the view's
// constructor and a static registrar both call, so the index is fixed before any peer asks for it.
template <class View>
class TViewMaker : public CViewMaker {
 public:
  CViewBase* NewView() override { return new View; }
};
