#pragma once
// The replication handler: the objects a host mirrors, the targets that arriving views attach to on a
// peer, and one connection per peer. The session derives from it and carries the bytes (Send); the
// session's network threads hand received messages in through Receive, which is why every connection
// operation takes the handler's lock. Targets are used on the frame loop's thread only.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "collision/replication/view_message.h"

class CViewBase;
class CViewConnection;
class CViewHandler;

// Numbers target classes 0, 1, 2 ... in the order in which they first ask.
struct CViewTargetIndex {
  CViewTargetIndex();
  std::int32_t index;
};

// What a peer's arriving views look up to find the local objects they attach to.
class CViewTarget {
 public:
  CViewTarget() = default;
  CViewTarget(const CViewTarget&) = delete;
  CViewTarget& operator=(const CViewTarget&) = delete;
  // Leaves its handler.
  virtual ~CViewTarget();

  int GetTargetIndex() const { return classIndex_; }
  CViewHandler* GetHandler() const { return handler_; }
  // Registered with a handler that is the host.
  bool IsHost() const;

 protected:
  // The derived class sets its class's index, from its own static CViewTargetIndex.
  void SetTargetIndex(int index) { classIndex_ = index; }

 private:
  std::int32_t classIndex_ = -1;
  CViewHandler* handler_ = nullptr;

  friend class CViewHandler;
};

// An object of the host's world mirrored on the peers.
class CReplicatedObject {
 public:
  CReplicatedObject() = default;
  CReplicatedObject(const CReplicatedObject&) = delete;
  CReplicatedObject& operator=(const CReplicatedObject&) = delete;
  // Leaves its handler, which sends a Delete for it on every connection. A derived object that its views
  // read when packing the Delete leaves in its own destructor, while it is still whole.
  virtual ~CReplicatedObject();

  // The object's kind of view, made for one connection.
  virtual CViewBase* CreateView() = 0;

  CViewHandler* GetHandler() const { return handler_; }
  int GetReplicationIndex() const { return index_; }

 private:
  CViewHandler* handler_ = nullptr;
  std::int32_t index_ = -1;

  friend class CViewHandler;
};

class CViewHandler {
 public:
  CViewHandler();
  CViewHandler(const CViewHandler&) = delete;
  CViewHandler& operator=(const CViewHandler&) = delete;
  // Removes every target and object (Deletes go to every connection's queue), then every connection.
  virtual ~CViewHandler();

  // Delivers the bytes to the peer; the caller frees the message afterwards.
  virtual void Send(const CViewMessage* message, std::int32_t peer) = 0;

  // The number of target classes made so far (the next index to be handed out).
  static int NextTargetIndex();

  bool IsHost() const { return host_; }

  // ---- targets (frame loop only, not locked) ----
  bool AddTarget(CViewTarget* target);
  bool RemoveTarget(CViewTarget* target);
  CViewTarget* GetTarget(int index) const;

  // ---- replicated objects (host only) ----
  // False when not host, or when every index a Create or Update could name is taken.
  bool AddReplicatedObject(CReplicatedObject* object);
  bool RemoveReplicatedObject(CReplicatedObject* object);
  CReplicatedObject* GetReplicatedObject(int index) const;
  int GetReplicatedObjectCount() const;

  // ---- connections ----
  // The first empty slot gets a connection to peer; -1 when none is empty.
  int AddConnection(int peer);
  // A connection to peer at the given empty slot; false for a slot out of range or taken.
  bool AddConnectionAt(int slot, int peer);
  void RemoveConnection(int slot);
  void SetConnectionCount(int n);
  int GetConnectionCount() const;
  // -1 for a slot out of range or empty.
  int GetConnectionBandwidth(int slot) const;
  int GetConnectionBacklog(int slot) const;
  void SetConnectionBandwidth(int slot, int bytesPerSecond);

  // Every connection decodes what arrived, then packs and sends within its budget.
  void Update(float dt);
  // From any thread: the message joins the incoming queue of the slot's connection, or is dropped.
  void Receive(std::unique_ptr<CViewMessage> message, int slot);

  // The connection of a slot, for inspection; null when out of range or empty. Hold the lock while
  // using it where a network thread may be running.
  CViewConnection* GetConnection(int slot) const;
  std::recursive_mutex& Lock() const { return lock_; }

 protected:
  void SetHost(bool host) { host_ = host; }

 private:
  CViewConnection* SlotOrNull(int slot) const;
  void CreateConnectionAt(std::size_t slot, int peer);

  bool host_ = true;
  std::vector<CViewTarget*> targets_;
  std::vector<CReplicatedObject*> objects_;
  std::size_t firstFree_ = 0;
  std::vector<std::unique_ptr<CViewConnection>> connections_;
  mutable std::recursive_mutex lock_;
};
