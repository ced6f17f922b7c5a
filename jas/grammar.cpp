#include "jas/grammar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "jas/errors.h"
#include "jas/reader.h"

CJasInput::CJasInput(std::string text, std::size_t workLimit)
    : owned_(std::move(text)), text_(owned_), workLimit_(workLimit ? workLimit : JasWorkLimitFor(text_.size())) {}

CJasInput::CJasInput(std::string_view text, std::size_t workLimit, int)
    : text_(text), workLimit_(workLimit ? workLimit : JasWorkLimitFor(text_.size())) {}

CJasInput CJasInput::Borrowing(std::string_view text, std::size_t workLimit) { return CJasInput(text, workLimit, 0); }

int CJasInput::Get() {
  if (pos_ >= text_.size()) {
    atEnd_ = true;
    lastWasChar_ = false;
    return kEnd;
  }
  lastWasChar_ = true;
  ++read_;
  return static_cast<unsigned char>(text_[pos_++]);
}

void CJasInput::Unget() {
  if (lastWasChar_ && pos_ > 0) --pos_;
  lastWasChar_ = false;
}

void CJasInput::Seek(std::size_t pos) {
  pos_ = pos < text_.size() ? pos : text_.size();
  lastWasChar_ = false;
  atEnd_ = false;
}

namespace {
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The value of a number text that is too large or too small for a double: infinity or zero with the
// text's sign, decided by where its first significant digit stands (numbers below the normal range,
// subnormal ones included, read as zero).
double OutOfRangeValue(const std::string& text) {
  bool negative = !text.empty() && text[0] == '-';
  bool seenPoint = false, seenDigit = false;
  long long digitsBeforePoint = 0, zerosAfterPoint = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    char c = text[i];
    if (c == '.') { seenPoint = true; continue; }
    if (!IsDigit(c)) continue;
    if (!seenDigit && c == '0') {
      if (seenPoint) ++zerosAfterPoint;
      continue;
    }
    seenDigit = true;
    if (!seenPoint) ++digitsBeforePoint;
  }
  // Decimal exponent of the first nonzero digit, before the written exponent.
  long long leading = digitsBeforePoint > 0 ? digitsBeforePoint : -zerosAfterPoint;
  long long exponent = 0;
  if (i < text.size()) {
    bool expNegative = false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (expNegative) exponent = -exponent;
  }
  double magnitude = seenDigit && leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}
}  // namespace

bool JasScanNumber(std::string_view text, std::size_t& pos, std::size_t& read, bool& atEnd, double& value) {
  const std::size_t start = pos;
  std::size_t p = pos;
  auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : CJasInput::kEnd; };
  if (at(p) == '+' || at(p) == '-') ++p;
  std::size_t digits = 0;
  while (IsDigit(at(p))) ++p, ++digits;
  if (at(p) == '.') {
    ++p;
    while (IsDigit(at(p))) ++p, ++digits;
  }
  if (digits == 0) {
    // A sign directly followed by the word nan, as a whole word, is not-a-number with that sign: no
    // decimal text gives one, and the script form of the global store writes it so.
    const bool signOnly = p == start + 1 && (at(start) == '+' || at(start) == '-');
    if (signOnly && at(p) == 'n' && at(p + 1) == 'a' && at(p + 2) == 'n' && !IsJasNameChar(at(p + 3))) {
      value = std::copysign(std::numeric_limits<double>::quiet_NaN(), at(start) == '-' ? -1.0 : 1.0);
      pos = p + 3;
      read += pos - start;
      if (pos >= text.size()) atEnd = true;
      return true;
    }
    pos = p;
    read += pos - start;
    return false;
  }
  if (at(p) == 'e' || at(p) == 'E') {
    std::size_t q = p + 1;
    if (at(q) == '+' || at(q) == '-') ++q;
    if (IsDigit(at(q))) {
      while (IsDigit(at(q))) ++q;
      p = q;
    }
  }
  pos = p;
  read += pos - start;
  if (p >= text.size()) atEnd = true;

  const char* first = text.data() + start;
  const char* last = text.data() + p;
  if (*first == '+') ++first;
  double parsed = 0;
  auto [ptr, ec] = std::from_chars(first, last, parsed);
  if (ec == std::errc::result_out_of_range) {
    parsed = OutOfRangeValue(std::string(text.substr(start, p - start)));
  } else if (ec != std::errc() || ptr != last) {
    return false;
  }
  value = parsed;
  return true;
}

bool CJasInput::ReadNumber(double& value) {
  lastWasChar_ = false;
  return JasScanNumber(text_, pos_, read_, atEnd_, value);
}

std::size_t JasWorkLimitFor(std::size_t textLength) {
  // Shipped settings and definitions use about 12 units per character of text; the densest test
  // scripts (calls that run again for every alternative of their operand) about 170.
  constexpr std::size_t kBase = 100'000;
  constexpr std::size_t kPerCharacter = 1000;
  if (textLength > (std::numeric_limits<std::size_t>::max() - kBase) / kPerCharacter) {
    return std::numeric_limits<std::size_t>::max();
  }
  return kBase + kPerCharacter * textLength;
}

void CJasInput::Exhaust(const std::string& message) {
  if (exhausted_) return;
  exhausted_ = true;
  ReportJasRunLimit(message);
}

void CJasInput::Spend(std::size_t units) {
  if (exhausted_) return;
  // spent_ never passes the limit, so neither sum below can wrap around.
  spent_ = units > workLimit_ - spent_ ? workLimit_ : spent_ + units;
  if (spent_ >= workLimit_ - std::min(read_, workLimit_)) {
    Exhaust("JAS Script: Work Exceeds The Limit Of " + std::to_string(workLimit_) + " Steps.");
  }
}

bool CJasInput::Enter() {
  if (exhausted_) return false;
  if (depth_ >= kMaxDepth) {
    Exhaust("JAS Script: Nesting Exceeds The Limit Of " + std::to_string(kMaxDepth) + " Levels.");
    return false;
  }
  ++depth_;
  if (depth_ > peak_) peak_ = depth_;
  return true;
}

namespace {
// Matches the sub-elements in [first, last) as one sequence; on success calls Finish on each.
int MatchElements(CJasInput& in, CJasElement* const* first, CJasElement* const* last) {
  in.Spend(1);
  if (!in.Enter()) return -1;
  CJasSkipBlanks blanks;
  blanks.Match(in);
  std::size_t start = in.Tell();
  for (CJasElement* const* element = first; element != last; ++element) {
    (*element)->Reset();
    if (in.Exhausted() || (*element)->Match(in) != 1) {
      in.Seek(start);
      in.ClearError();
      in.Leave();
      return -1;
    }
    blanks.Match(in);
  }
  in.Leave();
  for (CJasElement* const* element = first; element != last; ++element) (*element)->Finish();
  return 1;
}
}  // namespace

int CJasSequence::Match(CJasInput& in) {
  return MatchElements(in, elements_.data(), elements_.data() + elements_.size());
}

void CJasSequence::Finish() {
  for (CJasElement* element : elements_) element->Finish();
}

// Every alternative of every element goes through here: the list stays where the caller wrote it
// instead of being copied into a sequence object.
int MatchJasSequence(CJasInput& in, std::initializer_list<CJasElement*> elements) {
  return MatchElements(in, elements.begin(), elements.end());
}
