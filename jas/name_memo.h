#pragma once
// What the reader remembers of names while a text runs, shared by its stages: the character classes of
// names, the memo of path attempts and name lookups by place, and the environment's own variables as
// found in a run (CJasRootNames), which finds a name again across statements without searching the map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jas/framework.h"
#include "jas/value.h"

// Character classes of names: bit 1 may begin a name, bit 2 may follow its first character.
struct CJasNameClasses {
  unsigned char bits[256] = {};
  CJasNameClasses();
};
extern const CJasNameClasses kJasNameClasses;

// Names are short: compared byte by byte in place.
inline bool JasSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline std::uint64_t JasNameHash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return hash;
}

inline bool JasAccepted(std::uint32_t mask, const CJasValue& value) {
  return (mask & value.GetType()) == value.GetType();
}

// What a lookup told about a value: its type, and whether a Container, Vector or Function lacks its
// payload (which the reader treats as a different thing).
inline std::uint32_t JasAnswer(const CJasValue* value) {
  if (value == nullptr) return 0;
  const std::uint32_t type = value->GetType();
  bool missing = false;
  if (type == kJasContainer) missing = value->GetContainerMap() == nullptr;
  if (type == kJasVector) missing = value->GetVectorElements() == nullptr;
  if (type == kJasFunction) missing = value->GetFunctionRecord() == nullptr;
  return type | (missing ? 0x10000u : 0u);
}

// One remembered path attempt: where it started and with what, what it gave, where it ended and what it
// cost. It stays good while nothing has run, been declared or been assigned since (the same epoch).
struct CJasPathMemo {
  std::uint64_t epoch = 0;
  const void* scope = nullptr;
  CJasValue* target = nullptr;
  std::uint32_t pos = 0;
  std::uint32_t key = 0;
  std::uint32_t end = 0;
  std::uint32_t spent = 0;
  std::uint32_t read = 0;
  std::uint16_t peak = 0;
  std::int8_t result = -1;
};

constexpr std::size_t kJasPathMemoSlots = 4096;
constexpr std::size_t kJasPathMemoWays = 16;

// The slots of one place lie side by side, so the attempts at neighbouring places (most of a reading's)
// share cache lines, and a short text keeps using the same few lines run after run.
inline std::size_t JasPathSlot(std::size_t pos, std::uint32_t key, const void* scope) {
  const std::uint32_t mixed =
      (key ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(scope) >> 4)) * 0x9E3779B1u;
  static_assert(kJasPathMemoWays == 16);
  return (pos * kJasPathMemoWays + (mixed >> 28)) & (kJasPathMemoSlots - 1);
}

// One remembered name lookup: where the name began, in which map, where it ended, the characters read
// and the value it named (null: none).
struct CJasNameMemo {
  std::uint64_t epoch = 0;
  const void* scope = nullptr;
  CJasValue* value = nullptr;
  std::uint32_t pos = 0;
  std::uint32_t end = 0;
  std::uint32_t read = 0;
};

constexpr std::size_t kJasNameMemoSlots = 1024;

// One name of the environment's own variables as last looked up in a run: the variable it named, as
// long as that variable exists, or, until the environment gains or loses a name, that it named none.
struct CJasRootName {
  std::uint64_t run = 0;
  std::uint64_t inserts = 0;  // when it named none: the names the environment had gained and lost, and
  std::uint64_t erased = 0;   // how many it held
  std::size_t size = 0;
  std::uint64_t reaches = 0;  // and the times the environment had been reached by others
  std::string_view name;
  CJasValue* value = nullptr;
  std::uint64_t builtins = 0;  // when it named one: the built-ins called on the thread by then, and
  CJasValue::CWatch watch;     // once one has run in the run, a watch on the variable
};

constexpr std::size_t kJasRootNameSlots = 1024;

// The thread's memos. The epochs of every run on a thread come from one counter, so a run started by a
// built-in in the middle of another never meets entries it could mistake for its own.
struct CJasThreadMemos {
  CJasPathMemo* paths;
  CJasNameMemo* names;
  CJasRootName* roots;
  // The names a record's conditions ask for, by their number in the record.
  std::vector<CJasRootName>* recordNames;
};
CJasThreadMemos JasThreadMemos();
extern constinit thread_local std::uint64_t g_jasEpoch;
inline std::uint64_t JasNextEpoch() { return ++g_jasEpoch; }
std::uint64_t JasNextRun();

// The environment's own variables (and the tables shared with the run) as a run finds names in them.
// Only the reading and those who reach the environment (see g_jasEnvironmentReaches) change the
// environment's map. The names the reading gained and lost are counted so that a name found missing is
// known missing still without a search.
class CJasRootNames {
 public:
  CJasRootNames(JasVarMap* root, const CJasSharedLayers* shared, std::vector<std::uint64_t>& gained, std::size_t recordNames)
      : root_(root), shared_(shared), gained_(gained) {
    const CJasThreadMemos memos = JasThreadMemos();
    slots_ = memos.roots;
    recordNames_ = memos.recordNames;
    if (recordNames_->size() < recordNames) recordNames_->resize(recordNames);
    run_ = JasNextRun();
  }

  JasVarMap* Root() const { return root_; }
  const CJasSharedLayers* Shared() const { return shared_; }

  CJasRootName& Slot(std::uint64_t hash) { return slots_[(hash ^ (hash >> 29)) & (kJasRootNameSlots - 1)]; }

  // The value of `name` in the map; in the environment's own map, copied there first when only a
  // shared table holds it.
  CJasValue* Find(JasVarMap* map, bool root, std::string_view name) {
    if (map == nullptr) return nullptr;
    if (map == root_) {
      const std::uint64_t hash = JasNameHash(name);
      return FindRoot(Slot(hash), name, hash);
    }
    return FindInMap(map, root, name);
  }

  // The name in the environment's own variables, through what `slot` remembers of it.
  CJasValue* FindRoot(CJasRootName& slot, std::string_view name, std::uint64_t hash) {
    if (Fresh(slot, name, hash)) return slot.value;
    CJasValue* value = FindInMap(root_, true, name);
    Remember(slot, name, value);
    return value;
  }

  // A name a recorded condition asks for, by its number in the record: what this run found for it
  // last, else what it found for the same name elsewhere.
  CJasValue* FindRecordName(std::uint32_t id, std::string_view name) {
    CJasRootName& slot = (*recordNames_)[id];
    if (Fresh(slot, name, JasNameHash(name))) return slot.value;
    CJasValue* value = Find(root_, true, name);
    Remember(slot, name, value);
    return value;
  }

  CJasValue* FindInMap(JasVarMap* map, bool root, std::string_view name) {
    auto it = map->find(name);
    if (it != map->end()) return &it->second.Value();
    if (root && shared_ != nullptr) return CopyShared(map, name);
    return nullptr;
  }

  // Whether the name is taken, in the map or in a shared table.
  bool Holds(JasVarMap* map, bool root, std::string_view name) {
    if (map == nullptr) return false;
    if (map == root_) return HoldsRoot(name, JasNameHash(name));
    if (map->find(name) != map->end()) return true;
    return root && shared_ != nullptr && shared_->Find(name) != nullptr;
  }

  // The same in the environment's own variables, where a name found missing is remembered as missing.
  bool HoldsRoot(std::string_view name, std::uint64_t hash) {
    CJasRootName& slot = Slot(hash);
    if (Fresh(slot, name, hash)) return slot.value != nullptr;
    if (root_->find(name) != root_->end()) return true;
    if (shared_ != nullptr && shared_->Find(name) != nullptr) return true;
    Remember(slot, name, nullptr);
    return false;
  }

  void Remember(CJasRootName& slot, std::string_view name, CJasValue* value) {
    slot.run = run_;
    slot.inserts = gained_.size();
    slot.erased = erased_;
    slot.size = root_->size();
    slot.reaches = g_jasEnvironmentReaches;
    slot.name = name;
    slot.value = value;
    slot.builtins = g_jasBuiltinCalls;
    // Before the run's first built-in, the count alone says the variable is there (most short texts
    // make all their lookups then): watching it would cost its first watch an allocation.
    slot.watch = g_jasBuiltinCalls != builtinsAtStart_ ? CJasValue::CWatch(value) : CJasValue::CWatch();
  }

  // Whether what the slot remembers of the name still holds in this run: a variable it found as
  // StillNamed says, a name it found missing as StillMissing says.
  bool Fresh(CJasRootName& slot, std::string_view name, std::uint64_t hash) {
    if (slot.run != run_ || !JasSameName(slot.name, name)) return false;
    return slot.value != nullptr ? StillNamed(slot) : StillMissing(slot, hash);
  }

  // The environment's own variables gained the name, or lost one.
  void Inserted(std::string_view name) { Inserted(JasNameHash(name)); }
  void Inserted(std::uint64_t hash) { gained_.push_back(hash); }
  void Erased() { ++erased_; }

 private:
  // Whether a name the slot found missing is missing still: nothing but the reading has had the
  // environment's variables since, and it gained no name of the hash and no name it does not know of
  // (its size is what the names it gained and lost make it).
  bool StillMissing(CJasRootName& slot, std::uint64_t hash) {
    if (slot.reaches != g_jasEnvironmentReaches) return false;
    if (root_->size() != slot.size + (gained_.size() - slot.inserts) - (erased_ - slot.erased)) return false;
    for (std::size_t i = slot.inserts; i < gained_.size(); ++i)
      if (gained_[i] == hash) return false;
    slot.inserts = gained_.size();
    slot.erased = erased_;
    slot.size = root_->size();
    return true;
  }

  // Whether the variable a slot found is there still. The reading counts every name it erases from the
  // environment, but a built-in may empty the whole environment: after either, only a watch can tell.
  bool StillNamed(const CJasRootName& slot) const {
    if (slot.builtins == g_jasBuiltinCalls && slot.erased == erased_) return true;
    return slot.watch.Get() == slot.value;
  }

  // A shared table's entry of the name, copied into the map (null when no table holds it).
  CJasValue* CopyShared(JasVarMap* map, std::string_view name);

  JasVarMap* root_;
  const CJasSharedLayers* shared_;
  CJasRootName* slots_;
  std::vector<CJasRootName>* recordNames_;
  std::uint64_t run_;
  // The hashes of the names the environment's own variables gained during the run, and how many they
  // lost.
  std::vector<std::uint64_t>& gained_;
  std::uint64_t erased_ = 0;
  const std::uint64_t builtinsAtStart_ = g_jasBuiltinCalls;
};
