#pragma once
// The compiling of a recorded reading into plans. While the text's second run reads an item, the
// reader writes down what it does as steps (ItemTrace): the lookups in the environment's own variables
// with their answers, the calls, the values and where they came from, the declarations and
// assignments. When the item matched and every part of it could be written down, CompilePlan folds
// the steps and keeps them in the record as the item's plan (see text_cache.h), which later runs run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jas/framework.h"
#include "jas/read_state.h"
#include "jas/text_cache.h"

namespace jasread {

struct ItemCharges;

// The steps of an item being compiled: its call records by address, its texts, its values and the
// units its copies charged (which a compiled run charges as it makes them).
class ItemTrace {
 public:
  // Whether what the item does can still be written down as steps.
  bool Tracing() const { return active_ && !broken_; }
  bool Broken() const { return broken_; }
  // Something of the item cannot be written down: it is read every time.
  void Break() { broken_ = true; }

  // An item begins; `firstQuery` is the number its first recorded lookup will have.
  void Start(std::size_t firstQuery);
  void Stop() { active_ = false; }

  void Add(const CJasPlanStep& step) {
    if (steps_.size() >= kMaxSteps) broken_ = true;
    if (!broken_) steps_.push_back(step);
  }

  // The register of a value located while the item was read: the number of the lookup that found it.
  std::uint16_t Register(std::int32_t tag);
  // A call record begins at this address, and the number of a call record: the last one made there.
  void BeginCall(const CJasCall& call);
  std::uint16_t CallNumber(const CJasCall& call);

  // A step on a name of the text.
  void Name(CJasPlanStep::Op op, std::uint32_t namePos, std::uint32_t nameLength);
  // A lookup of the reading, numbered `number` among the recorded ones: only those in the environment's
  // own variables, and what Pointers found there point to, are steps; anything else (members of
  // Containers, elements of Vectors) leaves the item to be read every time.
  void Query(CJasCondition::Op op, std::int32_t base, std::uint32_t namePos, std::uint32_t nameLength, std::uint32_t answer,
             std::size_t number);

  // Where the operand made last took its value from (set by the element that made it).
  struct OperandSource {
    CJasPlanStep::Source kind = CJasPlanStep::kNumber;
    std::int32_t tag = kTagNone;
    const CJasCall* call = nullptr;
    double number = 0;
    std::string text;
  };
  OperandSource source;
  // The operand just made, from `source`, and its copy's charge.
  void Value();
  std::uint16_t LastValue() const { return lastValue_; }
  // Units the item's copies charged.
  void Copied(std::size_t units) { copies_ += units; }
  std::size_t Copies() const { return copies_; }
  std::size_t Calls() const { return calls_.size(); }

 private:
  friend class PlanCompiler;
  friend void CompilePlan(CJasTextRecord&, std::string_view, ItemTrace&, const ItemCharges&);
  static constexpr std::size_t kMaxSteps = 4096;

  bool active_ = false;
  bool broken_ = false;
  std::size_t firstQuery_ = 0;
  std::vector<CJasPlanStep> steps_;
  std::vector<std::pair<const CJasCall*, std::uint16_t>> calls_;
  std::vector<std::string> texts_;
  std::uint16_t values_ = 0;
  std::uint16_t lastValue_ = 0;
  std::size_t copies_ = 0;
  // The slot of each name of the record's slots, for the compiling of later items.
  std::unordered_map<std::string_view, std::uint32_t> slots_;
};

// What an item's reading charged besides its copies, for its plan.
struct ItemCharges {
  std::size_t pos = 0, end = 0, spent = 0, read = 0;
  int peak = 0;
};

// Writes the traced item's steps into the record as a plan. `text` is the text the record is of.
void CompilePlan(CJasTextRecord& record, std::string_view text, ItemTrace& trace, const ItemCharges& charges);

}  // namespace jasread
