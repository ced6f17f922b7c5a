#pragma once
// Handles that outlive their objects: a slot index and the slot's generation. A list that remembers
// objects from one frame to the next (who stood in a region) keeps their handles, never their addresses:
// an object deleted meanwhile still compares equal to what was remembered, and a new object that happens
// to get the freed address (or slot) gets a new handle.
//
//   class CThing {
//     TObjectHandleSlot<CThing> handle_{this};
//    public:
//     CObjectHandle GetHandle() const { return handle_.Get(); }
//   };
#include <compare>
#include <cstdint>
#include <mutex>
#include <vector>

struct CObjectHandle {
  std::int32_t index = -1;  // -1: no object
  std::uint32_t generation = 0;
  auto operator<=>(const CObjectHandle&) const = default;
};

// The slots of class T: the object in each and the slot's generation, raised whenever the slot is freed.
template <class T>
class TObjectHandleTable {
 public:
  static CObjectHandle Acquire(T* object) {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    std::int32_t index;
    if (!s.free.empty()) {
      index = s.free.back();
      s.free.pop_back();
    } else {
      index = static_cast<std::int32_t>(s.slots.size());
      s.slots.push_back({});
    }
    s.slots[static_cast<std::size_t>(index)].object = object;
    return {index, s.slots[static_cast<std::size_t>(index)].generation};
  }

  static void Release(const CObjectHandle& handle) {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    Slot* slot = Find(s, handle);
    if (slot == nullptr) return;
    slot->object = nullptr;
    ++slot->generation;
    s.free.push_back(handle.index);
  }

  // The object of the handle, or null once it is gone.
  static T* Resolve(const CObjectHandle& handle) {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    Slot* slot = Find(s, handle);
    return slot != nullptr ? slot->object : nullptr;
  }

 private:
  struct Slot {
    T* object = nullptr;
    std::uint32_t generation = 0;
  };
  struct State {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<std::int32_t> free;
  };
  static State& Get() {
    static State* state = new State;  // never destroyed: objects may outlive static destruction
    return *state;
  }
  static Slot* Find(State& s, const CObjectHandle& handle) {
    if (handle.index < 0 || static_cast<std::size_t>(handle.index) >= s.slots.size()) return nullptr;
    Slot& slot = s.slots[static_cast<std::size_t>(handle.index)];
    return slot.generation == handle.generation ? &slot : nullptr;
  }
};

// The member by which an object of class T holds its handle from construction to destruction.
template <class T>
class TObjectHandleSlot {
 public:
  explicit TObjectHandleSlot(T* object) : handle_(TObjectHandleTable<T>::Acquire(object)) {}
  ~TObjectHandleSlot() { TObjectHandleTable<T>::Release(handle_); }
  // A copied object is another object: it gets a slot of its own.
  TObjectHandleSlot(const TObjectHandleSlot&) = delete;
  TObjectHandleSlot& operator=(const TObjectHandleSlot&) { return *this; }

  CObjectHandle Get() const { return handle_; }

 private:
  CObjectHandle handle_;
};

// A pointer kept from one frame to the next (the outline an editor tool is drawing, the light a dialog
// edits) that reads null once its object is gone, however it went: deleted by a tool, by the level read
// anew or by play. B is the class whose table holds the object's handle (T itself or a base of it).
template <class T, class B = T>
class TObjectRef {
 public:
  TObjectRef() = default;
  TObjectRef(T* object) : handle_(object != nullptr ? object->GetHandle() : CObjectHandle{}) {}  // NOLINT

  T* Get() const { return static_cast<T*>(TObjectHandleTable<B>::Resolve(handle_)); }
  T* operator->() const { return Get(); }
  operator T*() const { return Get(); }  // NOLINT
  void Reset() { handle_ = {}; }

 private:
  CObjectHandle handle_;
};
