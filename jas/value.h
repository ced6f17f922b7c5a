#pragma once
// A script value: one of eight types, with an owner bit that says whether the value frees its payload.
// Copies of owned payloads are deep; a borrowed payload (owner bit clear) is shared and never freed.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CJasValue;
class CJasVariable;
struct CJasCall;

// Names order byte by byte as unsigned bytes, a prefix first (std::string's own order); names are short,
// so the bytes are compared inline.
struct JasNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
  }
};

// Variable name -> variable; an environment's variable table and the payload of a Container.
using JasVarMap = std::map<std::string, CJasVariable, JasNameLess>;
using JasValueVector = std::vector<CJasValue>;

// A built-in handler: 1 for success, -1 for failure (the result code goes no further than Invoke).
using JasBuiltin = int (*)(CJasCall& call);

// Type codes: single bits, so a set of admissible types is a mask.
enum : std::uint32_t {
  kJasNone = 0x1,
  kJasNumber = 0x2,
  kJasString = 0x4,
  kJasContainer = 0x8,
  kJasPointer = 0x10,
  kJasVector = 0x20,
  kJasFunction = 0x40,
  kJasVoidType = 0x80,
  kJasAllTypes = 0xffff,
  kJasTypeMask = 0xffff,
  kJasOwnerBit = 0x10000,
};

// The payload of a Function value. Only a flag of 1 makes it callable.
struct CJasFunction {
  JasBuiltin handler = nullptr;
  std::int32_t flag = 0;

  // Calls the handler when the flag is 1; the handler's result code is not passed on.
  CJasCall* Invoke(CJasCall* call) const;
};

// How many built-ins this thread has called. While it stays the same, nothing but the reading itself
// has touched a run's variables: a name found in them still names the same living value.
extern constinit thread_local std::uint64_t g_jasBuiltinCalls;

// How many times this thread has handed a running environment's variables to other code than the
// reader: its framework gave them out (Variables(), a definition, a table shared, a run of the same
// environment), or a built-in declared to reach them was called. While it stays the same, the names
// a run found missing from its variables are missing still.
extern constinit thread_local std::uint64_t g_jasEnvironmentReaches;
// How many times storage that a Pointer or a watch follows has ended on this thread. While it stays the
// same, every value such a one follows is there still.
extern constinit thread_local std::uint64_t g_jasLivesEnded;
// Said by whoever hands an environment's variables out, before it does: a run of them on this thread
// puts there first the variables its compiled items declared (they wait in the run's own storage), and
// the environment counts as reached.
void JasReachEnvironment(const JasVarMap* variables);

// Declares, for the whole process and before scripts call it, that a built-in may reach the variables
// of the environment that runs it (an embedding can give it the framework or the map) and remove or
// replace them. A compiled item never holds a variable across a call of one: it leaves that call, and
// all that follows it in the item, to the reading, which holds what it located with a watch.
void JasDeclareReachingBuiltin(JasBuiltin handler);
// Most processes declare none: a call then pays one load.
extern std::atomic<bool> g_jasReachingDeclared;
bool JasReachesEnvironmentDeclared(JasBuiltin handler);
inline bool JasReachesEnvironment(JasBuiltin handler) {
  return g_jasReachingDeclared.load(std::memory_order_acquire) && JasReachesEnvironmentDeclared(handler);
}

class CJasValue final {
 public:
  CJasValue() = default;
  CJasValue(const CJasValue& other);
  // Steals the payload; the moved-from value becomes none. Pointers to either value keep their own
  // life (they follow the storage location, not the payload), so a Vector that reallocates leaves
  // Pointers to its old elements stale rather than dangling.
  CJasValue(CJasValue&& other) noexcept;
  CJasValue& operator=(const CJasValue& other) {
    Assign(other);
    return *this;
  }
  CJasValue& operator=(CJasValue&& other) noexcept;
  virtual ~CJasValue() {
    Clear();
    if (m_life) ++g_jasLivesEnded;
  }

  // Frees an owned payload and makes the value none (type word 1).
  void Clear() {
    if ((m_type & kJasOwnerBit) == 0) {
      m_type = kJasNone;
      return;
    }
    const std::uint32_t code = m_type & kJasTypeMask;
    if (code == kJasNumber || code == kJasVoidType || code == kJasNone) {
      m_payload.any = nullptr;
      m_type = kJasNone;
      return;
    }
    FreeOwned();
  }
  // Copy rule: clear, take the source's type and owner bit, then deep-copy an owned payload or share a
  // borrowed one. Clearing comes first, so a value assigned to itself ends as none; the source must not
  // lie inside this value's payload.
  void Assign(const CJasValue& source);

  void SetNumber(double number) {
    Clear();
    m_payload.number = number;
    m_type = kJasOwnerBit | kJasNumber;
  }
  void SetString(const std::string& text);
  void SetContainer(const JasVarMap& map);
  // An owned Pointer to target (which may be null: a Pointer to nothing).
  void SetPointer(CJasValue* target);
  void SetVector(const JasValueVector& elements);
  void SetFunction(const CJasFunction& function);
  // Owned deep copy of source whatever its owner bit; a none source leaves this value unchanged.
  void SetOwnedCopy(const CJasValue& source);
  // Sets or clears the owner bit only; for code that builds a value field by field.
  void SetOwner(bool owner);
  // A borrowed Container (owner bit clear) on a map that something else owns and frees; the map must
  // outlive this value and every copy made of it by Assign.
  void BorrowContainer(JasVarMap* map);

  // The whole type word (type code plus owner bit) and the type code alone.
  std::uint32_t GetTypeWord() const { return m_type; }
  std::uint32_t GetType() const { return m_type & kJasTypeMask; }
  bool IsOwner() const { return (m_type & kJasOwnerBit) != 0; }
  // Whether a Pointer or a watch has ever followed this storage location.
  bool Followed() const { return m_life != nullptr; }

  // The double of a Number; 0.0 for every other type (a String is never parsed).
  double GetNumber() const { return GetType() == kJasNumber ? m_payload.number : 0.0; }
  // The text of a String; "not_string_type" for every other type.
  const std::string& GetString() const;
  // Vector only: copies of the maps of its Container elements (resp. the records of its Function
  // elements), in order, replacing the out sequence; false and the sequence untouched otherwise.
  bool GetContainers(std::vector<JasVarMap>& out) const;
  bool GetFunctions(std::vector<CJasFunction>& out) const;

  // Payload access for the interpreter and the built-ins; null when the value has another type.
  JasVarMap* GetContainerMap() const { return GetType() == kJasContainer ? m_payload.map : nullptr; }
  JasValueVector* GetVectorElements() const { return GetType() == kJasVector ? m_payload.elements : nullptr; }
  const CJasFunction* GetFunctionRecord() const { return GetType() == kJasFunction ? m_payload.function : nullptr; }
  std::uint32_t GetVoidWord() const { return GetType() == kJasVoidType ? m_payload.word : 0; }

  // The one way to follow a Pointer. Returns the value the Pointer points at, or null when this value is
  // not a Pointer, points at nothing, or its target is gone (its variable erased, its map cleared, the
  // Vector that held it reallocated or shrunk). A stale Pointer thus acts like a Pointer to nothing.
  // Every dereference goes through here; code that keeps an address across the evaluation of something
  // that may run a built-in (an assignment target, an element of a Vector) should keep the located value
  // as a Pointer (SetPointer) and fetch it again through this accessor before writing.
  CJasValue* GetPointerTarget() const;

 private:
  struct LifeToken {};

 public:
  // Follows one storage location as a Pointer does, without being a value: Get gives the value while
  // that location exists and null once it has been destroyed (a cleared or reassigned value still
  // exists). The reader holds the values it has located this way while built-ins run.
  class CWatch {
   public:
    CWatch() = default;
    explicit CWatch(CJasValue* value) : target_(value) {
      if (value != nullptr) life_ = value->Life();
    }
    CJasValue* Get() const { return target_ != nullptr && !life_.expired() ? target_ : nullptr; }

   private:
    CJasValue* target_ = nullptr;
    std::weak_ptr<LifeToken> life_;
  };

 private:
  struct PointerCell {
    CJasValue* target = nullptr;
    std::weak_ptr<LifeToken> life;
  };

  // Clear for owned payloads that live on the heap.
  void FreeOwned();

  // Lazily made token whose lifetime is this storage location's; Pointers keep a weak reference.
  const std::shared_ptr<LifeToken>& Life();
  void SetPointerCell(const PointerCell& cell);

  union Payload {
    double number;
    std::uint32_t word;
    std::string* text;
    JasVarMap* map;
    PointerCell* cell;
    JasValueVector* elements;
    CJasFunction* function;
    void* any;
  };

  Payload m_payload{.any = nullptr};
  std::uint32_t m_type = kJasNone;
  std::shared_ptr<LifeToken> m_life;
};

// The name messages use for a single type code; empty for none and unknown codes.
const char* JasTypeName(std::uint32_t code);
