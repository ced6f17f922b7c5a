#pragma once
// The state a run of the reader shares between its stages (the reading, its recording, the compiled
// items and their running): where the reading is in the text, what it has charged, the nesting it
// has entered, the limits, and the reading of characters, which charges exactly as the input does.
// Also the names of the places where the reader tries a sequence, and the located values and scopes
// the stages hand to each other.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jas/framework.h"
#include "jas/grammar.h"
#include "jas/name_memo.h"
#include "jas/profile.h"

namespace jasread {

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

inline std::uint32_t PathParam(std::uint32_t mask, std::uint32_t forms) { return (mask & 0xffff) | ((forms & 0xff) << 16); }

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

// A run's reading: the text, the position, the units spent, the characters read, the nesting, the
// limits and the epoch of what is remembered about paths.
class ReadState {
 public:
  ReadState(std::string_view text, std::size_t pos, std::size_t read, std::size_t spent, std::size_t limit, int depth, int peak,
            bool exhausted)
      : text_(text),
        s_(reinterpret_cast<const unsigned char*>(text.data())),
        n_(text.size()),
        pos_(pos),
        read_(read),
        spent_(spent),
        limit_(limit),
        depth_(depth),
        peak_(peak),
        exhausted_(exhausted),
        epoch_(JasNextEpoch()) {}

  // Something ran, was declared or was assigned: what was remembered about paths no longer holds.
  void Changed() { epoch_ = JasNextEpoch(); }

  // ---- work accounting, exactly as the input charges it ----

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

  // Work read or taken over at once: its units, characters and levels, ending at `end`.
  void Charge(std::size_t spent, std::size_t read, int peak, std::size_t end) {
    spent_ += spent;
    read_ += read;
    pos_ = end;
    if (depth_ + peak > peak_) peak_ = depth_ + peak;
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

  // literal -> the fixed text, character for character.
  int Literal(char c) {
    if (exhausted_ || pos_ >= n_) return -1;
    ++read_;
    return s_[pos_++] == static_cast<unsigned char>(c) ? 1 : -1;
  }
  int Literal(const char* text);

  // identifier -> namestart {namechar}, read in place.
  int Name(std::string_view& name) {
    if (pos_ >= n_) return -1;
    ++read_;
    if (!(kJasNameClasses.bits[s_[pos_]] & 1)) {
      ++pos_;
      return -1;
    }
    const std::size_t begin = pos_++;
    while (pos_ < n_ && (kJasNameClasses.bits[s_[pos_]] & 2)) {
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
    return JasScanNumber(text_, pos_, read_, atEnd, value) ? 1 : -1;
  }
  // string -> '"' {char | '\' char} '"'
  int StringLiteral(std::string& text);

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

  // The text of a name at a place.
  std::string_view TextAt(std::uint32_t pos, std::uint32_t length) const {
    return std::string_view(reinterpret_cast<const char*>(s_) + pos, length);
  }
  std::uint32_t PlaceOf(std::string_view name) const {
    return static_cast<std::uint32_t>(name.data() - reinterpret_cast<const char*>(s_));
  }

 protected:
  [[gnu::noinline]] void SkipBlankRun();
  // comment -> '//' {any} (LF | end) | '/*' {any} '*/', at a '/' already counted once by the blanks;
  // a comment that does not close leaves the '/' unread.
  bool Comment();
  void Exhaust(const std::string& message);
  [[gnu::noinline]] void ExhaustWork();
  [[gnu::noinline]] void ExhaustNesting();

 public:
  std::string_view text_;
  const unsigned char* s_;
  std::size_t n_;
  std::size_t pos_;
  std::size_t read_;
  std::size_t spent_;
  std::size_t limit_;
  int depth_;
  int peak_;
  bool exhausted_;
  std::uint64_t epoch_;
};

// A located value the reader keeps while built-ins run. Before each built-in runs, every held value is
// watched; afterwards a held value whose storage is gone reads as null, so it is never touched again.
struct Held {
  Loc* slot;
  CJasValue* watched;
  CJasValue::CWatch watch;
};

// The results of the calls a compiled item made before it met a different answer: the reading of the
// item takes them over, in order, instead of calling again.
struct MadeCall {
  JasBuiltin handler;
  const CJasValue* result;
};

// Where a run of compiled items has the variable of one of the text's names (see CJasSlotName).
struct SlotEntry {
  enum Kind : std::uint8_t { kMissing, kMap, kShared, kOwn };
  std::uint64_t epoch = 0;  // what it says holds while the run's slot epoch is this
  CJasValue* at = nullptr;
  Kind kind = kMissing;
  // kMap: a watch on the variable, and the watched storage ended on the thread when it was found.
  std::uint64_t lives = 0;
  CJasValue::CWatch watch;
};

// The storage of a run's stages: the held values, the compiled items' registers, values and call
// records, the calls they made and their declarations, and the names the environment gained. It stays
// on the thread from one run to the next (a run that a built-in starts in the middle of another takes
// storage of its own); what it holds ends with the run.
struct Scratch {
  std::vector<Held> held;
  std::vector<CJasValue*> registers;
  std::vector<CJasValue> values;
  std::vector<CJasCall> calls;
  std::vector<MadeCall> made;
  std::vector<std::size_t> declared;
  std::vector<std::uint64_t> gained;
  // The compiled items' slots, the variables they declared that have not joined the map yet (by slot),
  // and those slots in the order declared.
  std::vector<SlotEntry> slots;
  std::vector<CJasValue> own;
  std::vector<std::uint32_t> pending;
};
// Ends what the run's scratch holds as the end of a run's own records would, then keeps its storage.
struct ScratchReturn {
  void operator()(Scratch* scratch) const;
};
using ScratchHandle = std::unique_ptr<Scratch, ScratchReturn>;
ScratchHandle TakeScratch();

}  // namespace jasread
