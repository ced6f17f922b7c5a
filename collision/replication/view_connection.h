#pragma once
// One peer's share of the replication handler: a view per replicated object, a schedule that sends the
// most overdue views first, and the queues of messages to and from the peer. The outgoing side keeps to
// a budget in bytes per second: updates are packed only while the bytes waiting stay below the frame's
// credit, and sent only while the credit lasts, so a slow link backs up into fewer packs rather than a
// growing queue. All of it runs under the handler's lock.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "collision/replication/view_base.h"
#include "collision/replication/view_message.h"

class CReplicatedObject;
class CViewHandler;

class CViewConnection {
 public:
  static constexpr int kInitialBandwidth = 10000;
  // Seconds between schedule refreshes from the views.
  static constexpr float kRefreshPeriod = 0.333f;

  CViewConnection(CViewHandler* handler, int peer);
  CViewConnection(const CViewConnection&) = delete;
  CViewConnection& operator=(const CViewConnection&) = delete;
  // Deletes the views (no Delete messages) and every queued message.
  ~CViewConnection();

  // A view of the object at its index, announced by a Create message.
  bool AddView(CReplicatedObject* object);
  // The view at index goes, announced by a Delete message.
  bool DeleteView(int index);
  // Decodes what arrived, then packs the most overdue views and sends within the budget.
  void Update(float dt);
  // One received message; false (and nothing touched) when it is refused.
  bool Decode(const CViewMessage& message);

  void QueueOutgoing(std::unique_ptr<CViewMessage> message);
  void QueueIncoming(std::unique_ptr<CViewMessage> message);

  int GetPeer() const { return peer_; }
  // The handler (the session) the connection belongs to.
  CViewHandler* GetHandler() const { return handler_; }
  int GetBandwidth() const { return bandwidth_; }
  void SetBandwidth(int bytesPerSecond) { bandwidth_ = bytesPerSecond; }
  int GetBacklog() const { return backlog_; }
  float GetAllowance() const { return allowance_; }
  float GetLastRefresh() const { return lastRefresh_; }
  // The view at index, null when out of range or empty.
  CViewBase* GetView(int index) const;
  int GetViewTableSize() const { return static_cast<int>(views_.size()); }
  int GetScheduleSize() const { return static_cast<int>(schedule_.size()); }
  int GetIncomingCount() const { return static_cast<int>(incoming_.size()); }
  int GetOutgoingCount() const { return static_cast<int>(outgoing_.size()); }

 private:
  void RefreshSchedule(float now);
  void Prioritise(float now);
  void PackOverdue(float now);
  void SendWithinAllowance();
  void DropTop();
  bool Refuse(const char* text);
  CViewBase* Place(int index, CViewBase* view);
  void Detach(CViewBase* view);

  std::vector<CViewBase*> views_;
  // A max-heap on priority over [0, heapSize_); entries past it were packed this frame.
  std::vector<std::unique_ptr<CViewScheduleEntry>> schedule_;
  std::size_t heapSize_ = 0;
  float lastRefresh_ = 0;
  std::deque<std::unique_ptr<CViewMessage>> incoming_;
  std::deque<std::unique_ptr<CViewMessage>> outgoing_;
  int bandwidth_ = kInitialBandwidth;
  int backlog_ = 0;
  float allowance_ = 0;
  CViewHandler* handler_;
  int peer_;
};
