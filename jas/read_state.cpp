/*
 * Reads blanks, comments and literals out of the script text, stops a run at its limits, and lends
 * runs their scratch storage. The reading functions add to read_ for each character they look at,
 * so one looked at twice is charged twice. Scratches come from a pool kept per thread: TakeScratch
 * takes one out or makes one, and ScratchReturn empties it and puts it back.
 */
#include "jas/read_state.h"

#include <memory>

#include "jas/errors.h"

namespace jasread {

void ReadState::Exhaust(const std::string& message) {
  // Only the first limit reached is reported; exhausted_ stays set, and the literals fail from
  // then on.
  if (exhausted_) return;
  exhausted_ = true;
  ReportJasRunLimit(message);
}

void ReadState::ExhaustWork() { Exhaust("JAS Script: Work Exceeds The Limit Of " + std::to_string(limit_) + " Steps."); }

void ReadState::ExhaustNesting() {
  Exhaust("JAS Script: Nesting Exceeds The Limit Of " + std::to_string(CJasInput::kMaxDepth) + " Levels.");
}

void ReadState::SkipBlankRun() {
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

bool ReadState::Comment() {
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
    // The opening star does not count as the closing one: prev starts with the character after it,
    // so slash, star, slash is still open.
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

int ReadState::Literal(const char* text) {
  if (exhausted_) return -1;
  for (; *text != 0; ++text) {
    if (pos_ >= n_) return -1;
    ++read_;
    if (s_[pos_++] != static_cast<unsigned char>(*text)) return -1;
  }
  return 1;
}

int ReadState::StringLiteral(std::string& text) {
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
      // Only n and N are special: a backslash before t gives a plain t, and one before a quote
      // keeps the quote from ending the string.
      text.push_back(e == 'n' || e == 'N' ? '\n' : static_cast<char>(e));
      continue;
    }
    if (c == '"') return 1;
    text.push_back(static_cast<char>(c));
    if (c == 0) return -1;
  }
}

namespace {

struct ScratchPool {
  std::vector<std::unique_ptr<Scratch>> free;
};

ScratchPool& Pool() {
  thread_local ScratchPool pool;
  return pool;
}

}  // namespace

void ScratchReturn::operator()(Scratch* scratch) const {
  scratch->values.clear();
  for (CJasCall& call : scratch->calls) {
    call.args.clear();
    // The result is built anew, while clearing the arguments keeps their vector's storage for the
    // next run.
    std::destroy_at(&call.result);
    std::construct_at(&call.result);
  }
  scratch->held.clear();
  scratch->registers.clear();
  scratch->made.clear();
  scratch->declared.clear();
  scratch->gained.clear();
  // A run ends its own variables itself; a slot holds nothing once its run is over (its epoch is gone).
  scratch->pending.clear();
  ScratchPool& pool = Pool();
  // An unusually large scratch, or a seventeenth, is deleted, which bounds what an idle thread
  // holds.
  if (pool.free.size() < 16 && scratch->calls.size() <= 256 && scratch->values.capacity() <= 4096)
    pool.free.emplace_back(scratch);
  else
    delete scratch;
}

ScratchHandle TakeScratch() {
  ScratchPool& pool = Pool();
  if (pool.free.empty()) return ScratchHandle(new Scratch);
  ScratchHandle scratch(pool.free.back().release());
  pool.free.pop_back();
  return scratch;
}

}  // namespace jasread
