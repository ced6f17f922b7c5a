#include "jas/interpreter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jas/errors.h"
#include "jas/numeric.h"
#include "jas/profile.h"
#include "jas/text_cache.h"

namespace {

// Which forms a variable path may try.
enum : std::uint32_t {
  kPathGroup = 0x02,
  kPathDeref = 0x04,
  kPathMember = 0x08,
  kPathIndex = 0x10,
  kPathName = 0x40,
  kPathAllForms = 0xffffffff,
};

// Character classes of names: bit 1 may begin a name, bit 2 may follow its first character.
struct NameClasses {
  unsigned char bits[256] = {};
  NameClasses() {
    for (int c = 0; c < 256; ++c) {
      const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '<' || c == '>' ||
                         c == '!' || c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '?';
      const bool digit = c >= '0' && c <= '9';
      bits[c] = static_cast<unsigned char>((start ? 1 : 0) | (start || digit ? 2 : 0));
    }
  }
};
const NameClasses kNames;

// Names are short: compared byte by byte in place.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool Accepted(std::uint32_t mask, const CJasValue& value) { return (mask & value.GetType()) == value.GetType(); }

// What a lookup told about a value: its type, and whether a Container, Vector or Function lacks its
// payload (which the reader treats as a different thing).
inline std::uint32_t Answer(const CJasValue* value) {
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
struct PathMemo {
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

constexpr std::size_t kPathMemoSlots = 4096;
constexpr std::size_t kPathMemoWays = 16;

// The slots of one place lie side by side, so the attempts at neighbouring places (most of a reading's)
// share cache lines, and a short text keeps using the same few lines run after run.
inline std::size_t PathSlot(std::size_t pos, std::uint32_t key, const void* scope) {
  const std::uint32_t mixed =
      (key ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(scope) >> 4)) * 0x9E3779B1u;
  static_assert(kPathMemoWays == 16);
  return (pos * kPathMemoWays + (mixed >> 28)) & (kPathMemoSlots - 1);
}

// One remembered name lookup: where the name began, in which map, where it ended, the characters read
// and the value it named (null: none).
struct NameMemo {
  std::uint64_t epoch = 0;
  const void* scope = nullptr;
  CJasValue* value = nullptr;
  std::uint32_t pos = 0;
  std::uint32_t end = 0;
  std::uint32_t read = 0;
};

constexpr std::size_t kNameMemoSlots = 1024;

// One name of the environment's own variables as last looked up in a run: the variable it named, as
// long as that variable exists, or, until the environment gains or loses a name, that it named none.
// Names are found again this way across statements without searching the map.
struct RootName {
  std::uint64_t run = 0;
  std::uint64_t inserts = 0;  // when it named none: the names the environment had gained and lost, and
  std::uint64_t erased = 0;   // how many it held
  std::size_t size = 0;
  std::string_view name;
  CJasValue* value = nullptr;
  std::uint64_t builtins = 0;  // when it named one: the built-ins called on the thread by then, and
  CJasValue::CWatch watch;     // once one has run in the run, a watch on the variable
  // Set by a call-only lookup: the environment lacks the name, and this shared entry stands for it.
  CJasValue* shared = nullptr;
};

constexpr std::size_t kRootNameSlots = 1024;

// The epochs of every run on this thread come from one counter, so a run started by a built-in in the
// middle of another never meets entries it could mistake for its own.
thread_local std::uint64_t t_epoch = 0;
thread_local std::unique_ptr<PathMemo[]> t_pathMemo;
thread_local std::unique_ptr<NameMemo[]> t_nameMemo;
// The names a record's conditions ask for, by their number in the record, as last looked up in a run.
thread_local std::vector<RootName> t_recordNames;
thread_local std::unique_ptr<RootName[]> t_rootNames;
thread_local std::uint64_t t_run = 0;
thread_local bool t_runCompiled = true;
// Argument lists keep their storage from one call to the next.
thread_local std::vector<JasValueVector> t_argumentStorage;

// The places where the reader tries a sequence, so that a recorded attempt is found again by where it
// happened. Their numbers only need to differ from each other.
enum Site : std::uint8_t {
  kSiteMemberLeft = 1,
  kSiteMemberRight,
  kSiteIndex,
  kSiteGroup,
  kSiteDeref,
  kSiteName,
  kSiteNumberLiteral,
  kSiteNumberPath,
  kSiteNumberCall,
  kSiteStringLiteral,
  kSiteStringPath,
  kSiteStringCall,
  kSitePointerPath,
  kSitePointerAddress,
  kSiteVectorPath,
  kSiteVectorEmpty,
  kSiteVectorOpen,
  kSiteVectorElement,
  kSiteVectorComma,
  kSiteVectorClose,
  kSiteFunctionCall,
  kSiteFunctionPath,
  kSiteCallPath,
  kSiteCallOpen,
  kSiteCallCloseEmpty,
  kSiteCallArgument,
  kSiteCallComma,
  kSiteCallClose,
  kSiteKindNumber,
  kSiteKindString,
  kSiteKindContainerPath,
  kSiteKindContainerCall,
  kSiteKindPointer,
  kSiteKindVector,
  kSiteKindFunction,
  kSiteAssignment,
  kSiteCallStatement,
  kSiteDeclaration,
  kSiteTarget,
  kSiteRightSide,
  kSiteVar,
  kSiteDeclaredName,
  kSiteDeclarationEquals,
  kSiteDeclarationValue,
  kSiteDeclarationEnd,
  kSitePrefixRoot,
  kSitePrefixFirst,
  kSitePrefixNext,
  kSitePrefix,
  kSiteStatement,
};

// What a recorded attempt must give back when it is taken over: nothing (its caller only asks whether it
// matched), the value it located, the number a literal gave (recorded only when it gave one), or an
// operand's value (a number or text written in the script, or a located number). Attempts whose callers
// need more (other values, a name's text, a call's result) are recorded only when they fail. Fixed texts
// alone are never recorded: reading them again costs less than checking a record.
enum Keep : std::uint8_t { kKeepNothing, kKeepFailures, kKeepAll, kKeepLocated, kKeepNumber, kKeepValue };

// Tags say where a located value came from while a text is recorded: a lookup of the record (its
// number), the environment's own variables, or nothing the record knows.
constexpr std::int32_t kTagRoot = -2;
constexpr std::int32_t kTagNone = -3;

std::uint32_t PathParam(std::uint32_t mask, std::uint32_t forms) { return (mask & 0xffff) | ((forms & 0xff) << 16); }

// The work a copy of the value costs a run: eight units per value and one per 8 bytes of text, nested
// values included (a Pointer's target is not its content). Charging copies bounds the memory a script
// can build by doubling a value statement after statement.
std::size_t JasValueWeight(const CJasValue& value) {
  std::size_t weight = 8;
  switch (value.GetType()) {
    case kJasString:
      weight += value.GetString().size() / 8;
      break;
    case kJasContainer:
      if (const JasVarMap* map = value.GetContainerMap()) {
        for (const auto& [name, variable] : *map) weight += name.size() / 8 + JasValueWeight(variable.Value());
      }
      break;
    case kJasVector:
      if (const JasValueVector* elements = value.GetVectorElements()) {
        for (const CJasValue& element : *elements) weight += JasValueWeight(element);
      }
      break;
    default:
      break;
  }
  return weight;
}

}  // namespace

class CJasInterpreter {
 public:
  CJasInterpreter(CJasInput& in, JasVarMap* root, const CJasSharedLayers* shared, const CJasTextRecord* replay,
                  CJasTextRecord* record)
      : in_(in),
        s_(reinterpret_cast<const unsigned char*>(in.text_.data())),
        n_(in.text_.size()),
        pos_(in.pos_),
        read_(in.read_),
        spent_(in.spent_),
        limit_(in.workLimit_),
        depth_(in.depth_),
        peak_(in.peak_),
        exhausted_(in.exhausted_),
        root_(root),
        shared_(shared),
        epoch_(++t_epoch),
        replay_(replay),
        record_(record) {
    if (!t_pathMemo) {
      t_pathMemo = std::make_unique<PathMemo[]>(kPathMemoSlots);
      t_nameMemo = std::make_unique<NameMemo[]>(kNameMemoSlots);
      t_rootNames = std::make_unique<RootName[]>(kRootNameSlots);
    }
    rootNames_ = t_rootNames.get();
    run_ = ++t_run;
    if (replay_ != nullptr && t_recordNames.size() < replay_->names) t_recordNames.resize(replay_->names);
    memo_ = t_pathMemo.get();
    names_ = t_nameMemo.get();
    // Places are kept in 32 bits.
    if (n_ > 0xffffffffu) replay_ = nullptr, record_ = nullptr;
  }

  // program -> {item} end
  int Program() {
    if (root_ == nullptr) return -1;
    Scope environment;
    environment.root = root_;
    // The text's second run compiles the items it reads; later runs run what was compiled.
    const CJasItemPlan* plans = replay_ != nullptr ? replay_->plans.data() : nullptr;
    const std::size_t planCount = replay_ != nullptr && t_runCompiled ? replay_->plans.size() : 0;
    std::size_t next = 0;
    for (;;) {
      int result;
      while (next < planCount && plans[next].pos < pos_) ++next;
      if (next < planCount && plans[next].pos == pos_)
        result = Execute(plans[next++], environment);
      else if (record_ != nullptr)
        result = Compiled(environment);
      else
        result = Item(environment, environment);
      if (result != 1) break;
    }
    SkipBlanks();
    const int result = pos_ == n_ && !exhausted_ ? 1 : -1;
    Store();
    return result;
  }

  CJasCompiledCounts Counts() const { return counts_; }

 private:
  // A located value, and while a text is recorded, where it came from.
  struct Loc {
    CJasValue* value = nullptr;
    std::int32_t tag = kTagNone;
  };

  // The variable map a construct resolves names in: the environment's own (which falls back on the
  // tables shared with the run), or the map of a Container located earlier.
  struct Scope {
    JasVarMap* root = nullptr;
    Loc container;
    JasVarMap* Map() const {
      return root != nullptr ? root : (container.value != nullptr ? container.value->GetContainerMap() : nullptr);
    }
    const void* Id() const { return root != nullptr ? static_cast<const void*>(root) : container.value; }
    std::int32_t Tag() const { return root != nullptr ? kTagRoot : container.tag; }
  };

  // Where a sequence's caller takes what it made.
  struct Out {
    Loc* located = nullptr;
    double* number = nullptr;
    CJasValue* value = nullptr;
  };

  // A located value the reader keeps while built-ins run. Before each built-in runs, every held value is
  // watched; afterwards a held value whose storage is gone reads as null, so it is never touched again.
  struct Held {
    Loc* slot;
    CJasValue* watched;
    CJasValue::CWatch watch;
  };

  // A call record whose argument storage goes back for the next call when the record ends, at the same
  // moment as a plain record would end: its arguments first, then its result.
  struct PooledCall {
    CJasCall call;
    PooledCall() {
      if (!t_argumentStorage.empty()) {
        call.args.swap(t_argumentStorage.back());
        t_argumentStorage.pop_back();
      }
    }
    ~PooledCall() {
      call.args.clear();
      if (call.args.capacity() != 0 && call.args.capacity() <= 64 && t_argumentStorage.size() < 64)
        t_argumentStorage.push_back(std::move(call.args));
    }
    PooledCall(const PooledCall&) = delete;
    PooledCall& operator=(const PooledCall&) = delete;
  };

  // Keeps *slot held for the length of f.
  template <class F>
  int Holding(Loc& slot, F&& f) {
    held_.push_back(Held{&slot, nullptr, {}});
    const int result = f();
    held_.pop_back();
    return result;
  }

  void Store() {
    in_.pos_ = pos_;
    in_.read_ = read_;
    in_.spent_ = spent_;
    in_.depth_ = depth_;
    in_.peak_ = peak_;
    in_.exhausted_ = exhausted_;
    in_.atEnd_ = pos_ == n_;
    in_.lastWasChar_ = false;
  }

  // Something ran, was declared or was assigned: what was remembered about paths no longer holds.
  void Changed() { epoch_ = ++t_epoch; }

  // ---- work accounting, exactly as the input charges it ----

  [[gnu::noinline]] void Exhaust(const std::string& message) {
    if (exhausted_) return;
    exhausted_ = true;
    ReportJasError(message);
  }
  [[gnu::noinline]] void ExhaustWork() {
    Exhaust("JAS Script: Work Exceeds The Limit Of " + std::to_string(limit_) + " Steps.");
  }
  [[gnu::noinline]] void ExhaustNesting() {
    Exhaust("JAS Script: Nesting Exceeds The Limit Of " + std::to_string(CJasInput::kMaxDepth) + " Levels.");
  }

  // The budget is checked where units are spent: the units spent and the characters read together must
  // stay below the limit.
  void Spend(std::size_t units) {
    if (exhausted_) return;
    spent_ = units > limit_ - spent_ ? limit_ : spent_ + units;
    if (spent_ + read_ >= limit_) ExhaustWork();
  }

  // A sequence attempt begins: one unit, then one nesting level. While the run goes on, the units spent
  // stay below the limit, so one more never passes it.
  [[gnu::always_inline]] bool Open() {
    if (exhausted_) return false;
    ++spent_;
    if (spent_ + read_ >= limit_) {
      ExhaustWork();
      return false;
    }
    if (depth_ >= CJasInput::kMaxDepth) {
      ExhaustNesting();
      return false;
    }
    ++depth_;
    if (depth_ > peak_) peak_ = depth_;
    return true;
  }

  // Whether work of the given size, entering the given levels, fits without reaching a limit: then
  // charging it at once is the same as charging it bit by bit.
  bool Fits(std::size_t spent, std::size_t read, int peak) const {
    return !exhausted_ && depth_ + peak <= CJasInput::kMaxDepth && spent_ + spent + read_ + read < limit_;
  }

  // ---- sequences ----

  // A sequence: one unit and one nesting level, blanks before its elements and after each; when an
  // element does not match, the position returns to where the elements began. `site` and `param` say
  // which sequence of the grammar this is, `scope` the map its elements read in, `keep` what its caller
  // takes from it (see Keep), `out` where that goes.
  template <class F>
  int Seq(Site site, std::uint32_t param, const Scope* scope, Keep keep, Out out, F&& elements) {
    if (keep == kKeepNothing) return Plain(elements);
    if (replay_ != nullptr) {
      if (const CJasAttemptRecord* attempt = replay_->Find(Key(site, param))) {
        int result;
        if (TakeOver(*attempt, scope, out, result)) return result;
      }
    }
    if (record_ != nullptr) return Recorded(site, param, scope, keep, out, elements);
    return Plain(elements);
  }

  template <class F>
  int Plain(F&& elements) {
    if (!Open()) return -1;
    SkipBlanks();
    const std::size_t start = pos_;
    if (!elements()) {
      pos_ = start;
      --depth_;
      return -1;
    }
    --depth_;
    return 1;
  }

  // One element of a sequence: matched, then the blanks after it.
  bool Next(int result) {
    if (result != 1) return false;
    SkipBlanks();
    return true;
  }

  // The common shapes: a fixed text alone, and a path alone.
  int SeqLiteral(Site site, char c) {
    return Seq(site, 0, nullptr, kKeepNothing, {}, [&] { return Next(Literal(c)); });
  }
  int SeqPath(Site site, std::uint32_t mask, std::uint32_t forms, const Scope& scope, Loc& out) {
    return Seq(site, PathParam(mask, forms), &scope, kKeepLocated, {&out},
               [&] { return Next(Path(mask, forms, scope, out)); });
  }

  std::uint64_t Key(Site site, std::uint32_t param) const {
    return (static_cast<std::uint64_t>(pos_) << 32) | (static_cast<std::uint64_t>(site) << 24) | (param & 0xffffff);
  }

  // ---- characters ----

  // blanks -> {' ' | LF | TAB | CR | comment}. The character that ends them is read (and counted) and
  // left for the next element, which reads it again.
  [[gnu::always_inline]] void SkipBlanks() {
    // Most often the next character is neither blank nor the start of a comment: it is read and left.
    if (pos_ < n_) {
      const unsigned char c = s_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != '/') {
        ++read_;
        return;
      }
    }
    SkipBlankRun();
  }

  [[gnu::noinline]] void SkipBlankRun() {
    for (;;) {
      if (pos_ >= n_) return;
      const unsigned char c = s_[pos_];
      ++read_;
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++pos_;
        continue;
      }
      if (c == '/' && Comment()) continue;
      return;
    }
  }

  // comment -> '//' {any} (LF | end) | '/*' {any} '*/', at a '/' already counted once by the blanks;
  // a comment that does not close leaves the '/' unread.
  bool Comment() {
    std::size_t p = pos_ + 1;
    ++read_;
    if (p >= n_) return false;
    const unsigned char d = s_[p++];
    ++read_;
    if (d == '/') {
      while (p < n_) {
        ++read_;
        if (s_[p++] == '\n') break;
      }
      pos_ = p;
      return true;
    }
    if (d == '*' && jasprofile::kBlockComments) {
      if (p >= n_) return false;
      unsigned char prev = s_[p++];
      ++read_;
      for (;;) {
        if (p >= n_) return false;
        const unsigned char c = s_[p++];
        ++read_;
        if (prev == '*' && c == '/') {
          pos_ = p;
          return true;
        }
        prev = c;
      }
    }
    return false;
  }

  // literal -> the fixed text, character for character.
  int Literal(char c) {
    if (exhausted_ || pos_ >= n_) return -1;
    ++read_;
    return s_[pos_++] == static_cast<unsigned char>(c) ? 1 : -1;
  }

  int Literal(const char* text) {
    if (exhausted_) return -1;
    for (; *text != 0; ++text) {
      if (pos_ >= n_) return -1;
      ++read_;
      if (s_[pos_++] != static_cast<unsigned char>(*text)) return -1;
    }
    return 1;
  }

  // identifier -> namestart {namechar}, read in place.
  int Name(std::string_view& name) {
    if (pos_ >= n_) return -1;
    ++read_;
    if (!(kNames.bits[s_[pos_]] & 1)) {
      ++pos_;
      return -1;
    }
    const std::size_t begin = pos_++;
    while (pos_ < n_ && (kNames.bits[s_[pos_]] & 2)) {
      ++pos_;
      ++read_;
    }
    if (pos_ < n_) ++read_;  // the character after the name, put back
    name = std::string_view(reinterpret_cast<const char*>(s_) + begin, pos_ - begin);
    return 1;
  }

  int Identifier(std::string_view& name) { return exhausted_ ? -1 : Name(name); }

  // number -> ['+' | '-'] digits ['.' digits] [exponent] | ('+' | '-') 'nan'
  int NumberLiteral(double& value) {
    if (exhausted_ || pos_ >= n_) return -1;
    const unsigned char c = s_[pos_];
    ++read_;
    if (!(c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) {
      ++pos_;
      return -1;
    }
    bool atEnd = false;
    return JasScanNumber(in_.text_, pos_, read_, atEnd, value) ? 1 : -1;
  }

  // string -> '"' {char | '\' char} '"'
  int StringLiteral(std::string& text) {
    if (exhausted_ || pos_ >= n_) return -1;
    ++read_;
    if (s_[pos_++] != '"') return -1;
    for (;;) {
      if (pos_ >= n_) return -1;
      const unsigned char c = s_[pos_++];
      ++read_;
      if (c == '\\') {
        if (pos_ >= n_) return -1;
        const unsigned char e = s_[pos_++];
        ++read_;
        text.push_back(e == 'n' || e == 'N' ? '\n' : static_cast<char>(e));
        continue;
      }
      if (c == '"') return 1;
      text.push_back(static_cast<char>(c));
      if (c == 0) return -1;
    }
  }

  // ---- names ----

  // The scope's map; while a text is recorded, whether a Container's map is there is something the
  // attempt depends on.
  JasVarMap* MapOf(const Scope& scope) {
    JasVarMap* map = scope.Map();
    if (record_ != nullptr && scope.root == nullptr)
      Log(CJasCondition::kScopeMap, scope.Tag(), 0, 0, 0, map != nullptr ? 1 : 0);
    return map;
  }

  // The value of `name` in the map; in the environment's own map, copied there first when only a shared
  // table holds it.
  CJasValue* Find(JasVarMap* map, bool root, std::string_view name) {
    if (map == nullptr) return nullptr;
    if (map == root_) {
      const std::uint64_t hash = NameHash(name);
      return FindRoot(RootSlot(hash), name, hash);
    }
    return FindInMap(map, root, name);
  }

  RootName& RootSlot(std::uint64_t hash) { return rootNames_[(hash ^ (hash >> 29)) & (kRootNameSlots - 1)]; }

  static std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return hash;
  }

  // A name a recorded condition asks for, by its number in the record: what this run found for it last,
  // else what it found for the same name elsewhere.
  CJasValue* FindRecordName(std::uint32_t id, std::string_view name) {
    RootName& slot = t_recordNames[id];
    if (Fresh(slot, name, NameHash(name))) return slot.value;
    CJasValue* value = Find(root_, true, name);
    Remember(slot, name, value);
    return value;
  }

  void Remember(RootName& slot, std::string_view name, CJasValue* value) {
    slot.run = run_;
    slot.inserts = rootLog_.size();
    slot.erased = rootErased_;
    slot.size = root_->size();
    slot.name = name;
    slot.value = value;
    slot.builtins = g_jasBuiltinCalls;
    // Before the run's first built-in, the count alone says the variable is there (most short texts make
    // all their lookups then): watching it would cost its first watch an allocation.
    slot.watch = g_jasBuiltinCalls != builtinsAtStart_ ? CJasValue::CWatch(value) : CJasValue::CWatch();
    slot.shared = nullptr;
  }

  // Whether what the slot remembers of the name still holds in this run: a variable it found as
  // StillNamed says, a name it found missing as StillMissing says.
  bool Fresh(RootName& slot, std::string_view name, std::uint64_t hash) {
    if (slot.run != run_ || !SameName(slot.name, name)) return false;
    return slot.value != nullptr ? StillNamed(slot) : StillMissing(slot, hash);
  }

  // Whether a name the slot found missing is missing still: the environment gained no name of its hash
  // since, and no name it does not know of (its size is what the names it gained and lost make it).
  // Only the reading adds names to the environment's map; a built-in may at most empty it (a run of the
  // same environment that a built-in starts does so when it ends), which the size shows.
  bool StillMissing(RootName& slot, std::uint64_t hash) {
    if (root_->size() != slot.size + (rootLog_.size() - slot.inserts) - (rootErased_ - slot.erased)) return false;
    for (std::size_t i = slot.inserts; i < rootLog_.size(); ++i)
      if (rootLog_[i] == hash) return false;
    slot.inserts = rootLog_.size();
    slot.erased = rootErased_;
    slot.size = root_->size();
    return true;
  }

  // Whether the variable a slot found is there still. The reading counts every name it erases from the
  // environment, but a built-in may empty the whole environment (a run of it that a built-in starts does
  // so when it ends): after either, only a watch can tell.
  bool StillNamed(const RootName& slot) const {
    if (slot.builtins == g_jasBuiltinCalls && slot.erased == rootErased_) return true;
    return slot.watch.Get() == slot.value;
  }

  // The environment's own variables gained the name, or lost one.
  void Inserted(std::string_view name) { Inserted(NameHash(name)); }
  void Inserted(std::uint64_t hash) { rootLog_.push_back(hash); }
  void Erased() { ++rootErased_; }

  // The name in the environment's own variables, through what `slot` remembers of it.
  CJasValue* FindRoot(RootName& slot, std::string_view name, std::uint64_t hash) {
    if (slot.shared == nullptr && Fresh(slot, name, hash)) return slot.value;
    CJasValue* value = FindInMap(root_, true, name);
    Remember(slot, name, value);
    return value;
  }

  CJasValue* FindInMap(JasVarMap* map, bool root, std::string_view name) {
    auto it = map->find(name);
    if (it != map->end()) return &it->second.Value();
    if (root && shared_ != nullptr) {
      if (const CJasVariable* variable = shared_->Find(name)) {
        if (map == root_) Inserted(name);
        return &map->try_emplace(map->end(), std::string(name), *variable)->second.Value();
      }
    }
    return nullptr;
  }

  // Whether the name is taken, in the map or in a shared table.
  bool Holds(JasVarMap* map, bool root, std::string_view name) {
    if (map == nullptr) return false;
    if (map == root_) return HoldsRoot(name);
    if (map->find(name) != map->end()) return true;
    return root && shared_ != nullptr && shared_->Find(name) != nullptr;
  }

  // The same in the environment's own variables, where a name found missing is remembered as missing.
  bool HoldsRoot(std::string_view name) { return HoldsRoot(name, NameHash(name)); }
  bool HoldsRoot(std::string_view name, std::uint64_t hash) {
    RootName& slot = RootSlot(hash);
    if (slot.shared == nullptr && Fresh(slot, name, hash)) return slot.value != nullptr;
    if (root_->find(name) != root_->end()) return true;
    if (shared_ != nullptr && shared_->Find(name) != nullptr) return true;
    Remember(slot, name, nullptr);
    return false;
  }

  // name -> identifier   (that names a variable of the map)
  // Every path form ends in a lookup at the same place; until something runs, is declared or assigned,
  // the same name in the same map gives the same value.
  int NameLookup(const Scope& scope, Loc& out) {
    if (exhausted_ || MapOf(scope) == nullptr) return -1;
    const void* id = scope.Id();
    NameMemo& memo = names_[(pos_ ^ (reinterpret_cast<std::uintptr_t>(id) >> 4)) & (kNameMemoSlots - 1)];
    if (record_ == nullptr && memo.epoch == epoch_ && memo.pos == pos_ && memo.scope == id) {
      read_ += memo.read;
      pos_ = memo.end;
      if (memo.value == nullptr) return -1;
      out.value = memo.value;
      return 1;
    }
    const std::size_t start = pos_, read = read_;
    std::string_view name;
    CJasValue* value = nullptr;
    if (Name(name) == 1) {
      value = Find(scope.Map(), scope.root != nullptr, name);
      if (record_ != nullptr) {
        out.tag = Log(CJasCondition::kLookup, scope.Tag(), static_cast<std::uint32_t>(name.data() - reinterpret_cast<const char*>(s_)),
                      static_cast<std::uint32_t>(name.size()), 0, Answer(value));
      }
    }
    if (pos_ <= 0xffffffffu && read_ - read <= 0xffffffffu) {
      memo.epoch = epoch_;
      memo.scope = id;
      memo.value = value;
      memo.pos = static_cast<std::uint32_t>(start);
      memo.end = static_cast<std::uint32_t>(pos_);
      memo.read = static_cast<std::uint32_t>(read_ - read);
    }
    if (value == nullptr) return -1;
    out.value = value;
    return 1;
  }

  // ---- variable paths ----

  // path -> path<Container> '.' path | path<Vector> '[' number_operand ']' | '(' path ')'
  //       | '*' path<Pointer> | name
  // An attempt that ran no built-in is remembered by where it started, with what mask and forms and in
  // which map; trying it again before anything else has run replays its outcome and charges its work.
  int Path(std::uint32_t mask, std::uint32_t forms, const Scope& scope, Loc& out) {
    if (MapOf(scope) == nullptr) return -1;
    if (record_ != nullptr) {
      // While recording, nothing is remembered between attempts (what they looked up must be logged),
      // but a path settled by its first character logs its one lookup.
      int result;
      return Settled(mask, forms, scope, out, result) ? result : PathForms(mask, forms, scope, out);
    }
    const void* id = scope.Id();
    const std::uint32_t key = PathParam(mask, forms);
    const std::size_t hash = PathSlot(pos_, key, id);
    const PathMemo& memo = memo_[hash];
    if (memo.epoch == epoch_ && memo.pos == pos_ && memo.key == key && memo.scope == id &&
        Fits(memo.spent, memo.read, memo.peak)) {
      spent_ += memo.spent;
      read_ += memo.read;
      pos_ = memo.end;
      peak_ = std::max(peak_, depth_ + memo.peak);
      if (memo.result == 1) out.value = memo.target;
      return memo.result;
    }
    const std::size_t start = pos_, spent = spent_, read = read_;
    const std::uint64_t epoch = epoch_;
    const int outerPeak = peak_;
    peak_ = depth_;
    int result;
    if (!Settled(mask, forms, scope, out, result)) result = PathForms(mask, forms, scope, out);
    if (epoch_ == epoch && !exhausted_ && pos_ <= 0xffffffffu && spent_ - spent <= 0xffffffffu &&
        read_ - read <= 0xffffffffu && peak_ - depth_ <= 0xffff) {
      PathMemo& slot = memo_[hash];
      slot.epoch = epoch;
      slot.scope = id;
      slot.target = result == 1 ? out.value : nullptr;
      slot.pos = static_cast<std::uint32_t>(start);
      slot.key = key;
      slot.end = static_cast<std::uint32_t>(pos_);
      slot.spent = static_cast<std::uint32_t>(spent_ - spent);
      slot.read = static_cast<std::uint32_t>(read_ - read);
      slot.peak = static_cast<std::uint16_t>(peak_ - depth_);
      slot.result = static_cast<std::int8_t>(result);
    }
    peak_ = std::max(peak_, outerPeak);
    return result;
  }

  // What every form of a path costs and gives where the outcome follows from the first character: at a
  // character that begins no form, and at a plain name (one not followed by '.' or '[', and neither
  // beginning with '*' nor followed by '/'), where no form but the name can match and the member and
  // index forms fail at once after their left part. The units, characters and levels are exactly those
  // of trying each form in turn.
  struct Cost {
    std::size_t spent = 0;
    std::size_t read = 0;
    int peak = 0;
    bool matched = false;
    bool settled = false;  // (the forms at a '*') the deref form decides the outcome
  };

  struct Plainly {
    bool name = false;      // a plain name, else a character that begins no form
    bool found = false;     // the name names a value
    std::uint32_t type = 0; // of that value
    std::size_t nameRead = 0, blanksRead = 0, next = 0;  // characters the name and the blanks after it read
    std::size_t end = 0;    // where the name ends
  };

  // The cost of the forms depends on a few facts about the place (the bits of a CostKey) and grows
  // with the characters of the name and of the blanks after it; it is worked out once per set of facts.
  enum CostFact : std::uint32_t {
    kFactFirst = 1u << 5,      // a character is there (not the end of the text)
    kFactName = 1u << 6,       // a plain name begins there
    kFactFound = 1u << 7,      // it names a value
    kFactNextIn = 1u << 8,     // the blanks after the name end before the end of the text
    kFactMatches = 1u << 9,    // the value's type is one the caller's mask takes
    kFactContainer = 1u << 10, // a Container mask takes its type
    kFactVector = 1u << 11,    // a Vector mask takes its type
  };
  static constexpr std::size_t kCostKeys = 1u << 12;
  struct CostForm {
    std::uint32_t spent = 0, read = 0, perNameRead = 0, perBlankRead = 0;
    int peak = 0;
    bool matched = false;
  };
  static std::uint32_t FormBits(std::uint32_t forms) {
    return ((forms & kPathGroup) ? 1u : 0u) | ((forms & kPathDeref) ? 2u : 0u) | ((forms & kPathMember) ? 4u : 0u) |
           ((forms & kPathIndex) ? 8u : 0u) | ((forms & kPathName) ? 16u : 0u);
  }
  static std::uint32_t FormsOfBits(std::uint32_t bits) {
    return ((bits & 1) ? kPathGroup : 0u) | ((bits & 2) ? kPathDeref : 0u) | ((bits & 4) ? kPathMember : 0u) |
           ((bits & 8) ? kPathIndex : 0u) | ((bits & 16) ? kPathName : 0u);
  }
  // Trying each form in turn: `which` is the mask the forms are tried with (0 the caller's, 1 Container,
  // 2 Vector), nameRead and blanksRead the characters of the name and of its blanks.
  static Cost CostOfForms(std::uint32_t facts, int which, std::uint32_t forms, std::size_t nameRead, std::size_t blanksRead) {
    Cost cost;
    const std::size_t first = (facts & kFactFirst) ? 1 : 0;  // a character read and left by blanks or a fixed text
    for (const std::uint32_t form : {kPathMember, kPathIndex}) {
      if (!(forms & form)) continue;
      const Cost left = CostOfForms(facts, form == kPathMember ? 1 : 2, forms & ~form, nameRead, blanksRead);
      cost.spent += 1 + left.spent;
      cost.read += first + left.read;
      // The left part matched and ends after the name's blanks: blanks again, then the '.' or '[' fails.
      if (left.matched) cost.read += 2 * ((facts & kFactNextIn) ? 1 : 0);
      cost.peak = std::max(cost.peak, 1 + left.peak);
    }
    for (const std::uint32_t form : {kPathGroup, kPathDeref}) {
      if (!(forms & form)) continue;
      cost.spent += 1;
      cost.read += 2 * first;
      cost.peak = std::max(cost.peak, 1);
    }
    if (forms & kPathName) {
      cost.spent += 1;
      cost.read += first + ((facts & kFactName) ? nameRead : first);
      if (facts & kFactFound) {
        cost.read += blanksRead;
        cost.matched = (facts & (which == 0 ? kFactMatches : which == 1 ? kFactContainer : kFactVector)) != 0;
      }
      cost.peak = std::max(cost.peak, 1);
    }
    return cost;
  }
  static const CostForm* CostForms() {
    static const std::unique_ptr<CostForm[]> table = [] {
      auto forms = std::make_unique<CostForm[]>(kCostKeys);
      for (std::uint32_t key = 0; key < kCostKeys; ++key) {
        const std::uint32_t pathForms = FormsOfBits(key);
        const Cost base = CostOfForms(key, 0, pathForms, 0, 0);
        const Cost name = CostOfForms(key, 0, pathForms, 1, 0);
        const Cost blanks = CostOfForms(key, 0, pathForms, 0, 1);
        CostForm& form = forms[key];
        form.spent = static_cast<std::uint32_t>(base.spent);
        form.read = static_cast<std::uint32_t>(base.read);
        form.perNameRead = static_cast<std::uint32_t>(name.read - base.read);
        form.perBlankRead = static_cast<std::uint32_t>(blanks.read - base.read);
        form.peak = base.peak;
        form.matched = base.matched;
      }
      return forms;
    }();
    return table.get();
  }

  Cost CostAt(const Plainly& at, std::uint32_t mask, std::uint32_t forms) const {
    std::uint32_t key = FormBits(forms);
    if (pos_ < n_) key |= kFactFirst;
    if (at.name) key |= kFactName;
    if (at.found) {
      key |= kFactFound;
      if ((mask & at.type) == at.type) key |= kFactMatches;
      if ((kJasContainer & at.type) == at.type) key |= kFactContainer;
      if ((kJasVector & at.type) == at.type) key |= kFactVector;
    }
    if (at.next < n_) key |= kFactNextIn;
    const CostForm& form = CostForms()[key];
    Cost cost;
    cost.spent = form.spent;
    cost.read = form.read + form.perNameRead * at.nameRead + form.perBlankRead * at.blanksRead;
    cost.peak = form.peak;
    cost.matched = form.matched;
    return cost;
  }

  // Where the blanks from `from` on end, and the characters they read.
  std::size_t BlanksFrom(std::size_t from, std::size_t& read) {
    const std::size_t pos = pos_, before = read_;
    pos_ = from;
    read_ = 0;
    SkipBlanks();
    const std::size_t next = pos_;
    read = read_;
    pos_ = pos;
    read_ = before;
    return next;
  }

  // The name beginning at `start` (with a character that may begin one, neither '*' nor '/') and the
  // blanks after it; false when a '.', '[' or '/' follows them, where more than the name may match.
  bool PlainName(std::size_t start, Plainly& at) {
    std::size_t end = start + 1;
    while (end < n_ && (kNames.bits[s_[end]] & 2)) ++end;
    at.name = true;
    at.end = end;
    at.nameRead = end - start + (end < n_ ? 1 : 0);
    at.next = BlanksFrom(end, at.blanksRead);
    return !(at.next < n_ && (s_[at.next] == '.' || s_[at.next] == '[' || s_[at.next] == '/'));
  }

  bool Settled(std::uint32_t mask, std::uint32_t forms, const Scope& scope, Loc& out, int& result) {
    Plainly at;
    CJasValue* located = nullptr;
    std::int32_t locatedTag = kTagNone;
    if (pos_ < n_) {
      const unsigned char c = s_[pos_];
      if (kNames.bits[c] & 1) {
        if (c == '*') return SettledDeref(mask, forms, scope, out, result);
        if (c == '/') return false;
        const std::size_t start = pos_;
        if (!PlainName(start, at)) return false;
        const std::string_view name(reinterpret_cast<const char*>(s_) + start, at.end - start);
        CJasValue* value = Find(scope.Map(), scope.root != nullptr, name);
        at.found = value != nullptr;
        if (at.found) at.type = value->GetType();
        located = value;
        if (record_ != nullptr) {
          locatedTag = Log(CJasCondition::kLookup, scope.Tag(), static_cast<std::uint32_t>(start),
                           static_cast<std::uint32_t>(at.end - start), 0, Answer(value));
        }
      } else if (c == '(') {
        return false;
      }
    }
    const Cost cost = CostAt(at, mask, forms);
    if (!Fits(cost.spent, cost.read, cost.peak)) return false;
    spent_ += cost.spent;
    read_ += cost.read;
    if (depth_ + cost.peak > peak_) peak_ = depth_ + cost.peak;
    if (at.found) pos_ = at.next;
    result = cost.matched ? 1 : -1;
    if (cost.matched) {
      out.value = located;
      out.tag = locatedTag;
    }
    return true;
  }

  // '*', blanks, then a plain name that names a Pointer (the shape of a bound variable). The deref form
  // then matches wherever the member and index forms try their left part at the '*', so no form reads
  // the '*' as the start of a name and every attempt's cost follows from the name's. The units,
  // characters and levels are exactly those of trying each form in turn. While a text is recorded or
  // replayed, its attempts go through the forms themselves.
  bool SettledDeref(std::uint32_t mask, std::uint32_t forms, const Scope& scope, Loc& out, int& result) {
    if (record_ != nullptr || replay_ != nullptr) return false;
    std::size_t gap = 0;
    const std::size_t start = BlanksFrom(pos_ + 1, gap);
    if (start >= n_) return false;
    const unsigned char c = s_[start];
    if (!(kNames.bits[c] & 1) || c == '*' || c == '/') return false;
    Plainly at;
    if (!PlainName(start, at)) return false;
    const std::string_view name(reinterpret_cast<const char*>(s_) + start, at.end - start);
    CJasValue* holder = Find(scope.Map(), scope.root != nullptr, name);
    if (holder == nullptr || !Accepted(kJasPointer, *holder)) return false;
    at.found = true;
    at.type = holder->GetType();
    CJasValue* target = holder->GetPointerTarget();
    std::uint32_t key = FormBits(forms);
    if (at.next < n_) key |= kDerefNextIn;
    if (target != nullptr) {
      const std::uint32_t type = target->GetType();
      if ((mask & type) == type) key |= kDerefMatches;
      if ((kJasContainer & type) == type) key |= kDerefContainer;
      if ((kJasVector & type) == type) key |= kDerefVector;
    }
    const DerefForm& form = DerefTable()[key];
    if (!form.settled) return false;
    const Cost inner = CostAt(at, kJasPointer, kPathAllForms);
    const std::size_t spent = form.spent + form.perInner * inner.spent;
    const std::size_t read = form.read + form.perInner * (gap + inner.read);
    const int peak = form.peak + inner.peak;
    if (!Fits(spent, read, peak)) return false;
    spent_ += spent;
    read_ += read;
    if (depth_ + peak > peak_) peak_ = depth_ + peak;
    pos_ = at.next;
    result = form.matched ? 1 : -1;
    if (form.matched) out.value = target;
    return true;
  }

  // What the forms at such a '*' cost depends on the forms, on whether a character follows the name's
  // blanks and on which masks take the Pointer's target (the caller's, a Container's, a Vector's).
  enum DerefFact : std::uint32_t {
    kDerefNextIn = 1u << 5,
    kDerefMatches = 1u << 6,
    kDerefContainer = 1u << 7,
    kDerefVector = 1u << 8,
  };
  static constexpr std::size_t kDerefKeys = 1u << 9;
  // Constants, and how many times the name's own path and the blanks after the '*' are paid; the
  // deepest attempt is the name's path under the last deref form, so its levels add to `peak`.
  struct DerefForm {
    std::uint32_t spent = 0, read = 0, perInner = 0;
    int peak = 0;
    bool matched = false;
    bool settled = false;  // the deref form is tried wherever the '*' is (else it may be read as a name)
  };

  // The forms at such a '*' in turn: `inner` is what the Pointer's name costs as a path (the blanks after
  // the '*' are paid as often as it is), `which` the mask the forms are tried with (0 the caller's,
  // 1 Container, 2 Vector).
  static Cost DerefForms(const Cost& inner, std::uint32_t facts, int which, std::uint32_t forms) {
    const std::size_t nextIn = (facts & kDerefNextIn) ? 1 : 0;
    Cost cost;
    for (const std::uint32_t form : {kPathMember, kPathIndex}) {
      if (!(forms & form)) continue;
      const Cost left = DerefForms(inner, facts, form == kPathMember ? 1 : 2, forms & ~form);
      if (!left.settled) return left;
      cost.spent += 1 + left.spent;
      // The left part matched and ends after the name's blanks: blanks again, then the '.' or '[' fails.
      cost.read += 1 + left.read + (left.matched ? 2 * nextIn : 0);
      cost.peak = std::max(cost.peak, 1 + left.peak);
    }
    if (forms & kPathGroup) {
      cost.spent += 1;
      cost.read += 2;
      cost.peak = std::max(cost.peak, 1);
    }
    if (!(forms & kPathDeref)) return cost;
    // Blanks and the '*', the blanks after it, the name as a Pointer path, the blanks after that.
    cost.spent += 1 + inner.spent;
    cost.read += 2 + inner.read + nextIn;
    cost.peak = std::max(cost.peak, 1 + inner.peak);
    cost.matched = (facts & (which == 0 ? kDerefMatches : which == 1 ? kDerefContainer : kDerefVector)) != 0;
    cost.settled = true;
    return cost;
  }
  static const DerefForm* DerefTable() {
    static const std::unique_ptr<DerefForm[]> table = [] {
      auto forms = std::make_unique<DerefForm[]>(kDerefKeys);
      for (std::uint32_t key = 0; key < kDerefKeys; ++key) {
        const std::uint32_t pathForms = FormsOfBits(key);
        const Cost base = DerefForms(Cost{}, key, 0, pathForms);
        Cost unit;
        unit.spent = 1;
        const Cost once = DerefForms(unit, key, 0, pathForms);
        DerefForm& form = forms[key];
        form.spent = static_cast<std::uint32_t>(base.spent);
        form.read = static_cast<std::uint32_t>(base.read);
        form.perInner = static_cast<std::uint32_t>(once.spent - base.spent);
        form.peak = base.peak;
        form.matched = base.matched;
        form.settled = base.settled;
      }
      return forms;
    }();
    return table.get();
  }

  int PathForms(std::uint32_t mask, std::uint32_t forms, const Scope& scope, Loc& out) {
    if (forms & kPathMember) {
      // member -> path<Container> '.' path
      Loc left;
      if (Seq(kSiteMemberLeft, PathParam(kJasContainer, forms & ~kPathMember), &scope, kKeepLocated, {&left},
              [&] { return Next(Path(kJasContainer, forms & ~kPathMember, scope, left)) && Next(Literal('.')); }) == 1) {
        Scope inner;
        inner.container = left;
        Loc right;
        const int matched = Holding(inner.container, [&] {
          return SeqPath(kSiteMemberRight, mask, kPathAllForms, inner, right);
        });
        if (matched != 1 || right.value == nullptr) return -1;
        out = right;
        return 1;
      }
    }
    if (forms & kPathIndex) {
      // index -> path<Vector> '[' number_operand ']'
      Loc left;
      double index = 0;
      bool literal = false;
      if (Seq(kSiteIndex, PathParam(mask, forms), &scope, kKeepFailures, {}, [&] {
            return Next(Path(kJasVector, forms & ~kPathIndex, scope, left)) && Next(Literal('[')) &&
                   Next(Holding(left, [&] { return NumberOperand(scope, index, &literal); })) && Next(Literal(']'));
          }) == 1) {
        // A recorded attempt takes its index as written; one read from a variable is not recorded.
        if (record_ != nullptr && !literal) Poison();
        // The Vector is taken after the index was evaluated: a built-in in the index may have grown,
        // moved or replaced it, and only what is there now may be touched.
        JasValueVector* elements = left.value != nullptr ? left.value->GetVectorElements() : nullptr;
        const std::int64_t i = JasTruncToInt64(index);
        CJasValue* element = elements != nullptr && i >= 0 && static_cast<std::uint64_t>(i) < elements->size()
                                 ? &(*elements)[static_cast<std::size_t>(i)]
                                 : nullptr;
        if (record_ != nullptr) out.tag = Log(CJasCondition::kIndex, left.tag, 0, 0, i, Answer(element));
        if (element == nullptr || !Accepted(mask, *element)) return -1;
        out.value = element;
        return 1;
      }
    }
    if (forms & kPathGroup) {
      // group -> '(' path ')'
      Loc inner;
      if (Seq(kSiteGroup, PathParam(mask, 0), &scope, kKeepLocated, {&inner}, [&] {
            return Next(Literal('(')) && Next(Path(mask, kPathAllForms, scope, inner)) && Next(Literal(')'));
          }) == 1) {
        if (inner.value == nullptr) return -1;
        out = inner;
        return 1;
      }
    }
    if (forms & kPathDeref) {
      // deref -> '*' path<Pointer>
      Loc holder;
      if (Seq(kSiteDeref, 0, &scope, kKeepLocated, {&holder}, [&] {
            return Next(Literal('*')) && Next(Path(kJasPointer, kPathAllForms, scope, holder));
          }) == 1) {
        CJasValue* target = holder.value != nullptr ? holder.value->GetPointerTarget() : nullptr;
        if (record_ != nullptr) out.tag = Log(CJasCondition::kDeref, holder.tag, 0, 0, 0, Answer(target));
        if (target == nullptr || !Accepted(mask, *target)) return -1;
        out.value = target;
        return 1;
      }
    }
    if (forms & kPathName) {
      // name -> identifier
      Loc value;
      if (Seq(kSiteName, 0, &scope, kKeepLocated, {&value}, [&] { return Next(NameLookup(scope, value)); }) != 1)
        return -1;
      if (value.value == nullptr || !Accepted(mask, *value.value)) return -1;
      out = value;
      return 1;
    }
    return -1;
  }

  // ---- operands ----

  // number_operand -> number | path<Number> | call<Number>
  int NumberOperand(const Scope& scope, double& value, bool* literal = nullptr) {
    if (MapOf(scope) == nullptr) return -1;
    {
      double number = 0;
      if (Seq(kSiteNumberLiteral, 0, nullptr, kKeepNumber, {nullptr, &number}, [&] { return Next(NumberLiteral(number)); }) == 1) {
        value = number;
        if (literal != nullptr) *literal = true;
        if (record_ != nullptr) origin_ = {CJasAttemptRecord::kNumber, number, kTagNone, {}};
        if (Tracing()) source_ = {CJasPlanStep::kNumber, kTagNone, nullptr, number, {}};
        return 1;
      }
    }
    return PathOrCall(kSiteNumberPath, kSiteNumberCall, kJasNumber, CJasPlanStep::kNumberOf, CJasPlanStep::kNumberResult, scope,
                      [&](const CJasValue& from, const Loc* located) {
      value = from.GetNumber();
      if (record_ != nullptr)
        origin_ = located != nullptr ? Origin{CJasAttemptRecord::kNumberOfLocated, 0, located->tag, {}} : Origin{};
    });
  }

  // The path and call alternatives of a typed operand: a path to a value of the type, else a call whose
  // result has it. `take` reads the value, with the place it was located at (null for a call's result).
  template <class Take>
  int PathOrCall(Site pathSite, Site callSite, std::uint32_t type, CJasPlanStep::Source ofPath, CJasPlanStep::Source ofCall,
                 const Scope& scope, Take&& take) {
    {
      Loc target;
      if (SeqPath(pathSite, type, kPathAllForms, scope, target) == 1) {
        if (target.value == nullptr) return -1;
        if (Tracing()) source_ = {ofPath, target.tag, nullptr, 0, {}};
        take(*target.value, &target);
        return 1;
      }
    }
    PooledCall pooled;
    CJasCall& call = pooled.call;
    if (Seq(callSite, 0, &scope, kKeepFailures, {}, [&] { return Next(CallElement(scope, call)); }) != 1 ||
        !ResultIs(call, type))
      return -1;
    if (Tracing()) source_ = {ofCall, kTagNone, &call, 0, {}};
    take(call.result, nullptr);
    return 1;
  }

  // Whether the call's result has the type (a Function: has a Function record); while an item is
  // compiled, the answer is one of its steps.
  bool ResultIs(const CJasCall& call, std::uint32_t type) {
    const bool is = type == kJasFunction ? call.result.GetFunctionRecord() != nullptr : call.result.GetType() == type;
    if (Tracing()) {
      CJasPlanStep step;
      step.op = CJasPlanStep::kResultIs;
      step.call = CallNumber(call);
      step.type = type;
      step.answer = is ? 1 : 0;
      Trace(step);
    }
    return is;
  }

  // string_operand -> string | path<String> | call<String>
  int StringOperand(const Scope& scope, std::string& text, bool& literal) {
    if (MapOf(scope) == nullptr) return -1;
    {
      std::string written;
      if (Seq(kSiteStringLiteral, 0, nullptr, kKeepFailures, {}, [&] { return Next(StringLiteral(written)); }) == 1) {
        if (record_ != nullptr) origin_ = {CJasAttemptRecord::kText, 0, kTagNone, written};
        if (Tracing()) source_ = {CJasPlanStep::kText, kTagNone, nullptr, 0, written};
        text = std::move(written);
        literal = true;
        return 1;
      }
    }
    return PathOrCall(kSiteStringPath, kSiteStringCall, kJasString, CJasPlanStep::kStringOf, CJasPlanStep::kStringResult, scope,
                      [&](const CJasValue& from, const Loc*) {
      text = from.GetString();
      if (record_ != nullptr) origin_ = {};
    });
  }

  // pointer_operand -> path<Pointer> | '&' path
  int PointerOperand(const Scope& scope, CJasValue& pointer) {
    if (MapOf(scope) == nullptr) return -1;
    {
      Loc target;
      if (SeqPath(kSitePointerPath, kJasPointer, kPathAllForms, scope, target) == 1) {
        if (target.value == nullptr) return -1;
        // A copy of the Pointer: it refers to the same value and goes stale with it.
        pointer.SetOwnedCopy(*target.value);
        if (Tracing()) source_ = {CJasPlanStep::kPointerCopy, target.tag, nullptr, 0, {}};
        return 1;
      }
    }
    Loc target;
    if (Seq(kSitePointerAddress, 0, &scope, kKeepLocated, {&target}, [&] {
          return Next(Literal('&')) && Next(Path(kJasAllTypes, kPathAllForms, scope, target));
        }) != 1 ||
        target.value == nullptr)
      return -1;
    pointer.SetPointer(target.value);
    if (Tracing()) source_ = {CJasPlanStep::kAddress, target.tag, nullptr, 0, {}};
    return 1;
  }

  // vector_operand -> path<Vector> | '{' '}' | '{' operand {',' operand} '}'
  // `fixed`: whether what the value costs to copy follows from the text alone.
  int VectorOperand(const Scope& scope, JasValueVector& elements, bool& fixed) {
    if (MapOf(scope) == nullptr) return -1;
    {
      Loc target;
      if (SeqPath(kSiteVectorPath, kJasVector, kPathAllForms, scope, target) == 1) {
        const JasValueVector* source = target.value != nullptr ? target.value->GetVectorElements() : nullptr;
        if (source == nullptr) return -1;
        elements = *source;
        fixed = false;
        if (Tracing()) source_ = {CJasPlanStep::kVectorOf, target.tag, nullptr, 0, {}};
        return 1;
      }
    }
    if (Seq(kSiteVectorEmpty, 0, nullptr, kKeepNothing, {}, [&] { return Next(Literal('{')) && Next(Literal('}')); }) == 1) {
      fixed = true;
      // Brace lists are not compiled: the item is read every time.
      if (Tracing()) trace_.broken = true;
      return 1;
    }
    if (SeqLiteral(kSiteVectorOpen, '{') != 1) return -1;
    if (Tracing()) trace_.broken = true;
    fixed = true;
    for (;;) {
      CJasValue element;
      bool elementFixed = false;
      if (Seq(kSiteVectorElement, 0, &scope, kKeepValue, {nullptr, nullptr, &element},
              [&] { return Next(Operand(kJasNone, scope, element, &elementFixed)); }) != 1)
        return -1;
      fixed = fixed && elementFixed;
      elements.push_back(std::move(element));
      if (SeqLiteral(kSiteVectorComma, ',') == 1) {
        if (pos_ == n_) return -1;
        continue;
      }
      return SeqLiteral(kSiteVectorClose, '}');
    }
  }

  // function_operand -> call | path<Function>
  int FunctionOperand(const Scope& scope, CJasFunction& function) {
    if (MapOf(scope) == nullptr) return -1;
    {
      PooledCall pooled;
    CJasCall& call = pooled.call;
      if (Seq(kSiteFunctionCall, 0, &scope, kKeepFailures, {}, [&] { return Next(CallElement(scope, call)); }) == 1) {
        // A call that returns no Function still matches: it stands for a Function that does nothing.
        if (ResultIs(call, kJasFunction)) function = *call.result.GetFunctionRecord();
        if (Tracing()) source_ = {CJasPlanStep::kFunctionResult, kTagNone, &call, 0, {}};
        return 1;
      }
    }
    Loc target;
    if (SeqPath(kSiteFunctionPath, kJasFunction, kPathAllForms, scope, target) != 1 || target.value == nullptr) return -1;
    const CJasFunction* record = target.value->GetFunctionRecord();
    if (record == nullptr) return -1;
    function = *record;
    if (Tracing()) source_ = {CJasPlanStep::kFunctionOf, target.tag, nullptr, 0, {}};
    return 1;
  }

  // call -> path<Function> '(' [operand {',' operand}] ')'
  int CallElement(const Scope& scope, CJasCall& call) {
    if (MapOf(scope) == nullptr) return -1;
    if (Tracing()) {
      CJasPlanStep step;
      step.op = CJasPlanStep::kCall;
      step.call = static_cast<std::uint16_t>(trace_.calls.size());
      trace_.calls.emplace_back(&call, step.call);
      Trace(step);
    }
    Loc function;
    if (SeqPath(kSiteCallPath, kJasFunction, kPathAllForms, scope, function) != 1) return -1;
    // The Function is held while the arguments run and read when they have: whatever they did to it,
    // only a Function that still exists is invoked.
    return Holding(function, [&] {
      if (SeqLiteral(kSiteCallOpen, '(') != 1) return -1;
      if (SeqLiteral(kSiteCallCloseEmpty, ')') == 1) {
        Invoke(function, call);
        return 1;
      }
      for (;;) {
        // Read into its place in the list, which no one else sees until the call: a failed argument
        // leaves it again at once, as its own value would be dropped.
        CJasValue& argument = call.args.emplace_back();
        if (Seq(kSiteCallArgument, 0, &scope, kKeepValue, {nullptr, nullptr, &argument},
                [&] { return Next(Operand(kJasNone, scope, argument)); }) != 1) {
          call.args.pop_back();
          return -1;
        }
        if (Tracing()) {
          CJasPlanStep step;
          step.op = CJasPlanStep::kArgument;
          step.call = CallNumber(call);
          step.value = trace_.lastValue;
          Trace(step);
        }
        if (SeqLiteral(kSiteCallComma, ',') == 1) {
          if (pos_ == n_) return -1;
          continue;
        }
        if (SeqLiteral(kSiteCallClose, ')') != 1) return -1;
        Invoke(function, call);
        return 1;
      }
    });
  }

  void Invoke(const Loc& function, CJasCall& call) {
    const CJasFunction* record = function.value != nullptr ? function.value->GetFunctionRecord() : nullptr;
    // Through a copy of the record, so the built-in may replace the Function freely.
    const CJasFunction copy = record != nullptr ? *record : CJasFunction();
    const bool runs = copy.flag == 1 && copy.handler != nullptr;
    if (Tracing()) {
      CJasPlanStep step;
      step.op = CJasPlanStep::kInvoke;
      step.base = Register(function.tag);
      step.call = CallNumber(call);
      step.answer = runs ? 1 : 0;
      Trace(step);
    }
    if (!runs) {
      if (record_ != nullptr) Log(CJasCondition::kInvoke, function.tag, 0, 0, 0, 0);
      return;
    }
    // A compiled item that stopped short has made this call already: its result is taken over.
    if (ffNext_ < ffLog_.size()) {
      if (ffLog_[ffNext_].handler == copy.handler) {
        call.result.Assign(*ffLog_[ffNext_++].result);
        Changed();
        return;
      }
      ffLog_.clear();  // not the call that was made: nothing more is taken over
    }
    for (Held& held : held_) {
      if (held.slot->value != held.watched) {
        held.watched = held.slot->value;
        held.watch = CJasValue::CWatch(held.watched);
      }
    }
    copy.Invoke(&call);
    Changed();
    for (Held& held : held_) {
      if (held.watched != nullptr && held.slot->value == held.watched && held.watch.Get() == nullptr) {
        held.slot->value = nullptr;
        held.watched = nullptr;
      }
    }
  }

  // operand -> number_operand | string_operand | path<Container> | call<Container> | pointer_operand
  //          | vector_operand | function_operand
  // kind: 1 (kJasNone) for any type, else the one type code the operand must have.
  int Operand(std::uint32_t kind, const Scope& scope, CJasValue& value, bool* fixedWeight = nullptr) {
    if (MapOf(scope) == nullptr) return -1;
    static constexpr std::uint32_t kOrder[] = {kJasNumber, kJasString, kJasContainer, kJasPointer, kJasVector, kJasFunction};
    for (std::uint32_t code : kOrder) {
      if (kind != kJasNone && kind != code) continue;
      bool fixed = true;
      if (OperandKind(code, scope, value, fixed) == 1) {
        // What a copy costs is recorded only when the text alone decides it.
        if (record_ != nullptr) {
          if (!fixed) Poison();
          if (code != kJasNumber && code != kJasString) origin_ = {};
        }
        if (fixedWeight != nullptr) *fixedWeight = fixed;
        if (Tracing()) {
          TraceValue();
          const std::size_t before = spent_;
          Spend(JasValueWeight(value));
          trace_.copies += spent_ - before;
          return exhausted_ ? -1 : 1;
        }
        Spend(JasValueWeight(value));
        return exhausted_ ? -1 : 1;
      }
      if (kind == code) return -1;
    }
    return -1;
  }

  int OperandKind(std::uint32_t code, const Scope& scope, CJasValue& value, bool& fixed) {
    switch (code) {
      case kJasNumber: {
        double number = 0;
        if (Seq(kSiteKindNumber, 0, &scope, kKeepValue, {nullptr, &number}, [&] { return Next(NumberOperand(scope, number)); }) != 1)
          return -1;
        value.SetNumber(number);
        return 1;
      }
      case kJasString: {
        std::string text;
        bool literal = false;
        if (Seq(kSiteKindString, 0, &scope, kKeepFailures, {},
                [&] { return Next(StringOperand(scope, text, literal)); }) != 1)
          return -1;
        value.SetString(text);
        fixed = literal;
        return 1;
      }
      case kJasContainer: {
        fixed = false;
        {
          Loc target;
          if (SeqPath(kSiteKindContainerPath, kJasContainer, kPathAllForms, scope, target) == 1) {
            const JasVarMap* map = target.value != nullptr ? target.value->GetContainerMap() : nullptr;
            if (map == nullptr) return -1;
            value.SetContainer(*map);
            if (Tracing()) source_ = {CJasPlanStep::kContainerOf, target.tag, nullptr, 0, {}};
            return 1;
          }
        }
        const std::size_t at = pos_;
        PooledCall pooled;
    CJasCall& call = pooled.call;
        if (Seq(kSiteKindContainerCall, 0, &scope, kKeepFailures, {},
                [&] { return Next(CallElement(scope, call)); }) != 1)
          return -1;
        if (!ResultIs(call, kJasContainer)) {
          pos_ = at;  // the call has run; the next alternative reads it again
          return -1;
        }
        value.SetOwnedCopy(call.result);
        if (Tracing()) source_ = {CJasPlanStep::kContainerResult, kTagNone, &call, 0, {}};
        return 1;
      }
      case kJasPointer: {
        CJasValue pointer;
        if (Seq(kSiteKindPointer, 0, &scope, kKeepFailures, {}, [&] { return Next(PointerOperand(scope, pointer)); }) != 1)
          return -1;
        value.SetOwnedCopy(pointer);
        return 1;
      }
      case kJasVector: {
        JasValueVector elements;
        bool listed = false;
        if (Seq(kSiteKindVector, 0, &scope, kKeepFailures, {},
                [&] { return Next(VectorOperand(scope, elements, listed)); }) != 1)
          return -1;
        value.SetVector(elements);
        fixed = listed;
        return 1;
      }
      case kJasFunction: {
        CJasFunction function;
        if (Seq(kSiteKindFunction, 0, &scope, kKeepFailures, {},
                [&] { return Next(FunctionOperand(scope, function)); }) != 1)
          return -1;
        value.SetFunction(function);
        return 1;
      }
      default:
        return -1;
    }
  }

  // ---- statements ----

  // statement -> assignment | call ';' | declaration
  int Statement(const Scope& scope) {
    if (MapOf(scope) == nullptr) return -1;
    if (Seq(kSiteAssignment, 0, &scope, kKeepFailures, {}, [&] { return Next(Assignment(scope)); }) == 1) return 1;
    {
      PooledCall pooled;
    CJasCall& call = pooled.call;
      if (Seq(kSiteCallStatement, 0, &scope, kKeepAll, {},
              [&] { return Next(CallElement(scope, call)) && Next(Literal(';')); }) == 1)
        return 1;
    }
    return Seq(kSiteDeclaration, 0, &scope, kKeepFailures, {}, [&] { return Next(Declaration(scope)); });
  }

  // assignment -> path '=' operand ';'   (the operand of the target's current type; none takes any)
  int Assignment(const Scope& scope) {
    if (MapOf(scope) == nullptr) return -1;
    Loc target;
    if (Seq(kSiteTarget, 0, &scope, kKeepLocated, {&target}, [&] {
          return Next(Path(kJasAllTypes, kPathAllForms, scope, target)) && Next(Literal('='));
        }) != 1 ||
        target.value == nullptr)
      return -1;
    CJasValue operand;
    const std::uint32_t kind = target.value->GetType();
    // The target is held while the right-hand side runs: a built-in there may remove or move it, and a
    // target that is gone leaves the statement without a match, like a missing one.
    if (Holding(target, [&] {
          return Seq(kSiteRightSide, kind, &scope, kKeepValue, {nullptr, nullptr, &operand},
                     [&] { return Next(Operand(kind, scope, operand)) && Next(Literal(';')); });
        }) != 1)
      return -1;
    if (target.value == nullptr) return -1;
    if (Tracing()) {
      CJasPlanStep step;
      step.op = CJasPlanStep::kAssign;
      step.base = Register(target.tag);
      step.value = trace_.lastValue;
      Trace(step);
    }
    target.value->Assign(operand);
    Changed();
    return 1;
  }

  // declaration -> 'var' identifier ('=' operand ';' | ';')
  int Declaration(const Scope& scope) {
    if (MapOf(scope) == nullptr) return -1;
    if (Seq(kSiteVar, 0, nullptr, kKeepNothing, {}, [&] { return Next(Literal("var")); }) != 1) return -1;
    std::string_view name;
    if (Seq(kSiteDeclaredName, 0, nullptr, kKeepFailures, {}, [&] { return Next(Identifier(name)); }) != 1)
      return -1;
    JasVarMap* map = MapOf(scope);
    if (map == nullptr) return -1;
    const bool taken = Holds(map, scope.root != nullptr, name);
    if (record_ != nullptr) {
      Log(CJasCondition::kHolds, scope.Tag(), static_cast<std::uint32_t>(name.data() - reinterpret_cast<const char*>(s_)),
          static_cast<std::uint32_t>(name.size()), 0, taken ? 1 : 0);
    }
    if (taken) return -1;
    const std::string key(name);
    if (Tracing()) TraceName(CJasPlanStep::kDefine, name);
    const std::size_t before = map->size();
    JasDefineVariable(*map, key);
    if (map == root_ && map->size() != before) Inserted(name);
    Changed();
    if (SeqLiteral(kSiteDeclarationEquals, '=') == 1) {
      CJasValue operand;
      if (Seq(kSiteDeclarationValue, 0, &scope, kKeepValue, {nullptr, nullptr, &operand},
              [&] { return Next(Operand(kJasNone, scope, operand)) && Next(Literal(';')); }) != 1)
        return -1;
      // Found again by name: the right-hand side may have removed the variable or its whole map.
      map = scope.Map();
      CJasValue* value = map != nullptr ? JasFindValue(*map, key) : nullptr;
      if (value == nullptr) return -1;
      if (Tracing()) {
        CJasPlanStep step;
        step.op = CJasPlanStep::kDeclare;
        step.namePos = static_cast<std::uint32_t>(name.data() - reinterpret_cast<const char*>(s_));
        step.nameLength = static_cast<std::uint32_t>(name.size());
        step.value = trace_.lastValue;
        Trace(step);
      }
      value->SetOwnedCopy(operand);
      Changed();
      return 1;
    }
    return SeqLiteral(kSiteDeclarationEnd, ';');
  }

  // prefix -> '::' {path<Container> '::'} | path<Container> '::' {path<Container> '::'}
  int ContainerPrefix(const Scope& start, const Scope& outer, Scope& result) {
    if (MapOf(start) == nullptr || MapOf(outer) == nullptr) return -1;
    if (Seq(kSitePrefixRoot, 0, nullptr, kKeepNothing, {}, [&] { return Next(Literal("::")); }) == 1) {
      result = outer;
    } else {
      Loc target;
      if (Seq(kSitePrefixFirst, 0, &start, kKeepLocated, {&target}, [&] {
            return Next(Path(kJasContainer, kPathAllForms, start, target)) && Next(Literal("::"));
          }) != 1)
        return -1;
      result = Scope();
      result.container = target;
    }
    for (;;) {
      Loc target;
      const int matched = Holding(result.container, [&] {
        return Seq(kSitePrefixNext, 0, &result, kKeepLocated, {&target}, [&] {
          return Next(Path(kJasContainer, kPathAllForms, result, target)) && Next(Literal("::"));
        });
      });
      if (matched != 1) return 1;
      result = Scope();
      result.container = target;
      if (pos_ == n_) return -1;
    }
  }

  // item -> [prefix] statement
  int Item(const Scope& start, const Scope& outer) {
    Scope prefixed;
    const bool hasPrefix = Seq(kSitePrefix, 0, &start, kKeepFailures, {},
                               [&] { return Next(ContainerPrefix(start, outer, prefixed)); }) == 1;
    if (!hasPrefix) return Seq(kSiteStatement, 0, &start, kKeepAll, {}, [&] { return Next(Statement(start)); });
    return Holding(prefixed.container, [&] {
      return Seq(kSiteStatement, 1, &prefixed, kKeepAll, {}, [&] { return Next(Statement(prefixed)); });
    });
  }

  // ---- compiled items ----

  // While an item is compiled: whether what it does can still be written down as steps.
  bool Tracing() const { return trace_.active && !trace_.broken; }

  void Trace(const CJasPlanStep& step) {
    if (trace_.steps.size() >= kMaxSteps) trace_.broken = true;
    if (!trace_.broken) trace_.steps.push_back(step);
  }

  // The register of a value located while the item was read: the number of the lookup that found it.
  std::uint16_t Register(std::int32_t tag) {
    if (tag < 0 || static_cast<std::size_t>(tag) < trace_.firstQuery || static_cast<std::size_t>(tag) - trace_.firstQuery >= 0xffff) {
      trace_.broken = true;
      return 0;
    }
    return static_cast<std::uint16_t>(static_cast<std::size_t>(tag) - trace_.firstQuery);
  }

  // The number of a call record of the item: the last one made at that address.
  std::uint16_t CallNumber(const CJasCall& call) {
    for (auto it = trace_.calls.rbegin(); it != trace_.calls.rend(); ++it) {
      if (it->first == &call) return it->second;
    }
    trace_.broken = true;
    return 0;
  }

  void TraceName(CJasPlanStep::Op op, std::string_view name) {
    CJasPlanStep step;
    step.op = op;
    step.namePos = static_cast<std::uint32_t>(name.data() - reinterpret_cast<const char*>(s_));
    step.nameLength = static_cast<std::uint32_t>(name.size());
    Trace(step);
  }

  // A lookup of the reading: only those in the environment's own variables, and what Pointers found
  // there point to, are steps; anything else (members of Containers, elements of Vectors) leaves the
  // item to be read every time.
  void TraceQuery(CJasCondition::Op op, std::int32_t base, std::uint32_t namePos, std::uint32_t nameLength, std::uint32_t answer) {
    CJasPlanStep step;
    step.namePos = namePos;
    step.nameLength = nameLength;
    step.answer = answer;
    step.reg = Register(static_cast<std::int32_t>(queries_.size()));
    switch (op) {
      case CJasCondition::kLookup:
        if (base != kTagRoot) trace_.broken = true;
        step.op = CJasPlanStep::kFind;
        break;
      case CJasCondition::kHolds:
        if (base != kTagRoot) trace_.broken = true;
        step.op = CJasPlanStep::kHolds;
        break;
      case CJasCondition::kDeref:
        step.op = CJasPlanStep::kDeref;
        step.base = Register(base);
        break;
      case CJasCondition::kInvoke:
        return;  // the call's own step says it
      default:
        trace_.broken = true;
        return;
    }
    Trace(step);
  }

  // The operand just made: where its value came from (set by the element that made it).
  void TraceValue() {
    CJasPlanStep step;
    step.op = CJasPlanStep::kValue;
    step.source = source_.kind;
    step.value = trace_.values;
    switch (source_.kind) {
      case CJasPlanStep::kNumber:
        step.number = source_.number;
        break;
      case CJasPlanStep::kText:
        step.text = static_cast<std::uint32_t>(trace_.texts.size());
        trace_.texts.push_back(source_.text);
        break;
      case CJasPlanStep::kNumberResult:
      case CJasPlanStep::kStringResult:
      case CJasPlanStep::kContainerResult:
      case CJasPlanStep::kFunctionResult:
        step.call = source_.call != nullptr ? CallNumber(*source_.call) : 0;
        if (source_.call == nullptr) trace_.broken = true;
        break;
      default:
        step.base = Register(source_.tag);
        break;
    }
    source_ = {};
    if (trace_.values == 0xffff) trace_.broken = true;
    trace_.lastValue = trace_.values++;
    Trace(step);
    CJasPlanStep spend;
    spend.op = CJasPlanStep::kSpend;
    spend.value = step.value;
    Trace(spend);
  }

  // Reads an item of the text's second run and, when it matched, keeps it compiled in the record.
  int Compiled(const Scope& environment) {
    const std::size_t pos = pos_, spent = spent_, read = read_;
    const int outerPeak = peak_;
    peak_ = depth_;
    trace_.active = true;
    trace_.broken = false;
    trace_.firstQuery = queries_.size();
    trace_.steps.clear();
    trace_.calls.clear();
    trace_.texts.clear();
    trace_.values = 0;
    trace_.lastValue = 0;
    trace_.copies = 0;
    const int result = Item(environment, environment);
    trace_.active = false;
    const int peak = peak_ - depth_;
    peak_ = std::max(peak_, outerPeak);
    if (result == 1 && !trace_.broken && !exhausted_ && pos_ <= 0xffffffffu && spent_ - spent - trace_.copies <= 0xffffffffu &&
        read_ - read <= 0xffffffffu && peak <= 0xffff && trace_.calls.size() < 0xffff)
      KeepPlan(pos, spent_ - spent - trace_.copies, read_ - read, peak);
    return result;
  }

  // Writes the item's steps into the record. A lookup made again before anything ran, was declared or
  // was assigned gives the same answer: it is made once, and its register stands for the later ones.
  void KeepPlan(std::size_t pos, std::size_t spent, std::size_t read, int peak) {
    CJasItemPlan plan;
    plan.pos = static_cast<std::uint32_t>(pos);
    plan.end = static_cast<std::uint32_t>(pos_);
    plan.spent = static_cast<std::uint32_t>(spent);
    plan.read = static_cast<std::uint32_t>(read);
    plan.peak = static_cast<std::uint16_t>(peak);
    plan.values = trace_.values;
    plan.calls = static_cast<std::uint16_t>(trace_.calls.size());
    plan.firstStep = static_cast<std::uint32_t>(record_->steps.size());
    const std::uint32_t firstText = static_cast<std::uint32_t>(record_->texts.size());
    record_->texts.insert(record_->texts.end(), trace_.texts.begin(), trace_.texts.end());
    std::vector<std::uint16_t>& alias = alias_;
    alias.clear();
    std::uint16_t registers = 0;
    for (const CJasPlanStep& step : trace_.steps) {
      if (step.op == CJasPlanStep::kFind || step.op == CJasPlanStep::kDeref) registers = std::max<std::uint16_t>(registers, step.reg + 1);
    }
    alias.resize(registers);
    for (std::uint16_t r = 0; r < registers; ++r) alias[r] = r;
    std::size_t since = record_->steps.size();  // the steps since the last call, declaration or assignment
    for (CJasPlanStep step : trace_.steps) {
      const auto Same = [&](const CJasPlanStep& other) {
        return other.op == step.op && other.answer == step.answer &&
               (step.op == CJasPlanStep::kDeref
                    ? other.base == step.base
                    : std::string_view(reinterpret_cast<const char*>(s_) + other.namePos, other.nameLength) ==
                          std::string_view(reinterpret_cast<const char*>(s_) + step.namePos, step.nameLength));
      };
      switch (step.op) {
        case CJasPlanStep::kDeref:
        case CJasPlanStep::kInvoke:
        case CJasPlanStep::kAssign:
          step.base = alias[step.base];
          break;
        case CJasPlanStep::kValue:
          if (step.source >= CJasPlanStep::kNumberOf && step.source <= CJasPlanStep::kAddress) step.base = alias[step.base];
          if (step.source == CJasPlanStep::kText) step.text += firstText;
          break;
        default:
          break;
      }
      if (step.op == CJasPlanStep::kFind || step.op == CJasPlanStep::kDeref || step.op == CJasPlanStep::kHolds) {
        bool made = false;
        for (std::size_t i = since; i < record_->steps.size() && !made; ++i) {
          if (Same(record_->steps[i])) {
            if (step.op != CJasPlanStep::kHolds) alias[step.reg] = record_->steps[i].reg;
            made = true;
          }
        }
        if (made) continue;
      }
      record_->steps.push_back(step);
      if ((step.op == CJasPlanStep::kInvoke && step.answer == 1) || step.op == CJasPlanStep::kDefine ||
          step.op == CJasPlanStep::kDeclare || step.op == CJasPlanStep::kAssign)
        since = record_->steps.size();
    }
    plan.registers = registers;
    Fold(plan.firstStep);
    MarkCallOnlyLookups(plan.firstStep);
    record_->plans.push_back(plan);
    Resolve(plan.firstStep);
    record_->plans.back().stepCount = static_cast<std::uint32_t>(record_->steps.size() - plan.firstStep);
  }

  // Folds the steps of the item that begin at `first`: a value's charge into the step that makes it,
  // and an argument's joining its call too, when nothing after uses the value again. A value that is
  // always a Number or the same text always weighs the same: its weight is written down.
  void Fold(std::size_t first) {
    std::vector<CJasPlanStep>& steps = record_->steps;
    const auto UsedAfter = [&](std::size_t from, std::uint16_t value) {
      for (std::size_t j = from; j < steps.size(); ++j) {
        const CJasPlanStep& later = steps[j];
        switch (later.op) {
          case CJasPlanStep::kValue:
          case CJasPlanStep::kSpend:
          case CJasPlanStep::kArgument:
          case CJasPlanStep::kDeclare:
          case CJasPlanStep::kAssign:
            if (later.value == value) return true;
            break;
          default:
            break;
        }
      }
      return false;
    };
    std::size_t out = first;
    for (std::size_t i = first; i < steps.size(); ++i) {
      CJasPlanStep step = steps[i];
      // A declaration of a name found free: the declaring step checks it is free still, with the one
      // lookup that declares it.
      if (step.op == CJasPlanStep::kHolds && step.answer == 0 && i + 1 < steps.size() &&
          steps[i + 1].op == CJasPlanStep::kDefine && steps[i + 1].nameLength == step.nameLength &&
          std::string_view(reinterpret_cast<const char*>(s_) + steps[i + 1].namePos, step.nameLength) ==
              std::string_view(reinterpret_cast<const char*>(s_) + step.namePos, step.nameLength)) {
        step = steps[++i];
        step.type = CJasPlanStep::kFreeName;
        steps[out++] = step;
        continue;
      }
      if (step.op == CJasPlanStep::kValue && i + 1 < steps.size() && steps[i + 1].op == CJasPlanStep::kSpend &&
          steps[i + 1].value == step.value) {
        ++i;
        step.op = CJasPlanStep::kValueSpent;
        step.type = 0;
        switch (step.source) {
          case CJasPlanStep::kNumber:
          case CJasPlanStep::kNumberOf:
          case CJasPlanStep::kNumberResult: {
            CJasValue number;
            number.SetNumber(0);
            step.type = static_cast<std::uint32_t>(JasValueWeight(number) + 1);
            break;
          }
          case CJasPlanStep::kText: {
            CJasValue text;
            text.SetString(record_->texts[step.text]);
            const std::size_t weight = JasValueWeight(text);
            if (weight < 0xffffffffu) step.type = static_cast<std::uint32_t>(weight + 1);
            break;
          }
          default:
            break;
        }
        if (i + 1 < steps.size() && steps[i + 1].op == CJasPlanStep::kArgument && steps[i + 1].value == step.value &&
            !UsedAfter(i + 2, step.value)) {
          ++i;
          step.op = CJasPlanStep::kArgumentValue;
          step.reg = steps[i].call;
        }
      }
      steps[out++] = step;
    }
    steps.resize(out);
  }

  // A lookup whose register the item only calls or copies a Function from, of a name the item does not
  // declare, needs no copy of a shared table's entry in the environment's own variables: the entry
  // itself serves, and a later lookup of the name copies it as the reading would, the same value then.
  void MarkCallOnlyLookups(std::size_t first) {
    std::vector<CJasPlanStep>& steps = record_->steps;
    const auto SameText = [&](const CJasPlanStep& a, const CJasPlanStep& b) {
      return std::string_view(reinterpret_cast<const char*>(s_) + a.namePos, a.nameLength) ==
             std::string_view(reinterpret_cast<const char*>(s_) + b.namePos, b.nameLength);
    };
    for (std::size_t i = first; i < steps.size(); ++i) {
      CJasPlanStep& find = steps[i];
      if (find.op != CJasPlanStep::kFind || find.answer != kJasFunction) continue;
      bool callOnly = true;
      for (std::size_t j = first; j < steps.size() && callOnly; ++j) {
        if (j == i) continue;
        const CJasPlanStep& other = steps[j];
        switch (other.op) {
          case CJasPlanStep::kFind:
          case CJasPlanStep::kDeref:
            callOnly = other.reg != find.reg;
            break;
          case CJasPlanStep::kDefine:
          case CJasPlanStep::kDeclare:
            callOnly = !SameText(other, find);
            break;
          case CJasPlanStep::kAssign:
            callOnly = other.base != find.reg;
            break;
          case CJasPlanStep::kValue:
          case CJasPlanStep::kValueSpent:
          case CJasPlanStep::kArgumentValue:
            if (other.source >= CJasPlanStep::kNumberOf && other.source <= CJasPlanStep::kAddress && other.base == find.reg)
              callOnly = other.source == CJasPlanStep::kFunctionOf;
            break;
          default:
            break;
        }
        if (other.op == CJasPlanStep::kDeref && other.base == find.reg) callOnly = false;
      }
      find.type = callOnly ? CJasPlanStep::kCallOnly : 0;
    }
  }

  // Works out once what each run of the item's steps would otherwise work out again: the hash of each
  // name, and which calls can be given no Pointer. A call record's beginning goes where the call's
  // own step empties the record (a call that runs leaves it without arguments), or where nothing of the
  // item uses the record.
  void Resolve(std::size_t first) {
    std::vector<CJasPlanStep>& steps = record_->steps;
    const auto Uses = [](const CJasPlanStep& step, std::uint16_t call) {
      switch (step.op) {
        case CJasPlanStep::kCall:
        case CJasPlanStep::kInvoke:
        case CJasPlanStep::kResultIs:
        case CJasPlanStep::kArgument:
          return step.call == call;
        case CJasPlanStep::kValue:
        case CJasPlanStep::kValueSpent:
        case CJasPlanStep::kArgumentValue:
          return (step.op == CJasPlanStep::kArgumentValue && step.reg == call) ||
                 (step.source >= CJasPlanStep::kNumberResult && step.call == call);
        default:
          return false;
      }
    };
    std::size_t out = first;
    for (std::size_t i = first; i < steps.size(); ++i) {
      if (steps[i].op != CJasPlanStep::kCall) {
        steps[out++] = steps[i];
        continue;
      }
      // Needed only when the record is used before the call's own step, or with no such step after.
      const std::uint16_t call = steps[i].call;
      bool used = false, invoked = false;
      for (std::size_t j = i + 1; j < steps.size() && !invoked; ++j) {
        if (steps[j].op == CJasPlanStep::kCall && steps[j].call == call) break;
        if (steps[j].op == CJasPlanStep::kInvoke && steps[j].call == call) invoked = true;
        else if (Uses(steps[j], call)) used = true;
      }
      if (used && !invoked) {
        steps[out++] = steps[i];
        record_->plans.back().dangling = true;
      }
    }
    steps.resize(out);
    for (std::size_t i = first; i < steps.size(); ++i) {
      CJasPlanStep& step = steps[i];
      switch (step.op) {
        case CJasPlanStep::kFind:
        case CJasPlanStep::kHolds:
        case CJasPlanStep::kDefine:
        case CJasPlanStep::kDeclare:
          step.hash = NameHash(std::string_view(reinterpret_cast<const char*>(s_) + step.namePos, step.nameLength));
          break;
        case CJasPlanStep::kInvoke: {
          bool plain = true;
          for (std::size_t j = first; j < i && plain; ++j) {
            const CJasPlanStep& join = steps[j];
            if (join.op == CJasPlanStep::kArgument && join.call == step.call) plain = false;
            if (join.op == CJasPlanStep::kArgumentValue && join.reg == step.call) {
              switch (join.source) {
                case CJasPlanStep::kNumber:
                case CJasPlanStep::kText:
                case CJasPlanStep::kNumberOf:
                case CJasPlanStep::kStringOf:
                case CJasPlanStep::kFunctionOf:
                case CJasPlanStep::kNumberResult:
                case CJasPlanStep::kStringResult:
                case CJasPlanStep::kFunctionResult:
                  break;
                default:
                  plain = false;
                  break;
              }
            }
          }
          step.type = plain ? CJasPlanStep::kNoPointers : 0;
          break;
        }
        default:
          break;
      }
    }
  }

  // The value of `name` for a lookup marked call-only: the environment's own, else a shared table's
  // entry itself, not copied.
  CJasValue* FindToCall(std::string_view name, std::uint64_t hash) {
    RootName& slot = RootSlot(hash);
    if (Fresh(slot, name, hash)) return slot.shared != nullptr ? slot.shared : slot.value;
    auto it = root_->find(name);
    if (it != root_->end()) {
      Remember(slot, name, &it->second.Value());
      return &it->second.Value();
    }
    const CJasVariable* variable = shared_ != nullptr ? shared_->Find(name) : nullptr;
    Remember(slot, name, nullptr);
    // The tables shared with a run stay as they are while it runs.
    if (variable != nullptr) slot.shared = const_cast<CJasValue*>(&variable->Value());
    return slot.shared;
  }

  // Whether a value holds a Pointer, in itself or among its members or elements: a built-in given one
  // may change what the reading sees.
  static bool HoldsPointer(const CJasValue& value) {
    switch (value.GetType()) {
      case kJasPointer:
        return true;
      case kJasContainer:
        if (const JasVarMap* map = value.GetContainerMap()) {
          for (const auto& [name, variable] : *map)
            if (HoldsPointer(variable.Value())) return true;
        }
        return false;
      case kJasVector:
        if (const JasValueVector* elements = value.GetVectorElements()) {
          for (const CJasValue& element : *elements)
            if (HoldsPointer(element)) return true;
        }
        return false;
      default:
        return false;
    }
  }

  static constexpr std::uint32_t kMaxMisses = 8;

  // A call record of a compiled item has no arguments between items: the call's own step empties it.
  void EmptyCalls(const CJasItemPlan& plan) {
    for (std::size_t c = 0; c < plan.calls; ++c) calls_[c].args.clear();
  }

  // Makes the value of a compiled item's value step in `value`.
  [[gnu::always_inline]] void Make(const CJasPlanStep& step, CJasValue& value, CJasValue* const* registers) {
    const bool fromCall = step.source >= CJasPlanStep::kNumberResult;
    const CJasValue* from = step.source >= CJasPlanStep::kNumberOf && !fromCall ? registers[step.base] : nullptr;
    const CJasValue& result = fromCall ? calls_[step.call].result : value;
    switch (step.source) {
      case CJasPlanStep::kNumber: value.SetNumber(step.number); break;
      case CJasPlanStep::kText: value.SetString(replay_->texts[step.text]); break;
      case CJasPlanStep::kNumberOf: value.SetNumber(from->GetNumber()); break;
      case CJasPlanStep::kStringOf: value.SetString(from->GetString()); break;
      case CJasPlanStep::kContainerOf: value.SetContainer(*from->GetContainerMap()); break;
      case CJasPlanStep::kVectorOf: value.SetVector(*from->GetVectorElements()); break;
      case CJasPlanStep::kFunctionOf: value.SetFunction(*from->GetFunctionRecord()); break;
      case CJasPlanStep::kPointerCopy: value.SetOwnedCopy(*from); break;
      case CJasPlanStep::kAddress: value.SetPointer(registers[step.base]); break;
      case CJasPlanStep::kNumberResult: value.SetNumber(result.GetNumber()); break;
      case CJasPlanStep::kStringResult: value.SetString(result.GetString()); break;
      case CJasPlanStep::kContainerResult: value.SetOwnedCopy(result); break;
      case CJasPlanStep::kFunctionResult: {
        const CJasFunction* record = result.GetFunctionRecord();
        value.SetFunction(record != nullptr ? *record : CJasFunction());
        break;
      }
    }
  }


  // Runs a compiled item. Each lookup must give the answer it gave when the item was compiled; then the
  // item reads exactly as it did, so its calls, declarations and assignments are made, and its work
  // charged, without reading it. At the first different answer the item is read from its start, taking
  // over the results of the calls made so far (which were given no Pointer, so they changed nothing the
  // reading sees; a call given one is made only as the item's last step). A declaration made so far is
  // taken back first, as the reading makes it again.
  int Execute(const CJasItemPlan& plan, const Scope& environment) {
    if (exhausted_ || plan.misses >= kMaxMisses || !Fits(plan.spent, plan.read, plan.peak)) return Item(environment, environment);
    ++counts_.items;
    if (registers_.size() < plan.registers) registers_.resize(plan.registers);
    if (values_.size() < plan.values) values_.resize(plan.values);
    if (calls_.size() < plan.calls) calls_.resize(plan.calls);
    ffLog_.clear();
    ffNext_ = 0;
    declared_.clear();
    std::size_t copies = 0;
    // The variable the item declared, where its name is in the text and the built-ins called by then: its
    // declaring step finds it here while no built-in has run since (a map node stays where it is).
    CJasValue* defined = nullptr;
    std::uint32_t definedPos = 0;
    std::uint64_t definedBuiltins = 0;
    const CJasPlanStep* steps = replay_->steps.data() + plan.firstStep;
    const std::size_t count = plan.stepCount;
    CJasValue** registers = registers_.data();
    CJasValue* values = values_.data();
    const auto Name = [&](const CJasPlanStep& step) {
      return std::string_view(reinterpret_cast<const char*>(s_) + step.namePos, step.nameLength);
    };
    for (std::size_t i = 0; i < count; ++i) {
      const CJasPlanStep& step = steps[i];
      switch (step.op) {
        case CJasPlanStep::kFind: {
          CJasValue* value = step.type == CJasPlanStep::kCallOnly ? FindToCall(Name(step), step.hash)
                                                                  : FindRoot(RootSlot(step.hash), Name(step), step.hash);
          if (Answer(value) != step.answer) goto miss;
          registers[step.reg] = value;
          break;
        }
        case CJasPlanStep::kHolds:
          if ((HoldsRoot(Name(step), step.hash) ? 1u : 0u) != step.answer) goto miss;
          break;
        case CJasPlanStep::kDeref: {
          const CJasValue* holder = registers[step.base];
          CJasValue* target = holder != nullptr ? holder->GetPointerTarget() : nullptr;
          if (Answer(target) != step.answer) goto miss;
          registers[step.reg] = target;
          break;
        }
        case CJasPlanStep::kCall:
          calls_[step.call].args.clear();
          calls_[step.call].result.Clear();
          break;
        case CJasPlanStep::kInvoke: {
          const CJasValue* function = registers[step.base];
          const CJasFunction* record = function != nullptr ? function->GetFunctionRecord() : nullptr;
          const bool runs = record != nullptr && record->flag == 1 && record->handler != nullptr;
          if ((runs ? 1u : 0u) != step.answer) goto miss;
          CJasCall& call = calls_[step.call];
          call.result.Clear();
          if (!runs) {
            call.args.clear();
            break;
          }
          // A built-in given a Pointer may change anything the reading sees: only the item's last step
          // makes such a call; elsewhere the reading makes it.
          if (i + 1 < count && step.type != CJasPlanStep::kNoPointers) {
            for (const CJasValue& argument : call.args)
              if (HoldsPointer(argument)) goto miss;
          }
          const CJasFunction copy = *record;
          copy.Invoke(&call);
          call.args.clear();
          ffLog_.push_back(MadeCall{copy.handler, &call.result});
          Changed();
          break;
        }
        case CJasPlanStep::kResultIs: {
          const CJasValue& result = calls_[step.call].result;
          const bool is = step.type == kJasFunction ? result.GetFunctionRecord() != nullptr : result.GetType() == step.type;
          if ((is ? 1u : 0u) != step.answer) goto miss;
          break;
        }
        case CJasPlanStep::kValue:
          Make(step, values[step.value], registers);
          break;
        case CJasPlanStep::kValueSpent:
        case CJasPlanStep::kArgumentValue: {
          CJasValue& value = step.op == CJasPlanStep::kValueSpent ? values[step.value] : calls_[step.reg].args.emplace_back();
          Make(step, value, registers);
          const std::size_t weight = step.type != 0 ? step.type - 1 : JasValueWeight(value);
          if (!Fits(plan.spent + copies + weight, plan.read, plan.peak)) goto miss;
          copies += weight;
          break;
        }
        case CJasPlanStep::kSpend: {
          const std::size_t weight = JasValueWeight(values[step.value]);
          if (!Fits(plan.spent + copies + weight, plan.read, plan.peak)) goto miss;
          copies += weight;
          break;
        }
        case CJasPlanStep::kArgument:
          calls_[step.call].args.push_back(std::move(values[step.value]));
          break;
        case CJasPlanStep::kDefine: {
          if (step.type == CJasPlanStep::kFreeName) {
            if (shared_ != nullptr && shared_->Find(Name(step)) != nullptr) goto miss;
            std::string name(Name(step));
            const auto [at, inserted] = root_->try_emplace(name, name);
            if (!inserted) goto miss;
            defined = &at->second.Value();
            Inserted(step.hash);
          } else {
            const std::size_t before = root_->size();
            defined = &JasDefineVariable(*root_, std::string(Name(step))).Value();
            if (root_->size() != before) Inserted(step.hash);
          }
          definedPos = step.namePos;
          definedBuiltins = g_jasBuiltinCalls;
          // The item's later lookups of the name find it without searching the map.
          Remember(RootSlot(step.hash), Name(step), defined);
          declared_.push_back(i);
          Changed();
          break;
        }
        case CJasPlanStep::kDeclare: {
          CJasValue* target = defined;
          // A built-in run since may have reached the environment: the variable is taken as the name's
          // slot knows it while that stays true (see StillNamed), else found again by name.
          if (target == nullptr || definedPos != step.namePos || definedBuiltins != g_jasBuiltinCalls) {
            RootName& slot = RootSlot(step.hash);
            if (slot.shared == nullptr && slot.value != nullptr && Fresh(slot, Name(step), step.hash)) {
              target = slot.value;
            } else {
              auto it = root_->find(Name(step));
              if (it == root_->end()) goto miss;
              target = &it->second.Value();
            }
          }
          target->SetOwnedCopy(values[step.value]);
          Changed();
          break;
        }
        case CJasPlanStep::kAssign:
          registers[step.base]->Assign(values[step.value]);
          Changed();
          break;
      }
    }
    spent_ += plan.spent + copies;
    read_ += plan.read;
    pos_ = plan.end;
    if (depth_ + plan.peak > peak_) peak_ = depth_ + plan.peak;
    ffLog_.clear();
    if (plan.dangling) EmptyCalls(plan);
    return 1;
  miss:
    ++plan.misses;
    ++counts_.readAgain;
    EmptyCalls(plan);
    for (auto it = declared_.rbegin(); it != declared_.rend(); ++it) {
      auto found = root_->find(Name(steps[*it]));
      if (found != root_->end()) {
        root_->erase(found);
        Erased();
      }
    }
    Changed();
    const int result = Item(environment, environment);
    ffLog_.clear();
    ffNext_ = 0;
    return result;
  }

  // ---- taking over recorded attempts ----

  // Checks the attempt's lookups against the variables as they are now; when every answer is the same,
  // charges its work, moves to where it ended and gives back what it located or read.
  bool TakeOver(const CJasAttemptRecord& attempt, const Scope* scope, const Out& out, int& result) {
    if (!Fits(attempt.spent, attempt.read, attempt.peak)) return false;
    if (attempt.conditionCount == 0 && attempt.value != CJasAttemptRecord::kNumberOfLocated && attempt.located < 0) {
      Apply(attempt, out, nullptr);
      result = attempt.result;
      return true;
    }
    return TakeOverChecked(attempt, scope, out, result);
  }

  void Apply(const CJasAttemptRecord& attempt, const Out& out, CJasValue* const* values) {
    spent_ += attempt.spent;
    read_ += attempt.read;
    pos_ = attempt.end;
    if (depth_ + attempt.peak > peak_) peak_ = depth_ + attempt.peak;
    if (attempt.result != 1) return;
    if (out.located != nullptr && attempt.located >= 0) {
      out.located->value = values[attempt.located];
      out.located->tag = kTagNone;
    }
    double number = attempt.number;
    if (attempt.value == CJasAttemptRecord::kNumberOfLocated) number = values[attempt.located]->GetNumber();
    if (out.number != nullptr) *out.number = number;
    if (out.value != nullptr) {
      if (attempt.value == CJasAttemptRecord::kText)
        out.value->SetString(replay_->texts[attempt.text]);
      else
        out.value->SetNumber(number);
    }
  }

  [[gnu::noinline]] bool TakeOverChecked(const CJasAttemptRecord& attempt, const Scope* scope, const Out& out, int& result) {
    // Attempts next to each other often rest on the same lookups (a record keeps one list for them):
    // nothing has changed since they were checked, so their answers stand.
    CJasValue** values = checked_;
    if (checkedEpoch_ == epoch_ && checkedFirst_ == attempt.firstCondition && checkedScope_ == scope &&
        (scope == nullptr || (checkedContainer_ == scope->container.value && checkedRoot_ == scope->root))) {
      Apply(attempt, out, values);
      result = attempt.result;
      return true;
    }
    checkedEpoch_ = 0;
    const CJasCondition* conditions = replay_->conditions.data() + attempt.firstCondition;
    for (std::size_t c = 0; c < attempt.conditionCount; ++c) {
      const CJasCondition& condition = conditions[c];
      JasVarMap* map = nullptr;
      bool root = false;
      CJasValue* base = nullptr;
      if (condition.base == CJasCondition::kScope) {
        if (scope == nullptr) return false;
        map = scope->Map();
        root = scope->root != nullptr;
        base = scope->container.value;
      } else if (condition.base == CJasCondition::kRoot) {
        map = root_;
        root = true;
      } else {
        base = values[condition.base];
        map = base != nullptr ? base->GetContainerMap() : nullptr;
      }
      CJasValue* value = nullptr;
      std::uint32_t answer = 0;
      switch (condition.op) {
        case CJasCondition::kLookup: {
          const std::string_view name(reinterpret_cast<const char*>(s_) + condition.namePos, condition.nameLength);
          if (map == root_ && map != nullptr)
            value = FindRecordName(condition.nameId, name);
          else
            value = map != nullptr ? FindInMap(map, root, name) : nullptr;
          answer = Answer(value);
          break;
        }
        case CJasCondition::kHolds:
          answer = Holds(map, root, std::string_view(reinterpret_cast<const char*>(s_) + condition.namePos, condition.nameLength)) ? 1 : 0;
          break;
        case CJasCondition::kScopeMap:
          answer = map != nullptr ? 1 : 0;
          break;
        case CJasCondition::kDeref:
          value = base != nullptr ? base->GetPointerTarget() : nullptr;
          answer = Answer(value);
          break;
        case CJasCondition::kIndex: {
          JasValueVector* elements = base != nullptr ? base->GetVectorElements() : nullptr;
          if (elements != nullptr && condition.index >= 0 && static_cast<std::uint64_t>(condition.index) < elements->size())
            value = &(*elements)[static_cast<std::size_t>(condition.index)];
          answer = Answer(value);
          break;
        }
        case CJasCondition::kInvoke: {
          const CJasFunction* record = base != nullptr ? base->GetFunctionRecord() : nullptr;
          answer = record != nullptr && record->flag == 1 && record->handler != nullptr ? 1 : 0;
          break;
        }
      }
      if (answer != condition.answer) return false;
      values[c] = value;
    }
    checkedEpoch_ = epoch_;
    checkedFirst_ = attempt.firstCondition;
    checkedScope_ = scope;
    checkedContainer_ = scope != nullptr ? scope->container.value : nullptr;
    checkedRoot_ = scope != nullptr ? scope->root : nullptr;
    Apply(attempt, out, values);
    result = attempt.result;
    return true;
  }

  // ---- recording ----

  // One lookup made while the text is recorded: what it asked, of what, and what it got. Its number is
  // the tag of the value it located.
  struct Query {
    CJasCondition::Op op;
    std::int32_t base;
    std::uint32_t namePos;
    std::uint32_t nameLength;
    std::int64_t index;
    std::uint32_t answer;
  };

  std::int32_t Log(CJasCondition::Op op, std::int32_t base, std::uint32_t namePos, std::uint32_t nameLength, std::int64_t index,
                   std::uint32_t answer) {
    if (trace_.active && !trace_.broken) TraceQuery(op, base, namePos, nameLength, answer);
    queries_.push_back(Query{op, base, namePos, nameLength, index, answer});
    return static_cast<std::int32_t>(queries_.size() - 1);
  }

  // What the open attempts depend on is more than the record can say: none of them is recorded.
  void Poison() {
    for (Frame& frame : frames_) frame.poisoned = true;
  }

  struct Frame {
    bool poisoned;
  };

  // How the last operand read while recording got its value, when the record can make it again.
  struct Origin {
    CJasAttemptRecord::Value kind = CJasAttemptRecord::kNoValue;
    double number = 0;
    std::int32_t tag = kTagNone;
    std::string text;
  };

  template <class F>
  int Recorded(Site site, std::uint32_t param, const Scope* scope, Keep keep, const Out& out, F&& elements) {
    const std::uint64_t key = Key(site, param);
    const std::size_t spent = spent_, read = read_, queries = queries_.size();
    const std::size_t attempts = record_->attempts.size(), conditions = record_->conditions.size();
    const std::uint64_t epoch = epoch_;
    const int outerPeak = peak_;
    peak_ = depth_;
    frames_.push_back(Frame{false});
    origin_ = {};
    const int result = Plain(elements);
    const bool poisoned = frames_.back().poisoned;
    frames_.pop_back();
    const bool kept = result == 1 ? keep != kKeepFailures : keep != kKeepNumber;
    if (kept && !poisoned && epoch_ == epoch && !exhausted_ && spent_ - spent <= 0xffffffffu && read_ - read <= 0xffffffffu &&
        peak_ - depth_ <= 0xffff) {
      // Recorded as one attempt: what was recorded inside it is covered by it.
      std::vector<CJasCondition> made;
      std::int32_t locatedCondition = -1;
      const std::int32_t scopeTag = scope != nullptr ? scope->Tag() : kTagNone;
      // What the caller takes must be something the record can give back.
      const bool made1 = result == 1;
      std::int32_t locatedTag = kTagNone;
      bool givable = true;
      if (made1 && keep == kKeepLocated) locatedTag = out.located->tag;
      if (made1 && keep == kKeepValue) {
        givable = origin_.kind != CJasAttemptRecord::kNoValue &&
                  (origin_.kind != CJasAttemptRecord::kText || out.value != nullptr);
        if (origin_.kind == CJasAttemptRecord::kNumberOfLocated) locatedTag = origin_.tag;
      }
      if (givable && Conditions(queries, scopeTag, locatedTag, made, locatedCondition) &&
          (locatedTag == kTagNone || locatedCondition >= 0)) {
        record_->attempts.resize(attempts);
        record_->conditions.resize(conditions);
        CJasAttemptRecord attempt;
        attempt.key = key;
        attempt.end = static_cast<std::uint32_t>(pos_);
        attempt.spent = static_cast<std::uint32_t>(spent_ - spent);
        attempt.read = static_cast<std::uint32_t>(read_ - read);
        attempt.peak = static_cast<std::uint16_t>(peak_ - depth_);
        attempt.result = static_cast<std::int8_t>(result);
        attempt.located = static_cast<std::int8_t>(locatedCondition);
        if (made1 && keep == kKeepNumber) attempt.number = *out.number;
        if (made1 && keep == kKeepValue) {
          attempt.value = origin_.kind;
          attempt.number = origin_.number;
          if (origin_.kind == CJasAttemptRecord::kText) {
            attempt.text = static_cast<std::uint32_t>(record_->texts.size());
            record_->texts.push_back(origin_.text);
          }
        }
        attempt.conditionCount = static_cast<std::uint16_t>(made.size());
        attempt.firstCondition = SharedList(made);
        record_->attempts.push_back(attempt);
      }
    }
    peak_ = std::max(peak_, outerPeak);
    return result;
  }

  // Where the record keeps the list: the last list added, when it is the same one, else a new one.
  std::uint32_t SharedList(const std::vector<CJasCondition>& made) {
    std::vector<CJasCondition>& all = record_->conditions;
    if (!made.empty() && lastList_ + made.size() == all.size()) {
      bool same = true;
      for (std::size_t c = 0; c < made.size() && same; ++c) {
        const CJasCondition& a = made[c];
        const CJasCondition& b = all[lastList_ + c];
        same = a.op == b.op && a.base == b.base && a.namePos == b.namePos && a.nameLength == b.nameLength &&
               a.nameId == b.nameId && a.index == b.index && a.answer == b.answer;
      }
      if (same) return static_cast<std::uint32_t>(lastList_);
    }
    lastList_ = all.size();
    all.insert(all.end(), made.begin(), made.end());
    return static_cast<std::uint32_t>(lastList_);
  }

  // The lookups made since `first`, each once, with their bases as the attempt sees them: its own map,
  // the environment's variables, or an earlier one of these. False when one rests on something else.
  bool Conditions(std::size_t first, std::int32_t scopeTag, std::int32_t locatedTag, std::vector<CJasCondition>& made,
                  std::int32_t& locatedCondition) {
    std::vector<std::int32_t>& index = remap_;
    index.assign(queries_.size() - first, -1);
    for (std::size_t q = first; q < queries_.size(); ++q) {
      const Query& query = queries_[q];
      CJasCondition condition;
      condition.op = query.op;
      if (query.base == scopeTag && scopeTag != kTagNone) {
        condition.base = CJasCondition::kScope;
      } else if (query.base == kTagRoot) {
        condition.base = CJasCondition::kRoot;
      } else if (query.base >= static_cast<std::int32_t>(first) && query.base < static_cast<std::int32_t>(q) &&
                 index[query.base - first] >= 0) {
        condition.base = index[query.base - first];
      } else {
        return false;
      }
      condition.namePos = query.namePos;
      condition.nameLength = query.nameLength;
      if (query.op == CJasCondition::kLookup || query.op == CJasCondition::kHolds) {
        const std::string_view text(reinterpret_cast<const char*>(s_) + query.namePos, query.nameLength);
        condition.nameId = nameIds_.try_emplace(text, static_cast<std::uint32_t>(nameIds_.size())).first->second;
        record_->names = static_cast<std::uint32_t>(nameIds_.size());
      }
      condition.index = query.index;
      condition.answer = query.answer;
      const std::string_view name(reinterpret_cast<const char*>(s_) + query.namePos, query.nameLength);
      std::int32_t same = -1;
      for (std::size_t c = 0; c < made.size(); ++c) {
        const CJasCondition& other = made[c];
        if (other.op == condition.op && other.base == condition.base && other.index == condition.index &&
            std::string_view(reinterpret_cast<const char*>(s_) + other.namePos, other.nameLength) == name) {
          same = static_cast<std::int32_t>(c);
          break;
        }
      }
      if (same >= 0) {
        if (made[same].answer != condition.answer) return false;
      } else {
        if (made.size() >= kMaxConditions) return false;
        same = static_cast<std::int32_t>(made.size());
        made.push_back(condition);
      }
      index[q - first] = same;
    }
    if (locatedTag >= static_cast<std::int32_t>(first) && locatedTag < static_cast<std::int32_t>(queries_.size()))
      locatedCondition = index[locatedTag - first];
    return true;
  }

  CJasInput& in_;
  const unsigned char* s_;
  std::size_t n_;
  std::size_t pos_;
  std::size_t read_;
  std::size_t spent_;
  std::size_t limit_;
  int depth_;
  int peak_;
  bool exhausted_;
  JasVarMap* root_;
  const CJasSharedLayers* shared_;
  std::uint64_t epoch_;
  PathMemo* memo_;
  NameMemo* names_;
  RootName* rootNames_;
  std::uint64_t run_;
  const CJasTextRecord* replay_;
  CJasTextRecord* record_;
  std::vector<Query> queries_;
  std::vector<Frame> frames_;
  Origin origin_;
  std::vector<std::int32_t> remap_;
  std::unordered_map<std::string_view, std::uint32_t> nameIds_;
  // The condition list checked last: when, for which attempt scope, and the values its lookups gave.
  static constexpr std::size_t kMaxConditions = 64;
  std::uint64_t checkedEpoch_ = 0;
  std::uint32_t checkedFirst_ = 0;
  const Scope* checkedScope_ = nullptr;
  const CJasValue* checkedContainer_ = nullptr;
  const JasVarMap* checkedRoot_ = nullptr;
  CJasValue* checked_[kMaxConditions];
  std::size_t lastList_ = 0;  // where the last condition list added to the record begins

  // Compiling an item: its steps so far, its call records by address, its texts, its values and the
  // units its copies charged (which a compiled run charges as it makes them).
  static constexpr std::size_t kMaxSteps = 4096;
  struct ItemTrace {
    bool active = false;
    bool broken = false;
    std::size_t firstQuery = 0;
    std::vector<CJasPlanStep> steps;
    std::vector<std::pair<const CJasCall*, std::uint16_t>> calls;
    std::vector<std::string> texts;
    std::uint16_t values = 0;
    std::uint16_t lastValue = 0;
    std::size_t copies = 0;
  } trace_;
  // Where the operand made last took its value from, while an item is compiled.
  struct OperandSource {
    CJasPlanStep::Source kind = CJasPlanStep::kNumber;
    std::int32_t tag = kTagNone;
    const CJasCall* call = nullptr;
    double number = 0;
    std::string text;
  } source_;
  std::vector<std::uint16_t> alias_;
  struct MadeCall {
    JasBuiltin handler;
    const CJasValue* result;
  };
  // The held values, and running a compiled item: its registers, values and call records, the results of
  // the calls it made (which a reading after a different answer takes over, from ffNext_ on) and its
  // declarations. Their storage stays on the thread from one run to the next (a run that a built-in
  // starts in the middle of another takes storage of its own); what they hold ends with the run.
  struct Scratch {
    std::vector<Held> held;
    std::vector<CJasValue*> registers;
    std::vector<CJasValue> values;
    std::vector<CJasCall> calls;
    std::vector<MadeCall> ffLog;
    std::vector<std::size_t> declared;
    std::vector<std::uint64_t> rootLog;
  };
  struct ScratchPool {
    std::vector<std::unique_ptr<Scratch>> free;
    std::unique_ptr<Scratch> Take() {
      if (free.empty()) return std::make_unique<Scratch>();
      std::unique_ptr<Scratch> scratch = std::move(free.back());
      free.pop_back();
      return scratch;
    }
  };
  static ScratchPool& Pool() {
    thread_local ScratchPool pool;
    return pool;
  }
  // Ends what the run's scratch holds as the end of a run's own records would, then keeps its storage.
  struct ScratchReturn {
    void operator()(Scratch* scratch) const {
      scratch->values.clear();
      for (CJasCall& call : scratch->calls) {
        call.args.clear();
        std::destroy_at(&call.result);
        std::construct_at(&call.result);
      }
      scratch->held.clear();
      scratch->registers.clear();
      scratch->ffLog.clear();
      scratch->declared.clear();
      scratch->rootLog.clear();
      ScratchPool& pool = Pool();
      if (pool.free.size() < 16 && scratch->calls.size() <= 256 && scratch->values.capacity() <= 4096)
        pool.free.emplace_back(scratch);
      else
        delete scratch;
    }
  };
  std::unique_ptr<Scratch, ScratchReturn> scratch_{Pool().Take().release()};
  std::vector<Held>& held_ = scratch_->held;
  std::vector<CJasValue*>& registers_ = scratch_->registers;
  std::vector<CJasValue>& values_ = scratch_->values;
  std::vector<CJasCall>& calls_ = scratch_->calls;
  std::vector<MadeCall>& ffLog_ = scratch_->ffLog;
  std::size_t ffNext_ = 0;
  std::vector<std::size_t>& declared_ = scratch_->declared;
  CJasCompiledCounts counts_;
  // The hashes of the names the environment's own variables gained during the run, and how many they
  // lost. Only the reading declares them: a built-in reaches the environment through Pointers to its
  // values, never its map, so a name found missing stays missing until a name of its hash is gained.
  std::vector<std::uint64_t>& rootLog_ = scratch_->rootLog;
  std::uint64_t rootErased_ = 0;
  const std::uint64_t builtinsAtStart_ = g_jasBuiltinCalls;
};

void JasRunCompiledItems(bool on) { t_runCompiled = on; }

int JasInterpretProgram(CJasInput& in, JasVarMap* variables, const CJasSharedLayers* shared, const CJasTextRecord* replay,
                        CJasTextRecord* record, CJasCompiledCounts* compiled) {
  CJasInterpreter interpreter(in, variables, shared, replay, record);
  const int result = interpreter.Program();
  if (compiled != nullptr) *compiled = interpreter.Counts();
  return result;
}
