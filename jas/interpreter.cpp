#include "jas/interpreter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jas/call_site.h"
#include "jas/name_memo.h"
#include "jas/numeric.h"
#include "jas/path_costs.h"
#include "jas/plan_compiler.h"
#include "jas/plan_runner.h"
#include "jas/read_state.h"
#include "jas/reading_record.h"
#include "jas/text_cache.h"

using namespace jasread;

namespace {

thread_local bool t_runCompiled = true;
// Argument lists keep their storage from one call to the next.
thread_local std::vector<JasValueVector> t_argumentStorage;

}  // namespace

// The reader: the grammar walk and its charges. It tries the grammar's alternatives one after another
// as the grammar's elements do, and hands the other stages their parts: a text's second run records
// its attempts (Recorder) and compiles its items (ItemTrace, CompilePlan); later runs take recorded
// attempts over (Replayer) and run compiled items (PlanRunner), reading an item after all where an
// answer differs.
class CJasInterpreter : private ReadState {
 public:
  CJasInterpreter(CJasInput& in, JasVarMap* root, const CJasSharedLayers* shared, const CJasTextRecord* replay,
                  CJasTextRecord* record, bool declaredOutlive, CJasCallSite& site)
      : ReadState(in.text_, in.pos_, in.read_, in.spent_, in.workLimit_, in.depth_, in.peak_, in.exhausted_),
        in_(in),
        declaredOutlive_(declaredOutlive),
        site_(site),
        // Places are kept in 32 bits.
        replay_(in.text_.size() > 0xffffffffu ? nullptr : replay),
        record_(in.text_.size() > 0xffffffffu ? nullptr : record),
        names_(root, shared, scratch_->gained, replay_ != nullptr ? replay_->names : 0),
        recorder_(*this, record_),
        replayer_(*this, names_, replay_),
        runner_(*this, names_, replay_, *scratch_, site) {
    site_.text = in.text_;
    const CJasThreadMemos memos = JasThreadMemos();
    memo_ = memos.paths;
    nameMemo_ = memos.names;
  }

  // program -> {item} end
  int Program() {
    if (names_.Root() == nullptr) return -1;
    Scope environment;
    environment.root = names_.Root();
    // The text's second run compiles the items it reads; later runs run what was compiled.
    const CJasItemPlan* plans = replay_ != nullptr ? replay_->plans.data() : nullptr;
    const std::size_t planCount = replay_ != nullptr && t_runCompiled ? replay_->plans.size() : 0;
    std::size_t next = 0;
    for (;;) {
      int result;
      while (next < planCount && plans[next].pos < pos_) ++next;
      if (next < planCount && plans[next].pos == pos_) {
        result = runner_.Run(plans[next++]);
        if (result == 0) {
          runner_.BeforeReading();
          result = Item(environment, environment);
          runner_.EndReading();
        }
      } else if (record_ != nullptr) {
        result = Compiled(environment);
      } else {
        // Past the last item only blanks are left, which read no name: what the compiled items
        // declared waits on.
        std::size_t blanks = 0;
        if (planCount != 0 && BlanksFrom(pos_, blanks) != n_) runner_.BeforeReading();
        result = Item(environment, environment);
      }
      if (result != 1) break;
    }
    runner_.EndRun(declaredOutlive_);
    SkipBlanks();
    const int result = pos_ == n_ && !exhausted_ ? 1 : -1;
    Store();
    return result;
  }

  CJasCompiledCounts Counts() const { return runner_.Counts(); }

 private:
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

  // A lookup while the text is recorded: logged for the attempts, and written down as a step of the
  // item being compiled.
  std::int32_t Log(CJasCondition::Op op, std::int32_t base, std::uint32_t namePos, std::uint32_t nameLength, std::int64_t index,
                   std::uint32_t answer) {
    if (trace_.Tracing()) trace_.Query(op, base, namePos, nameLength, answer, recorder_.Queries());
    return recorder_.Log(op, base, namePos, nameLength, index, answer);
  }

  // While an item is compiled: whether what it does can still be written down as steps.
  bool Tracing() const { return trace_.Tracing(); }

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
        if (replayer_.TakeOver(*attempt, scope, out, result)) return result;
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

  // An attempt read while the text is recorded.
  template <class F>
  int Recorded(Site site, std::uint32_t param, const Scope* scope, Keep keep, const Out& out, F&& elements) {
    const Recorder::Mark mark = recorder_.Begin(Key(site, param));
    const int result = Plain(elements);
    recorder_.End(mark, scope, keep, out, result);
    return result;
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

  // name -> identifier   (that names a variable of the map)
  // Every path form ends in a lookup at the same place; until something runs, is declared or assigned,
  // the same name in the same map gives the same value.
  int NameLookup(const Scope& scope, Loc& out) {
    if (exhausted_ || MapOf(scope) == nullptr) return -1;
    const void* id = scope.Id();
    CJasNameMemo& memo = nameMemo_[(pos_ ^ (reinterpret_cast<std::uintptr_t>(id) >> 4)) & (kJasNameMemoSlots - 1)];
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
      value = names_.Find(scope.Map(), scope.root != nullptr, name);
      if (record_ != nullptr) {
        out.tag = Log(CJasCondition::kLookup, scope.Tag(), PlaceOf(name),
                      static_cast<std::uint32_t>(name.size()), 0, JasAnswer(value));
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
    const std::size_t hash = JasPathSlot(pos_, key, id);
    const CJasPathMemo& memo = memo_[hash];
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
      CJasPathMemo& slot = memo_[hash];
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
  // What every form of a path costs and gives where the outcome follows from the first character: at a
  // character that begins no form, and at a plain name (one not followed by '.' or '[', and neither
  // beginning with '*' nor followed by '/'), where no form but the name can match and the member and
  // index forms fail at once after their left part (see path_costs.h).
  struct Plainly {
    bool name = false;      // a plain name, else a character that begins no form
    bool found = false;     // the name names a value
    std::uint32_t type = 0; // of that value
    std::size_t nameRead = 0, blanksRead = 0, next = 0;  // characters the name and the blanks after it read
    std::size_t end = 0;    // where the name ends
  };

  // The cost of the forms depends on a few facts about the place (the bits of a CostKey) and grows
  // with the characters of the name and of the blanks after it; it is worked out once per set of facts.

  CJasPathCost CostAt(const Plainly& at, std::uint32_t mask, std::uint32_t forms) const {
    std::uint32_t key = JasFormBits(forms);
    if (pos_ < n_) key |= kJasFactFirst;
    if (at.name) key |= kJasFactName;
    if (at.found) {
      key |= kJasFactFound;
      if ((mask & at.type) == at.type) key |= kJasFactMatches;
      if ((kJasContainer & at.type) == at.type) key |= kJasFactContainer;
      if ((kJasVector & at.type) == at.type) key |= kJasFactVector;
    }
    if (at.next < n_) key |= kJasFactNextIn;
    const CJasCostForm& form = JasCostForm(key);
    CJasPathCost cost;
    cost.spent = form.spent;
    cost.read = form.read + form.perNameRead * at.nameRead + form.perBlankRead * at.blanksRead;
    cost.peak = form.peak;
    cost.matched = form.matched;
    return cost;
  }

  // The name beginning at `start` (with a character that may begin one, neither '*' nor '/') and the
  // blanks after it; false when a '.', '[' or '/' follows them, where more than the name may match.
  bool PlainName(std::size_t start, Plainly& at) {
    std::size_t end = start + 1;
    while (end < n_ && (kJasNameClasses.bits[s_[end]] & 2)) ++end;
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
      if (kJasNameClasses.bits[c] & 1) {
        if (c == '*') return SettledDeref(mask, forms, scope, out, result);
        if (c == '/') return false;
        const std::size_t start = pos_;
        if (!PlainName(start, at)) return false;
        const std::string_view name(reinterpret_cast<const char*>(s_) + start, at.end - start);
        CJasValue* value = names_.Find(scope.Map(), scope.root != nullptr, name);
        at.found = value != nullptr;
        if (at.found) at.type = value->GetType();
        located = value;
        if (record_ != nullptr) {
          locatedTag = Log(CJasCondition::kLookup, scope.Tag(), static_cast<std::uint32_t>(start),
                           static_cast<std::uint32_t>(at.end - start), 0, JasAnswer(value));
        }
      } else if (c == '(') {
        return false;
      }
    }
    const CJasPathCost cost = CostAt(at, mask, forms);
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
    if (!(kJasNameClasses.bits[c] & 1) || c == '*' || c == '/') return false;
    Plainly at;
    if (!PlainName(start, at)) return false;
    const std::string_view name(reinterpret_cast<const char*>(s_) + start, at.end - start);
    CJasValue* holder = names_.Find(scope.Map(), scope.root != nullptr, name);
    if (holder == nullptr || !JasAccepted(kJasPointer, *holder)) return false;
    at.found = true;
    at.type = holder->GetType();
    CJasValue* target = holder->GetPointerTarget();
    std::uint32_t key = JasFormBits(forms);
    if (at.next < n_) key |= kJasDerefNextIn;
    if (target != nullptr) {
      const std::uint32_t type = target->GetType();
      if ((mask & type) == type) key |= kJasDerefMatches;
      if ((kJasContainer & type) == type) key |= kJasDerefContainer;
      if ((kJasVector & type) == type) key |= kJasDerefVector;
    }
    const CJasDerefForm& form = JasDerefForm(key);
    if (!form.settled) return false;
    const CJasPathCost inner = CostAt(at, kJasPointer, kJasPathAllForms);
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

  int PathForms(std::uint32_t mask, std::uint32_t forms, const Scope& scope, Loc& out) {
    if (forms & kJasPathMember) {
      // member -> path<Container> '.' path
      Loc left;
      if (Seq(kSiteMemberLeft, PathParam(kJasContainer, forms & ~kJasPathMember), &scope, kKeepLocated, {&left},
              [&] { return Next(Path(kJasContainer, forms & ~kJasPathMember, scope, left)) && Next(Literal('.')); }) == 1) {
        Scope inner;
        inner.container = left;
        Loc right;
        const int matched = Holding(inner.container, [&] {
          return SeqPath(kSiteMemberRight, mask, kJasPathAllForms, inner, right);
        });
        if (matched != 1 || right.value == nullptr) return -1;
        out = right;
        return 1;
      }
    }
    if (forms & kJasPathIndex) {
      // index -> path<Vector> '[' number_operand ']'
      Loc left;
      double index = 0;
      bool literal = false;
      if (Seq(kSiteIndex, PathParam(mask, forms), &scope, kKeepFailures, {}, [&] {
            return Next(Path(kJasVector, forms & ~kJasPathIndex, scope, left)) && Next(Literal('[')) &&
                   Next(Holding(left, [&] { return NumberOperand(scope, index, &literal); })) && Next(Literal(']'));
          }) == 1) {
        // A recorded attempt takes its index as written; one read from a variable is not recorded.
        if (record_ != nullptr && !literal) recorder_.Poison();
        // The Vector is taken after the index was evaluated: a built-in in the index may have grown,
        // moved or replaced it, and only what is there now may be touched.
        JasValueVector* elements = left.value != nullptr ? left.value->GetVectorElements() : nullptr;
        const std::int64_t i = JasTruncToInt64(index);
        CJasValue* element = elements != nullptr && i >= 0 && static_cast<std::uint64_t>(i) < elements->size()
                                 ? &(*elements)[static_cast<std::size_t>(i)]
                                 : nullptr;
        if (record_ != nullptr) out.tag = Log(CJasCondition::kIndex, left.tag, 0, 0, i, JasAnswer(element));
        if (element == nullptr || !JasAccepted(mask, *element)) return -1;
        out.value = element;
        return 1;
      }
    }
    if (forms & kJasPathGroup) {
      // group -> '(' path ')'
      Loc inner;
      if (Seq(kSiteGroup, PathParam(mask, 0), &scope, kKeepLocated, {&inner}, [&] {
            return Next(Literal('(')) && Next(Path(mask, kJasPathAllForms, scope, inner)) && Next(Literal(')'));
          }) == 1) {
        if (inner.value == nullptr) return -1;
        out = inner;
        return 1;
      }
    }
    if (forms & kJasPathDeref) {
      // deref -> '*' path<Pointer>
      Loc holder;
      if (Seq(kSiteDeref, 0, &scope, kKeepLocated, {&holder}, [&] {
            return Next(Literal('*')) && Next(Path(kJasPointer, kJasPathAllForms, scope, holder));
          }) == 1) {
        CJasValue* target = holder.value != nullptr ? holder.value->GetPointerTarget() : nullptr;
        if (record_ != nullptr) out.tag = Log(CJasCondition::kDeref, holder.tag, 0, 0, 0, JasAnswer(target));
        if (target == nullptr || !JasAccepted(mask, *target)) return -1;
        out.value = target;
        return 1;
      }
    }
    if (forms & kJasPathName) {
      // name -> identifier
      Loc value;
      if (Seq(kSiteName, 0, &scope, kKeepLocated, {&value}, [&] { return Next(NameLookup(scope, value)); }) != 1)
        return -1;
      if (value.value == nullptr || !JasAccepted(mask, *value.value)) return -1;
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
        if (record_ != nullptr) recorder_.origin = {CJasAttemptRecord::kNumber, number, kTagNone, {}};
        if (Tracing()) trace_.source = {CJasPlanStep::kNumber, kTagNone, nullptr, number, {}};
        return 1;
      }
    }
    return PathOrCall(kSiteNumberPath, kSiteNumberCall, kJasNumber, CJasPlanStep::kNumberOf, CJasPlanStep::kNumberResult, scope,
                      [&](const CJasValue& from, const Loc* located) {
      value = from.GetNumber();
      if (record_ != nullptr)
        recorder_.origin = located != nullptr ? Recorder::Origin{CJasAttemptRecord::kNumberOfLocated, 0, located->tag, {}} : Recorder::Origin{};
    });
  }

  // The path and call alternatives of a typed operand: a path to a value of the type, else a call whose
  // result has it. `take` reads the value, with the place it was located at (null for a call's result).
  template <class Take>
  int PathOrCall(Site pathSite, Site callSite, std::uint32_t type, CJasPlanStep::Source ofPath, CJasPlanStep::Source ofCall,
                 const Scope& scope, Take&& take) {
    {
      Loc target;
      if (SeqPath(pathSite, type, kJasPathAllForms, scope, target) == 1) {
        if (target.value == nullptr) return -1;
        if (Tracing()) trace_.source = {ofPath, target.tag, nullptr, 0, {}};
        take(*target.value, &target);
        return 1;
      }
    }
    PooledCall pooled;
    CJasCall& call = pooled.call;
    if (Seq(callSite, 0, &scope, kKeepFailures, {}, [&] { return Next(CallElement(scope, call)); }) != 1 ||
        !ResultIs(call, type))
      return -1;
    if (Tracing()) trace_.source = {ofCall, kTagNone, &call, 0, {}};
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
      step.call = trace_.CallNumber(call);
      step.type = type;
      step.answer = is ? 1 : 0;
      trace_.Add(step);
    }
    return is;
  }

  // string_operand -> string | path<String> | call<String>
  int StringOperand(const Scope& scope, std::string& text, bool& literal) {
    if (MapOf(scope) == nullptr) return -1;
    {
      std::string written;
      if (Seq(kSiteStringLiteral, 0, nullptr, kKeepFailures, {}, [&] { return Next(StringLiteral(written)); }) == 1) {
        if (record_ != nullptr) recorder_.origin = {CJasAttemptRecord::kText, 0, kTagNone, written};
        if (Tracing()) trace_.source = {CJasPlanStep::kText, kTagNone, nullptr, 0, written};
        text = std::move(written);
        literal = true;
        return 1;
      }
    }
    return PathOrCall(kSiteStringPath, kSiteStringCall, kJasString, CJasPlanStep::kStringOf, CJasPlanStep::kStringResult, scope,
                      [&](const CJasValue& from, const Loc*) {
      text = from.GetString();
      if (record_ != nullptr) recorder_.origin = {};
    });
  }

  // pointer_operand -> path<Pointer> | '&' path
  int PointerOperand(const Scope& scope, CJasValue& pointer) {
    if (MapOf(scope) == nullptr) return -1;
    {
      Loc target;
      if (SeqPath(kSitePointerPath, kJasPointer, kJasPathAllForms, scope, target) == 1) {
        if (target.value == nullptr) return -1;
        // A copy of the Pointer: it refers to the same value and goes stale with it.
        pointer.SetOwnedCopy(*target.value);
        if (Tracing()) trace_.source = {CJasPlanStep::kPointerCopy, target.tag, nullptr, 0, {}};
        return 1;
      }
    }
    Loc target;
    if (Seq(kSitePointerAddress, 0, &scope, kKeepLocated, {&target}, [&] {
          return Next(Literal('&')) && Next(Path(kJasAllTypes, kJasPathAllForms, scope, target));
        }) != 1 ||
        target.value == nullptr)
      return -1;
    pointer.SetPointer(target.value);
    if (Tracing()) trace_.source = {CJasPlanStep::kAddress, target.tag, nullptr, 0, {}};
    return 1;
  }

  // vector_operand -> path<Vector> | '{' '}' | '{' operand {',' operand} '}'
  // `fixed`: whether what the value costs to copy follows from the text alone.
  int VectorOperand(const Scope& scope, JasValueVector& elements, bool& fixed) {
    if (MapOf(scope) == nullptr) return -1;
    {
      Loc target;
      if (SeqPath(kSiteVectorPath, kJasVector, kJasPathAllForms, scope, target) == 1) {
        const JasValueVector* source = target.value != nullptr ? target.value->GetVectorElements() : nullptr;
        if (source == nullptr) return -1;
        elements = *source;
        fixed = false;
        if (Tracing()) trace_.source = {CJasPlanStep::kVectorOf, target.tag, nullptr, 0, {}};
        return 1;
      }
    }
    if (Seq(kSiteVectorEmpty, 0, nullptr, kKeepNothing, {}, [&] { return Next(Literal('{')) && Next(Literal('}')); }) == 1) {
      fixed = true;
      // Brace lists are not compiled: the item is read every time.
      if (Tracing()) trace_.Break();
      return 1;
    }
    if (SeqLiteral(kSiteVectorOpen, '{') != 1) return -1;
    if (Tracing()) trace_.Break();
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
        if (Tracing()) trace_.source = {CJasPlanStep::kFunctionResult, kTagNone, &call, 0, {}};
        return 1;
      }
    }
    Loc target;
    if (SeqPath(kSiteFunctionPath, kJasFunction, kJasPathAllForms, scope, target) != 1 || target.value == nullptr) return -1;
    const CJasFunction* record = target.value->GetFunctionRecord();
    if (record == nullptr) return -1;
    function = *record;
    if (Tracing()) trace_.source = {CJasPlanStep::kFunctionOf, target.tag, nullptr, 0, {}};
    return 1;
  }

  // call -> path<Function> '(' [operand {',' operand}] ')'
  int CallElement(const Scope& scope, CJasCall& call) {
    if (MapOf(scope) == nullptr) return -1;
    // Where the call starts, for the report of a built-in that refuses it.
    const std::size_t at = pos_;
    if (Tracing()) trace_.BeginCall(call);
    Loc function;
    if (SeqPath(kSiteCallPath, kJasFunction, kJasPathAllForms, scope, function) != 1) return -1;
    // The Function is held while the arguments run and read when they have: whatever they did to it,
    // only a Function that still exists is invoked.
    return Holding(function, [&] {
      if (SeqLiteral(kSiteCallOpen, '(') != 1) return -1;
      if (SeqLiteral(kSiteCallCloseEmpty, ')') == 1) {
        Invoke(function, call, at);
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
          step.call = trace_.CallNumber(call);
          step.value = trace_.LastValue();
          trace_.Add(step);
        }
        if (SeqLiteral(kSiteCallComma, ',') == 1) {
          if (pos_ == n_) return -1;
          continue;
        }
        if (SeqLiteral(kSiteCallClose, ')') != 1) return -1;
        Invoke(function, call, at);
        return 1;
      }
    });
  }

  void Invoke(const Loc& function, CJasCall& call, std::size_t at) {
    const CJasFunction* record = function.value != nullptr ? function.value->GetFunctionRecord() : nullptr;
    // Through a copy of the record, so the built-in may replace the Function freely.
    const CJasFunction copy = record != nullptr ? *record : CJasFunction();
    const bool runs = copy.flag == 1 && copy.handler != nullptr;
    if (Tracing()) {
      CJasPlanStep step;
      step.op = CJasPlanStep::kInvoke;
      step.base = trace_.Register(function.tag);
      step.call = trace_.CallNumber(call);
      step.answer = runs ? 1 : 0;
      step.namePos = static_cast<std::uint32_t>(at);
      trace_.Add(step);
    }
    if (!runs) {
      if (record_ != nullptr) Log(CJasCondition::kInvoke, function.tag, 0, 0, 0, 0);
      return;
    }
    // A compiled item that stopped short has made this call already: its result is taken over.
    if (runner_.TakeMadeCall(copy.handler, call.result)) {
      Changed();
      return;
    }
    for (Held& held : held_) {
      if (held.slot->value != held.watched) {
        held.watched = held.slot->value;
        held.watch = CJasValue::CWatch(held.watched);
      }
    }
    site_.at = at;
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
          if (!fixed) recorder_.Poison();
          if (code != kJasNumber && code != kJasString) recorder_.origin = {};
        }
        if (fixedWeight != nullptr) *fixedWeight = fixed;
        if (Tracing()) {
          trace_.Value();
          const std::size_t before = spent_;
          Spend(JasValueWeight(value));
          trace_.Copied(spent_ - before);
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
          if (SeqPath(kSiteKindContainerPath, kJasContainer, kJasPathAllForms, scope, target) == 1) {
            const JasVarMap* map = target.value != nullptr ? target.value->GetContainerMap() : nullptr;
            if (map == nullptr) return -1;
            value.SetContainer(*map);
            if (Tracing()) trace_.source = {CJasPlanStep::kContainerOf, target.tag, nullptr, 0, {}};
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
        if (Tracing()) trace_.source = {CJasPlanStep::kContainerResult, kTagNone, &call, 0, {}};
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
          return Next(Path(kJasAllTypes, kJasPathAllForms, scope, target)) && Next(Literal('='));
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
      step.base = trace_.Register(target.tag);
      step.value = trace_.LastValue();
      trace_.Add(step);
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
    const bool taken = names_.Holds(map, scope.root != nullptr, name);
    if (record_ != nullptr) {
      Log(CJasCondition::kHolds, scope.Tag(), PlaceOf(name),
          static_cast<std::uint32_t>(name.size()), 0, taken ? 1 : 0);
    }
    if (taken) return -1;
    const std::string key(name);
    if (Tracing()) trace_.Name(CJasPlanStep::kDefine, PlaceOf(name), static_cast<std::uint32_t>(name.size()));
    const std::size_t before = map->size();
    JasDefineVariable(*map, key);
    if (map == names_.Root() && map->size() != before) names_.Inserted(name);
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
        step.namePos = PlaceOf(name);
        step.nameLength = static_cast<std::uint32_t>(name.size());
        step.value = trace_.LastValue();
        trace_.Add(step);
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
            return Next(Path(kJasContainer, kJasPathAllForms, start, target)) && Next(Literal("::"));
          }) != 1)
        return -1;
      result = Scope();
      result.container = target;
    }
    for (;;) {
      Loc target;
      const int matched = Holding(result.container, [&] {
        return Seq(kSitePrefixNext, 0, &result, kKeepLocated, {&target}, [&] {
          return Next(Path(kJasContainer, kJasPathAllForms, result, target)) && Next(Literal("::"));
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

  // Reads an item of the text's second run and, when it matched, keeps it compiled in the record.
  int Compiled(const Scope& environment) {
    const std::size_t pos = pos_, spent = spent_, read = read_;
    const int outerPeak = peak_;
    peak_ = depth_;
    trace_.Start(recorder_.Queries());
    const int result = Item(environment, environment);
    trace_.Stop();
    const int peak = peak_ - depth_;
    peak_ = std::max(peak_, outerPeak);
    const std::size_t copies = trace_.Copies();
    if (result == 1 && !trace_.Broken() && !exhausted_ && pos_ <= 0xffffffffu && spent_ - spent - copies <= 0xffffffffu &&
        read_ - read <= 0xffffffffu && peak <= 0xffff && trace_.Calls() < 0xffff)
      CompilePlan(*record_, text_, trace_, ItemCharges{pos, pos_, spent_ - spent - copies, read_ - read, peak});
    return result;
  }

  CJasInput& in_;
  const bool declaredOutlive_;
  CJasCallSite& site_;
  ScratchHandle scratch_ = TakeScratch();
  std::vector<Held>& held_ = scratch_->held;
  const CJasTextRecord* replay_;
  CJasTextRecord* record_;
  CJasRootNames names_;
  Recorder recorder_;
  Replayer replayer_;
  PlanRunner runner_;
  ItemTrace trace_;
  CJasPathMemo* memo_;
  CJasNameMemo* nameMemo_;
};

void JasRunCompiledItems(bool on) { t_runCompiled = on; }

int JasInterpretProgram(CJasInput& in, JasVarMap* variables, const CJasSharedLayers* shared, const CJasTextRecord* replay,
                        CJasTextRecord* record, CJasCompiledCounts* compiled, bool declaredOutlive,
                        const CJasRunName* who) {
  // The run's record of the call being made, for the reports of the built-ins it calls.
  CJasCallSite site;
  site.who = who;
  const CJasCallSiteScope innermost(site);
  CJasInterpreter interpreter(in, variables, shared, replay, record, declaredOutlive, site);
  const int result = interpreter.Program();
  if (compiled != nullptr) *compiled = interpreter.Counts();
  return result;
}
