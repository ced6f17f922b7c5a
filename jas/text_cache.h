#pragma once
// The per-text cache of the script reader. Sequence operations, timers and definition scripts run the
// same few texts again and again; for each such text the cache keeps what reading it taught: for every
// attempt that ran nothing, declared nothing and assigned nothing, where it ended, what it charged, what
// it located, and the lookups its outcome depended on, with their answers. A later run of the same text
// that reaches the same attempt at the same place checks those lookups against the variables as they
// are now; when every answer is the same, the attempt would read exactly as before, so its outcome and
// its charges are taken over instead of reading it again. Built-ins, declarations and assignments are
// never taken over: they run every time, in the same order and number as a plain reading gives them.
//
// A text is remembered from its second run on (texts built at run time and used once never take
// room), and the cache holds a bounded number of texts and bytes: beyond the bound the least recently
// used are dropped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One lookup an attempt depended on, with the answer it got. Its base is the map the attempt read in
// (kJasCondScope), the environment's own variables (kJasCondRoot) or the value an earlier condition of
// the same attempt located.
struct CJasCondition {
  enum Op : std::uint8_t {
    kLookup,     // the name in the base map: absent, or the type it has
    kHolds,      // whether the base map (or a table shared with the environment) holds the name
    kDeref,      // what the base Pointer points to: nothing, or the type it has
    kIndex,      // element `index` of the base Vector: beyond its end, or the type it has
    kScopeMap,   // whether the base map exists (its Container still exists and is one)
    kInvoke,     // whether the base Function would run a handler (answer 0: it would not)
  };
  static constexpr std::int32_t kScope = -1;
  static constexpr std::int32_t kRoot = -2;

  Op op = kLookup;
  std::int32_t base = kScope;
  std::uint32_t namePos = 0;  // the name, as a place in the text
  std::uint32_t nameLength = 0;
  std::uint32_t nameId = 0;   // the same for every condition on the same name in this text
  std::int64_t index = 0;
  std::uint32_t answer = 0;
};

// What one attempt did, at one place of the text, from one call site with one set of parameters.
struct CJasAttemptRecord {
  std::uint64_t key = 0;  // place, call site and parameters
  std::uint32_t end = 0;  // where the attempt left the reading
  std::uint32_t spent = 0;
  std::uint32_t read = 0;
  std::uint32_t firstCondition = 0;
  std::uint16_t conditionCount = 0;
  std::uint16_t peak = 0;  // nesting levels it entered, at most
  std::int8_t result = -1;
  std::int8_t located = -1;  // the condition whose value the attempt located, or -1
  // The operand value the attempt made, for attempts whose caller takes one.
  enum Value : std::uint8_t { kNoValue, kNumber, kNumberOfLocated, kText };
  Value value = kNoValue;
  std::uint32_t text = 0;  // kText: index into the record's texts
  double number = 0;       // kNumber: the number; also the number a number literal read
};

// One step of a compiled item (see CJasItemPlan): a lookup, a built-in call or a value, in the order in
// which reading the item made it.
struct CJasPlanStep {
  enum Op : std::uint8_t {
    kFind,        // reg = the name in the environment's variables; its answer must be `answer` (`type`
                  // kCallOnly: the item only calls or copies the Function found, see below)
    kHolds,       // whether the environment holds the name must be `answer`
    kDeref,       // reg = what the Pointer in register `base` points to; answer as for kFind
    kCall,        // call record `call` begins, empty (compiling keeps it only where the record holds
                  // arguments that the item's steps do not end with the call)
    kInvoke,      // the Function in register `base` runs with call record `call`; answer: whether it runs
                  // (the record's result is emptied before, its arguments after); `namePos`: where the
                  // call starts in the text
    kResultIs,    // whether call `call`'s result has the type `type` must be `answer`
    kValue,       // value `value` is made from `source`
    kSpend,       // value `value`'s copy is charged
    kArgument,    // value `value` joins call `call`'s arguments
    kDefine,      // the name is declared in the environment's variables, none (`type` kFreeName: the
                  // name must be free, held by neither the environment nor a shared table)
    kDeclare,     // the declared name, found again, takes an owned copy of value `value`
    kAssign,      // register `base` takes value `value`
    // Two or three of the steps above as one, as compiling folds them: value `value` is made and its
    // copy charged (`type`, when not 0, is its weight plus one, the same every time)...
    kValueSpent,
    // ... and it joins call `reg`'s arguments, made there (the value's number is not used again).
    kArgumentValue,
    // A kValueSpent whose value register `reg` then takes (kAssign), or the declared name of `slot`
    // (kDeclare).
    kAssignValue,
    kDeclareValue,
  };
  // On a value step made from a call's result (`answer` 1): the result must have the type the source
  // takes, as the reading asked before it took it.
  enum Source : std::uint8_t {
    kNumber,           // `number`
    kText,             // the record's texts[`text`]
    kNumberOf,         // the Number in register `base`
    kStringOf,         // the String in register `base`
    kContainerOf,      // a copy of the Container in register `base`
    kVectorOf,         // a copy of the Vector in register `base`
    kFunctionOf,       // the Function in register `base`
    kPointerCopy,      // a copy of the Pointer in register `base`
    kAddress,          // a Pointer to the value in register `base`
    kNumberResult,     // the Number call `call` gave
    kStringResult,     // the String call `call` gave
    kContainerResult,  // a copy of the Container call `call` gave
    kFunctionResult,   // the Function call `call` gave, or one that never runs
  };
  // On a kFind step: a shared table's entry serves as it is, without a copy in the environment's own
  // variables (a later lookup of the name copies it as the reading would, the same value then).
  static constexpr std::uint32_t kCallOnly = 1;
  // On a kFind or kDeref step: a later step uses what it located after a call made in between.
  static constexpr std::uint32_t kHeld = 2;
  // On a kDefine step: the declaring step checks that the name is free still, with the one lookup that
  // declares it.
  static constexpr std::uint32_t kFreeName = 1;
  // On a kInvoke step: every argument of the call is made from a number, a text, a Function or a call's
  // Number or String result, so none can hold a Pointer.
  static constexpr std::uint32_t kNoPointers = 1;
  // Also on a kInvoke step: a later step uses a value located before the call; it is located again
  // after the call and must be the same.
  static constexpr std::uint32_t kHoldsAcross = 2;
  // Also on a kInvoke step: the call has no argument steps (its record may keep an earlier call's
  // arguments, which it lets go first).
  static constexpr std::uint32_t kNoArguments = 4;

  // How a compiled run carries the step out: its op, or one of the forms of the commonest value steps
  // that does only what their source and a fixed weight need.
  enum Code : std::uint8_t {
    kArgumentNumber = kDeclareValue + 1,  // kArgumentValue of kNumber
    kArgumentNumberOf,                    // ... of kNumberOf
    kArgumentText,                        // ... of kText
    kArgumentNumberResult,                // ... of kNumberResult
    kAssignNumberResult,                  // kAssignValue of kNumberResult
    kDeclareNumberResult,                 // kDeclareValue of kNumberResult
    kCodes
  };

  Op op = kFind;
  Source source = kNumber;
  std::uint8_t code = 0;
  // On the argument steps (kArgument, kArgumentValue) of a call with at most 255 arguments: how many
  // it has; the call's record is made that long at its first argument, and `slot` is where each goes.
  // A call with more has 0 here, and `slot` 1 on its first argument step, which empties the record.
  std::uint8_t arguments = 0;
  std::uint16_t reg = 0;
  std::uint16_t base = 0;
  std::uint16_t call = 0;
  std::uint16_t value = 0;
  std::uint32_t type = 0;
  std::uint32_t answer = 0;
  std::uint32_t namePos = 0;
  std::uint32_t nameLength = 0;
  std::uint32_t text = 0;
  // On the steps on a name of the environment's own variables (kFind, kHolds, kDefine, kDeclare): the
  // name's slot, one for every distinct name of the text (see CJasSlotName).
  std::uint32_t slot = 0;
  double number = 0;
};

// A name of the environment's own variables that compiled items use. A run of compiled items keeps
// where each such name's variable is in a slot, found once and kept while nothing but the items
// themselves changes the variables; a variable an item declares lives in the run's own storage until
// a reading takes over or the run ends, and only then joins the environment's map.
struct CJasSlotName {
  std::uint32_t namePos = 0;  // the name, as a place in the text
  std::uint32_t nameLength = 0;
  // Some item takes the variable's address: a Pointer to it must stay good after the run, so it is
  // declared in the map at once.
  bool addressed = false;
};

// An item of the text (a statement with its prefix) compiled from a reading of it that matched: the
// lookups, calls and values that reading made, in order, and the work it charged besides the copies of
// values. A later run whose lookups give the same answers makes the same calls with the same arguments,
// so it runs the steps instead of reading, and charges the same work. Where an answer differs, the item
// is read as usual: the calls already made are not made again, the reading takes their results over
// (none of them could change what the reading sees: they were given no Pointer).
struct CJasItemPlan {
  std::uint32_t pos = 0;  // where the item begins
  std::uint32_t end = 0;  // where it ends
  std::uint32_t spent = 0;
  std::uint32_t read = 0;
  std::uint16_t peak = 0;
  std::uint16_t calls = 0;
  std::uint32_t firstStep = 0;
  std::uint32_t stepCount = 0;
  // The units of the copies whose weight is the same every run, charged with the rest of `spent`.
  std::uint32_t fixedCopies = 0;
  // Runs that met a different answer; past a few the item is read again as usual.
  mutable std::uint32_t misses = 0;
  // A call record of the item gets arguments but is never called: the item empties its records at its end.
  bool dangling = false;
};

struct CJasTextRecord {
  CJasTextRecord();
  // Differs from every other record's on the process's every thread.
  std::uint64_t serial;
  std::string text;
  std::vector<CJasAttemptRecord> attempts;
  std::vector<CJasCondition> conditions;
  std::vector<std::string> texts;
  std::uint32_t names = 0;  // distinct names the conditions ask for
  // The attempts in the order of their keys, and for each place of the text where its attempts begin:
  // attempts[starts[pos]] to attempts[starts[pos + 1]] are those made there.
  std::vector<std::uint32_t> starts;
  // The items compiled from the recorded reading, in the order of the text, and their steps.
  std::vector<CJasItemPlan> plans;
  std::vector<CJasPlanStep> steps;
  // The names of the environment's own variables the steps use, by slot.
  std::vector<CJasSlotName> slots;
  // The most registers, values and call records one plan uses.
  struct {
    std::uint16_t registers = 0, values = 0, calls = 0;
  } most;

  // The attempt recorded under key, or null.
  const CJasAttemptRecord* Find(std::uint64_t key) const {
    const std::size_t pos = static_cast<std::size_t>(key >> 32);
    if (pos + 1 >= starts.size()) return nullptr;
    for (std::uint32_t i = starts[pos], end = starts[pos + 1]; i < end; ++i) {
      if (attempts[i].key == key) return &attempts[i];
    }
    return nullptr;
  }
  // Puts the attempts in key order and makes the index of places.
  void BuildIndex();
  std::size_t Bytes() const;
};

// How a run should use the cache for its text: take over what a record holds, record the text (its
// second run), or neither.
struct CJasTextUse {
  std::shared_ptr<const CJasTextRecord> replay;
  bool record = false;
};

CJasTextUse JasTextCacheLookup(std::string_view text);
// Keeps the record of a text that was recorded, within the cache's bounds.
void JasTextCacheStore(std::shared_ptr<CJasTextRecord> record);

// Forgets every text the cache holds (tests and benchmarks start from an empty cache with it).
void JasClearTextCache();

// How many texts the cache holds and the bytes they take, and its bounds.
struct CJasTextCacheSize {
  std::size_t texts = 0;
  std::size_t bytes = 0;
};
CJasTextCacheSize JasTextCacheSize();
constexpr std::size_t kJasTextCacheMaxTexts = 256;
constexpr std::size_t kJasTextCacheMaxBytes = std::size_t{16} << 20;
