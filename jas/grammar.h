#pragma once
// The element protocol of the JAS reader. There is no tokenizer and no syntax tree: each element reads
// its construct straight from the input and carries it out while it reads, answering 1 (matched) or -1
// (not matched). Nothing carried out is undone when an enclosing construct then fails. The token
// elements and sequences are here; the program, its statements, operands and paths are read by the
// interpreter (interpreter.h), which follows the same protocol without an object per element.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The script text of one run with a read position. The end of the text reads as kEnd and sets the end
// flag, which stays set until ClearError. The input also carries the run's safety limits: how deep
// elements nest and how much work the run may do, so that hostile text fails cleanly instead of
// exhausting the stack, the clock or the memory.
class CJasInput {
 public:
  static constexpr int kEnd = -1;

  explicit CJasInput(std::string text, std::size_t workLimit = 0);
  // Reads text that the caller keeps alive and unchanged for the input's lifetime.
  static CJasInput Borrowing(std::string_view text, std::size_t workLimit = 0);
  CJasInput(const CJasInput&) = delete;
  CJasInput& operator=(const CJasInput&) = delete;

  // The next byte (0..255), or kEnd at the end of the text.
  int Get();
  // Puts back the character just read; the end of the text is no character and is not put back.
  void Unget();
  std::size_t Tell() const { return pos_; }
  // Returns to a position taken earlier; like a stream seek it also clears the end flag.
  void Seek(std::size_t pos);
  void ClearError() { atEnd_ = false; }
  bool AtEnd() const { return atEnd_; }
  // The next byte without reading it, or kEnd; leaves the end flag alone.
  int Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : kEnd; }

  // Reads a decimal number (optional sign, digits with an optional point, optional exponent) and
  // stops before the first character that cannot continue it; "+nan" and "-nan" read as not-a-number.
  // False, with the position unspecified, when no digit is found.
  bool ReadNumber(double& value);

  // Work accounting: every character read costs one unit (failed alternatives read their text again),
  // every sequence attempt one, every value copy its size. The budget is checked at each sequence
  // attempt, so a run reads at most its budget plus a token's length. Once the budget or the nesting
  // limit is exceeded the run is over: every later attempt fails at once.
  bool Exhausted() const { return exhausted_; }
  void Spend(std::size_t units);
  std::size_t CharactersRead() const { return read_; }
  std::size_t Spent() const { return spent_; }
  int PeakDepth() const { return peak_; }
  bool Enter();  // false when nesting would exceed the limit
  void Leave() { --depth_; }

  static constexpr int kMaxDepth = 192;

 private:
  friend class CJasInterpreter;

  void Exhaust(const std::string& message);

  CJasInput(std::string_view text, std::size_t workLimit, int);

  std::string owned_;
  std::string_view text_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
  bool lastWasChar_ = false;
  std::size_t read_ = 0;
  std::size_t workLimit_;
  std::size_t spent_ = 0;
  int depth_ = 0;
  int peak_ = 0;
  bool exhausted_ = false;
};

// Scans a number text at pos as ReadNumber does, counting the characters it consumes in read; sets
// atEnd when it stops at the end of the text.
bool JasScanNumber(std::string_view text, std::size_t& pos, std::size_t& read, bool& atEnd, double& value);

// Work allowed for a run of a text of the given length, linear in it: generous for real scripts, small
// enough that text built to re-read itself, to re-evaluate exponentially or to double values statement
// after statement stops quickly.
std::size_t JasWorkLimitFor(std::size_t textLength);

class CJasElement {
 public:
  virtual ~CJasElement() = default;
  virtual int Match(CJasInput& in) = 0;
  // Called by a sequence on each sub-element right before its Match.
  virtual void Reset() {}
  // Called on a sequence after all its sub-elements matched.
  virtual void Finish() {}
};

// Elements that read characters themselves.
class CJasTokenElement : public CJasElement {};

// Elements built from other elements.
class CJasRuleElement : public CJasElement {};

// A list of sub-elements matched one after another, blanks and comments skipped around each. When one
// fails, the input returns to where the sequence started and the end flag is cleared. The sequence does
// not own its sub-elements.
class CJasSequence : public CJasElement {
 public:
  CJasSequence() = default;
  CJasSequence(std::initializer_list<CJasElement*> elements) : elements_(elements) {}
  void Add(CJasElement* element) { elements_.push_back(element); }
  void RemoveAll() { elements_.clear(); }
  int Match(CJasInput& in) override;
  void Finish() override;

 private:
  std::vector<CJasElement*> elements_;
};

// Matches the given elements as one sequence: the usual way an element tries one alternative.
int MatchJasSequence(CJasInput& in, std::initializer_list<CJasElement*> elements);
