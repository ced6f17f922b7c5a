/*
 * Records what attempts at reading a piece of script cost, gave and depended on, and takes them
 * over later without reading. Begin and End bracket an attempt; End turns the lookups made in
 * between into conditions and, if the record can give the result back, stores the attempt in place
 * of those inside it. The replayer checks the conditions against the present variables, then
 * charges the same work and hands out the result. A changed epoch keeps End from recording and
 * makes the replayer check again.
 */
#include "jas/reading_record.h"

#include <algorithm>

namespace jasread {

// The peak is lowered to the present depth so that End sees only the levels entered inside the
// attempt; the mark keeps the outer peak for End to restore. Each Begin pushes a frame that its
// End pops, so End must run for a failed attempt too.
Recorder::Mark Recorder::Begin(std::uint64_t key) {
  const Mark mark{key,          state_.spent_,  state_.read_, queries_.size(), record_->attempts.size(), record_->conditions.size(),
                  state_.epoch_, state_.peak_};
  state_.peak_ = state_.depth_;
  frames_.push_back(Frame{false});
  origin = {};
  return mark;
}

void Recorder::End(const Mark& mark, const Scope* scope, Keep keep, const Out& out, int result) {
  ReadState& s = state_;
  const bool poisoned = frames_.back().poisoned;
  frames_.pop_back();
  // A match is kept unless only failures are wanted; a failure is kept unless the caller wants a
  // literal's number.
  const bool kept = result == 1 ? keep != kKeepFailures : keep != kKeepNumber;
  // A changed epoch means the attempt had an effect, which a replay would leave out. The size
  // tests keep the differences within the record's 32-bit and 16-bit fields: a peak of 7 at depth
  // 5 is stored as 2.
  if (kept && !poisoned && s.epoch_ == mark.epoch && !s.exhausted_ && s.spent_ - mark.spent <= 0xffffffffu &&
      s.read_ - mark.read <= 0xffffffffu && s.peak_ - s.depth_ <= 0xffff) {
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
      // Text can be given back only to a caller that takes a value, and an attempt with no noted
      // origin has nothing to give.
      givable = origin.kind != CJasAttemptRecord::kNoValue && (origin.kind != CJasAttemptRecord::kText || out.value != nullptr);
      if (origin.kind == CJasAttemptRecord::kNumberOfLocated) locatedTag = origin.tag;
    }
    // A value located by a lookup from before this attempt has no condition here: with
    // mark.queries at 10, tag 7 leaves locatedCondition at -1 and the attempt is not stored.
    if (givable && Conditions(mark.queries, scopeTag, locatedTag, made, locatedCondition) &&
        (locatedTag == kTagNone || locatedCondition >= 0)) {
      // Dropped only now that the outer attempt is sure to be stored, so a refused one leaves the
      // attempts inside it usable.
      record_->attempts.resize(mark.attempts);
      record_->conditions.resize(mark.conditions);
      CJasAttemptRecord attempt;
      attempt.key = mark.key;
      attempt.end = static_cast<std::uint32_t>(s.pos_);
      attempt.spent = static_cast<std::uint32_t>(s.spent_ - mark.spent);
      attempt.read = static_cast<std::uint32_t>(s.read_ - mark.read);
      attempt.peak = static_cast<std::uint16_t>(s.peak_ - s.depth_);
      attempt.result = static_cast<std::int8_t>(result);
      attempt.located = static_cast<std::int8_t>(locatedCondition);
      if (made1 && keep == kKeepNumber) attempt.number = *out.number;
      if (made1 && keep == kKeepValue) {
        attempt.value = origin.kind;
        attempt.number = origin.number;
        if (origin.kind == CJasAttemptRecord::kText) {
          attempt.text = static_cast<std::uint32_t>(record_->texts.size());
          record_->texts.push_back(origin.text);
        }
      }
      attempt.conditionCount = static_cast<std::uint16_t>(made.size());
      attempt.firstCondition = SharedList(made);
      record_->attempts.push_back(attempt);
    }
  }
  s.peak_ = std::max(s.peak_, mark.outerPeak);
}

// Where the record keeps the list: the last list added, when it is the same one, else a new one.
std::uint32_t Recorder::SharedList(const std::vector<CJasCondition>& made) {
  std::vector<CJasCondition>& all = record_->conditions;
  // End may have shortened the list since lastList_ was set; the length test keeps the comparison
  // inside it.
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
bool Recorder::Conditions(std::size_t first, std::int32_t scopeTag, std::int32_t locatedTag, std::vector<CJasCondition>& made,
                          std::int32_t& locatedCondition) {
  // Maps each lookup since first to its place in made. With first at 10, lookup 12 based on lookup
  // 10 takes index[0] as its base. That is always an earlier condition, so the replayer can check
  // the list front to back.
  std::vector<std::int32_t>& index = remap_;
  index.assign(queries_.size() - first, -1);
  for (std::size_t q = first; q < queries_.size(); ++q) {
    const Query& query = queries_[q];
    CJasCondition condition;
    condition.op = query.op;
    // The scope is tried before the environment, so an attempt whose scope is the environment
    // itself records kScope, and the replayer follows the scope it is given.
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
    const std::string_view name = state_.TextAt(query.namePos, query.nameLength);
    if (query.op == CJasCondition::kLookup || query.op == CJasCondition::kHolds) {
      condition.nameId = nameIds_.try_emplace(name, static_cast<std::uint32_t>(nameIds_.size())).first->second;
      record_->names = static_cast<std::uint32_t>(nameIds_.size());
    }
    condition.index = query.index;
    condition.answer = query.answer;
    std::int32_t same = -1;
    for (std::size_t c = 0; c < made.size(); ++c) {
      const CJasCondition& other = made[c];
      if (other.op == condition.op && other.base == condition.base && other.index == condition.index &&
          state_.TextAt(other.namePos, other.nameLength) == name) {
        same = static_cast<std::int32_t>(c);
        break;
      }
    }
    if (same >= 0) {
      // Two different answers to the same lookup cannot both hold when the list is checked again.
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

// A failed attempt is charged and moves the position too, as reading it did; only a match hands
// anything out.
void Replayer::Apply(const CJasAttemptRecord& attempt, const Out& out, CJasValue* const* values) {
  state_.Charge(attempt.spent, attempt.read, attempt.peak, attempt.end);
  if (attempt.result != 1) return;
  if (out.located != nullptr && attempt.located >= 0) {
    out.located->value = values[attempt.located];
    out.located->tag = kTagNone;
  }
  double number = attempt.number;
  // A located number is read from the variable as it is now, while a literal's number comes from
  // the record.
  if (attempt.value == CJasAttemptRecord::kNumberOfLocated) number = values[attempt.located]->GetNumber();
  if (out.number != nullptr) *out.number = number;
  if (out.value != nullptr) {
    if (attempt.value == CJasAttemptRecord::kText)
      out.value->SetString(record_->texts[attempt.text]);
    else
      out.value->SetNumber(number);
  }
}

bool Replayer::TakeOverChecked(const CJasAttemptRecord& attempt, const Scope* scope, const Out& out, int& result) {
  // Attempts next to each other often rest on the same lookups (a record keeps one list for them):
  // nothing has changed since they were checked, so their answers stand.
  CJasValue** values = checked_;
  if (checkedEpoch_ == state_.epoch_ && checkedFirst_ == attempt.firstCondition && checkedScope_ == scope &&
      (scope == nullptr || (checkedContainer_ == scope->container.value && checkedRoot_ == scope->root))) {
    Apply(attempt, out, values);
    result = attempt.result;
    return true;
  }
  // Forgotten first, because the loop overwrites the kept values and a list that fails halfway
  // must not pass for a checked one.
  checkedEpoch_ = 0;
  JasVarMap* const root = names_.Root();
  const CJasCondition* conditions = record_->conditions.data() + attempt.firstCondition;
  // A condition based on an earlier one uses what that one left in values. Nothing is charged or
  // handed out until the last has passed, so on false the caller can still read the piece from the
  // same place.
  for (std::size_t c = 0; c < attempt.conditionCount; ++c) {
    const CJasCondition& condition = conditions[c];
    JasVarMap* map = nullptr;
    bool atRoot = false;
    CJasValue* base = nullptr;
    if (condition.base == CJasCondition::kScope) {
      if (scope == nullptr) return false;
      map = scope->Map();
      atRoot = scope->root != nullptr;
      base = scope->container.value;
    } else if (condition.base == CJasCondition::kRoot) {
      map = root;
      atRoot = true;
    } else {
      base = values[condition.base];
      map = base != nullptr ? base->GetContainerMap() : nullptr;
    }
    CJasValue* value = nullptr;
    std::uint32_t answer = 0;
    switch (condition.op) {
      case CJasCondition::kLookup: {
        const std::string_view name = state_.TextAt(condition.namePos, condition.nameLength);
        if (map == root && map != nullptr)
          value = names_.FindRecordName(condition.nameId, name);
        else
          value = map != nullptr ? names_.FindInMap(map, atRoot, name) : nullptr;
        answer = JasAnswer(value);
        break;
      }
      case CJasCondition::kHolds:
        answer = names_.Holds(map, atRoot, state_.TextAt(condition.namePos, condition.nameLength)) ? 1 : 0;
        break;
      case CJasCondition::kScopeMap:
        answer = map != nullptr ? 1 : 0;
        break;
      case CJasCondition::kDeref:
        value = base != nullptr ? base->GetPointerTarget() : nullptr;
        answer = JasAnswer(value);
        break;
      case CJasCondition::kIndex: {
        JasValueVector* elements = base != nullptr ? base->GetVectorElements() : nullptr;
        // An index out of range, such as 3 among 3 elements, leaves value null; that answer is
        // compared like the others, so a recorded miss can still match.
        if (elements != nullptr && condition.index >= 0 && static_cast<std::uint64_t>(condition.index) < elements->size())
          value = &(*elements)[static_cast<std::size_t>(condition.index)];
        answer = JasAnswer(value);
        break;
      }
      case CJasCondition::kInvoke: {
        const CJasFunction* record = base != nullptr ? base->GetFunctionRecord() : nullptr;
        // Nothing is called here: the answer is 1 only for a function whose flag is 1 and which
        // has a handler.
        answer = record != nullptr && record->flag == 1 && record->handler != nullptr ? 1 : 0;
        break;
      }
    }
    if (answer != condition.answer) return false;
    values[c] = value;
  }
  checkedEpoch_ = state_.epoch_;
  checkedFirst_ = attempt.firstCondition;
  checkedScope_ = scope;
  checkedContainer_ = scope != nullptr ? scope->container.value : nullptr;
  checkedRoot_ = scope != nullptr ? scope->root : nullptr;
  Apply(attempt, out, values);
  result = attempt.result;
  return true;
}

}  // namespace jasread
