#include "jas/value.h"

#include <atomic>
#include <cstddef>
#include <mutex>

#include "jas/framework.h"
#include "jas/run_observer.h"

constinit thread_local std::uint64_t g_jasBuiltinCalls = 0;
constinit thread_local std::uint64_t g_jasEnvironmentReaches = 0;
constinit thread_local std::uint64_t g_jasLivesEnded = 0;

namespace {

// The built-ins declared to reach their environment: few, declared at start-up, looked up at every call,
// so they are kept where a call can read them without a lock. Past the table's room every built-in is
// taken to reach it.
constexpr std::size_t kMaxReaching = 64;
std::atomic<JasBuiltin> g_reaching[kMaxReaching];
std::atomic<std::size_t> g_reachingCount{0};
std::atomic<bool> g_allReach{false};
std::mutex g_reachingLock;

// Storage a thread keeps for the next one of its kind when a value lets one go: scripts make and drop
// short texts (arguments, results) by the thousand a frame, and watch the variables they hold, which in
// a fresh environment are new each run; taking kept storage spares the allocator. A thread's kept
// storage goes with it; storage let go after that (at the thread's or the program's end) is freed.
template <class T, void (*Free)(T*)>
class KeptOnThread {
 public:
  // Kept storage, or null.
  static T* Take() {
    if (gone_ || kept_.count == 0) return nullptr;
    return kept_.items[--kept_.count];
  }
  // Keeps the storage, or frees it when there is no room.
  static void Keep(T* item) {
    if (!gone_ && kept_.count < kCount) {
      kept_.items[kept_.count++] = item;
      return;
    }
    Free(item);
  }

 private:
  static constexpr std::size_t kCount = 64;
  struct Kept {
    T* items[kCount] = {};
    std::size_t count = 0;
    ~Kept() {
      for (std::size_t i = 0; i < count; ++i) Free(items[i]);
      count = 0;
      gone_ = true;
    }
  };
  static inline thread_local Kept kept_;
  static inline constinit thread_local bool gone_ = false;
};

void DeleteText(std::string* text) { delete text; }
using KeptTexts = KeptOnThread<std::string, DeleteText>;
// A longer text is not kept: its room would stay taken.
constexpr std::size_t kKeptTextCapacity = 256;

std::string* NewText(const std::string& text) {
  if (std::string* reused = KeptTexts::Take()) {
    reused->assign(text);
    return reused;
  }
  return new std::string(text);
}

void FreeText(std::string* text) {
  if (text == nullptr) return;
  if (text->capacity() <= kKeptTextCapacity)
    KeptTexts::Keep(text);
  else
    delete text;
}

template <class T>
void DeleteBlock(T* block) {
  ::operator delete(block);
}

// Allocates life tokens (with their counts) from storage kept on the thread, one pool for each type.
template <class T>
struct KeptAllocator {
  using value_type = T;
  KeptAllocator() = default;
  template <class U>
  KeptAllocator(const KeptAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n == 1) {
      if (T* kept = KeptOnThread<T, DeleteBlock<T>>::Take()) return kept;
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) {
    if (n == 1)
      KeptOnThread<T, DeleteBlock<T>>::Keep(block);
    else
      ::operator delete(block);
  }
  template <class U>
  bool operator==(const KeptAllocator<U>&) const {
    return true;
  }
};

}  // namespace

std::atomic<bool> g_jasReachingDeclared{false};

void JasDeclareReachingBuiltin(JasBuiltin handler) {
  std::lock_guard<std::mutex> lock(g_reachingLock);
  const std::size_t count = g_reachingCount.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i)
    if (g_reaching[i].load(std::memory_order_relaxed) == handler) return;
  if (count == kMaxReaching) {
    g_allReach.store(true, std::memory_order_release);
    g_jasReachingDeclared.store(true, std::memory_order_release);
    return;
  }
  g_reaching[count].store(handler, std::memory_order_relaxed);
  g_reachingCount.store(count + 1, std::memory_order_release);
  g_jasReachingDeclared.store(true, std::memory_order_release);
}

bool JasReachesEnvironmentDeclared(JasBuiltin handler) {
  const std::size_t count = g_reachingCount.load(std::memory_order_acquire);
  if (count == 0) return false;
  if (g_allReach.load(std::memory_order_acquire)) return true;
  for (std::size_t i = 0; i < count; ++i)
    if (g_reaching[i].load(std::memory_order_relaxed) == handler) return true;
  return false;
}

CJasCall* CJasFunction::Invoke(CJasCall* call) const {
  if (flag == 1 && handler != nullptr && call != nullptr) JasCallBuiltin(handler, JasReachesEnvironment(handler), *call);
  return call;
}

CJasValue::CJasValue(const CJasValue& other) { Assign(other); }

CJasValue::CJasValue(CJasValue&& other) noexcept : m_payload(other.m_payload), m_type(other.m_type) {
  other.m_payload.any = nullptr;
  other.m_type = kJasNone;
}

CJasValue& CJasValue::operator=(CJasValue&& other) noexcept {
  // Take the source first, so moving a value out of this value's own payload stays safe.
  Payload payload = other.m_payload;
  std::uint32_t type = other.m_type;
  other.m_payload.any = nullptr;
  other.m_type = kJasNone;
  Clear();
  m_payload = payload;
  m_type = type;
  return *this;
}

void CJasValue::FreeOwned() {
  switch (m_type & kJasTypeMask) {
    case kJasString: FreeText(m_payload.text); break;
    case kJasContainer: delete m_payload.map; break;
    case kJasPointer: delete m_payload.cell; break;
    case kJasVector: delete m_payload.elements; break;
    case kJasFunction: delete m_payload.function; break;
    default: break;  // Number and Void Type live inline.
  }
  m_payload.any = nullptr;
  m_type = kJasNone;
}

void CJasValue::Assign(const CJasValue& source) {
  Clear();
  const std::uint32_t code = source.m_type & kJasTypeMask;
  if (!(source.m_type & kJasOwnerBit)) {
    // Borrowed: share the storage (the payload of a none value is left as it was).
    if (code != kJasNone) m_payload = source.m_payload;
    m_type = source.m_type & (kJasTypeMask | kJasOwnerBit);
    return;
  }
  switch (code) {
    case kJasNumber: m_payload.number = source.m_payload.number; break;
    case kJasVoidType: m_payload.word = source.m_payload.word; break;
    case kJasString:
      m_payload.text = source.m_payload.text ? NewText(*source.m_payload.text) : nullptr;
      break;
    case kJasContainer:
      m_payload.map = source.m_payload.map ? new JasVarMap(*source.m_payload.map) : nullptr;
      break;
    case kJasPointer:
      m_payload.cell = source.m_payload.cell ? new PointerCell(*source.m_payload.cell) : nullptr;
      break;
    case kJasVector:
      m_payload.elements = source.m_payload.elements ? new JasValueVector(*source.m_payload.elements) : nullptr;
      break;
    case kJasFunction:
      m_payload.function = source.m_payload.function ? new CJasFunction(*source.m_payload.function) : nullptr;
      break;
    default: break;
  }
  m_type = source.m_type & (kJasTypeMask | kJasOwnerBit);
}

void CJasValue::SetString(const std::string& text) {
  auto* copy = NewText(text);  // copied before clearing: the text may live in this payload
  Clear();
  m_payload.text = copy;
  m_type = kJasOwnerBit | kJasString;
}

void CJasValue::SetContainer(const JasVarMap& map) {
  auto* copy = new JasVarMap(map);
  Clear();
  m_payload.map = copy;
  m_type = kJasOwnerBit | kJasContainer;
}

void CJasValue::SetPointer(CJasValue* target) {
  PointerCell cell;
  cell.target = target;
  if (target != nullptr) cell.life = target->Life();
  SetPointerCell(cell);
}

void CJasValue::SetPointerCell(const PointerCell& cell) {
  auto* copy = new PointerCell(cell);
  Clear();
  m_payload.cell = copy;
  m_type = kJasOwnerBit | kJasPointer;
}

void CJasValue::SetVector(const JasValueVector& elements) {
  auto* copy = new JasValueVector(elements);
  Clear();
  m_payload.elements = copy;
  m_type = kJasOwnerBit | kJasVector;
}

void CJasValue::SetFunction(const CJasFunction& function) {
  auto* copy = new CJasFunction(function);
  Clear();
  m_payload.function = copy;
  m_type = kJasOwnerBit | kJasFunction;
}

void CJasValue::SetOwnedCopy(const CJasValue& source) {
  switch (source.GetType()) {
    case kJasNumber: SetNumber(source.m_payload.number); break;
    case kJasString: SetString(source.GetString()); break;
    case kJasContainer: SetContainer(source.m_payload.map ? *source.m_payload.map : JasVarMap()); break;
    case kJasPointer: SetPointerCell(source.m_payload.cell ? *source.m_payload.cell : PointerCell()); break;
    case kJasVector:
      SetVector(source.m_payload.elements ? *source.m_payload.elements : JasValueVector());
      break;
    case kJasFunction:
      SetFunction(source.m_payload.function ? *source.m_payload.function : CJasFunction());
      break;
    case kJasVoidType: {
      std::uint32_t word = source.m_payload.word;
      Clear();
      m_payload.word = word;
      m_type = kJasOwnerBit | kJasVoidType;
      break;
    }
    default: break;  // none (or an unknown code) leaves this value as it was
  }
}

void CJasValue::SetOwner(bool owner) {
  if (owner)
    m_type |= kJasOwnerBit;
  else
    m_type &= ~kJasOwnerBit;
}

void CJasValue::BorrowContainer(JasVarMap* map) {
  Clear();
  m_payload.map = map;
  m_type = kJasContainer;
}

const std::string& CJasValue::GetString() const {
  static const std::string* const notString = new std::string("not_string_type");
  if (GetType() == kJasString && m_payload.text != nullptr) return *m_payload.text;
  return *notString;
}

bool CJasValue::GetContainers(std::vector<JasVarMap>& out) const {
  const JasValueVector* elements = GetVectorElements();
  if (GetType() != kJasVector) return false;
  out.clear();
  if (elements == nullptr) return true;
  for (const CJasValue& element : *elements)
    if (const JasVarMap* map = element.GetContainerMap()) out.push_back(*map);
  return true;
}

bool CJasValue::GetFunctions(std::vector<CJasFunction>& out) const {
  const JasValueVector* elements = GetVectorElements();
  if (GetType() != kJasVector) return false;
  out.clear();
  if (elements == nullptr) return true;
  for (const CJasValue& element : *elements)
    if (const CJasFunction* function = element.GetFunctionRecord()) out.push_back(*function);
  return true;
}

CJasValue* CJasValue::GetPointerTarget() const {
  if (GetType() != kJasPointer || m_payload.cell == nullptr) return nullptr;
  const PointerCell& cell = *m_payload.cell;
  if (cell.target == nullptr || cell.life.expired()) return nullptr;
  return cell.target;
}

const std::shared_ptr<CJasValue::LifeToken>& CJasValue::Life() {
  if (!m_life) m_life = std::allocate_shared<LifeToken>(KeptAllocator<LifeToken>());
  return m_life;
}

const char* JasTypeName(std::uint32_t code) {
  switch (code) {
    case kJasNumber: return "Number";
    case kJasString: return "String";
    case kJasContainer: return "Container";
    case kJasPointer: return "Pointer";
    case kJasVector: return "Vector";
    case kJasFunction: return "Function";
    case kJasVoidType: return "Void Type";
    default: return "";
  }
}
