#pragma once
// The recording of a reading, and taking it over again. A text's second run records, for every attempt
// that ran nothing, declared nothing and assigned nothing, where it ended, what it charged, what it
// located and the lookups its outcome depended on, with their answers (see text_cache.h). A later run
// that reaches the same attempt at the same place checks those lookups against the variables as they
// are now; when every answer is the same, the attempt's outcome and charges are taken over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jas/name_memo.h"
#include "jas/read_state.h"
#include "jas/text_cache.h"

namespace jasread {

// The most lookups one recorded attempt may depend on.
constexpr std::size_t kMaxConditions = 64;

// Records the attempts of a reading into a text record.
class Recorder {
 public:
  Recorder(ReadState& state, CJasTextRecord* record) : state_(state), record_(record) {}

  bool Active() const { return record_ != nullptr; }
  CJasTextRecord& Record() { return *record_; }

  // One lookup made while the text is recorded: what it asked, of what, and what it got. Its number
  // (returned) is the tag of the value it located.
  std::int32_t Log(CJasCondition::Op op, std::int32_t base, std::uint32_t namePos, std::uint32_t nameLength, std::int64_t index,
                   std::uint32_t answer) {
    queries_.push_back(Query{op, base, namePos, nameLength, index, answer});
    return static_cast<std::int32_t>(queries_.size() - 1);
  }
  std::size_t Queries() const { return queries_.size(); }

  // What the open attempts depend on is more than the record can say: none of them is recorded.
  void Poison() {
    for (Frame& frame : frames_) frame.poisoned = true;
  }

  // How the last operand read while recording got its value, when the record can make it again.
  struct Origin {
    CJasAttemptRecord::Value kind = CJasAttemptRecord::kNoValue;
    double number = 0;
    std::int32_t tag = kTagNone;
    std::string text;
  };
  Origin origin;

  // An attempt: Begin before its elements are read, End with their outcome; End records it when the
  // record can give back what its caller takes.
  struct Mark {
    std::uint64_t key;
    std::size_t spent, read, queries, attempts, conditions;
    std::uint64_t epoch;
    int outerPeak;
  };
  Mark Begin(std::uint64_t key);
  void End(const Mark& mark, const Scope* scope, Keep keep, const Out& out, int result);

 private:
  struct Query {
    CJasCondition::Op op;
    std::int32_t base;
    std::uint32_t namePos;
    std::uint32_t nameLength;
    std::int64_t index;
    std::uint32_t answer;
  };
  struct Frame {
    bool poisoned;
  };
  std::uint32_t SharedList(const std::vector<CJasCondition>& made);
  bool Conditions(std::size_t first, std::int32_t scopeTag, std::int32_t locatedTag, std::vector<CJasCondition>& made,
                  std::int32_t& locatedCondition);

  ReadState& state_;
  CJasTextRecord* record_;
  std::vector<Query> queries_;
  std::vector<Frame> frames_;
  std::vector<std::int32_t> remap_;
  std::unordered_map<std::string_view, std::uint32_t> nameIds_;
  std::size_t lastList_ = 0;  // where the last condition list added to the record begins
};

// Takes over the attempts a record holds.
class Replayer {
 public:
  Replayer(ReadState& state, CJasRootNames& names, const CJasTextRecord* record)
      : state_(state), names_(names), record_(record) {}

  const CJasTextRecord* Record() const { return record_; }

  // Checks the attempt's lookups against the variables as they are now; when every answer is the same,
  // charges its work, moves to where it ended and gives back what it located or read.
  bool TakeOver(const CJasAttemptRecord& attempt, const Scope* scope, const Out& out, int& result) {
    if (!state_.Fits(attempt.spent, attempt.read, attempt.peak)) return false;
    if (attempt.conditionCount == 0 && attempt.value != CJasAttemptRecord::kNumberOfLocated && attempt.located < 0) {
      Apply(attempt, out, nullptr);
      result = attempt.result;
      return true;
    }
    return TakeOverChecked(attempt, scope, out, result);
  }

 private:
  void Apply(const CJasAttemptRecord& attempt, const Out& out, CJasValue* const* values);
  [[gnu::noinline]] bool TakeOverChecked(const CJasAttemptRecord& attempt, const Scope* scope, const Out& out, int& result);

  ReadState& state_;
  CJasRootNames& names_;
  const CJasTextRecord* record_;
  // The condition list checked last: when, for which attempt scope, and the values its lookups gave.
  std::uint64_t checkedEpoch_ = 0;
  std::uint32_t checkedFirst_ = 0;
  const Scope* checkedScope_ = nullptr;
  const CJasValue* checkedContainer_ = nullptr;
  const JasVarMap* checkedRoot_ = nullptr;
  CJasValue* checked_[kMaxConditions];
};

}  // namespace jasread
