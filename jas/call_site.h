#pragma once
// Where the built-in call being made stands, for the report of a built-in that refuses what it was given:
// each run of a program keeps a record of its text and of who runs it (the environment's name and where
// the text stands in its file), and the reader and the compiled steps write the place of each call into it
// just before the call is made, which is all a call that goes well pays.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>

#include "jas/errors.h"

// Who runs a text: the environment's name (null or empty for none) and where the text stands in its file.
struct CJasRunName {
  const std::string* name = nullptr;
  CJasTextPlace place;
};

// A run of a program on this thread; the innermost one is JasCallSite().
struct CJasCallSite {
  static constexpr std::size_t kNoCall = std::numeric_limits<std::size_t>::max();

  const CJasRunName* who = nullptr;
  std::string_view text;
  // Where in the text the last call begun starts; kNoCall before the first. It is not taken back when the
  // call returns: what the run reports itself between calls (its work limit) asks for no place.
  std::size_t at = kNoCall;
  // The run whose built-in started this one, or null.
  const CJasCallSite* outer = nullptr;
  // The lines told of refused calls during this run and the runs its calls started (kept by the outermost).
  mutable std::unordered_set<std::string> told;
};

// The innermost run of a program on this thread, or null outside every run.
extern constinit thread_local const CJasCallSite* g_jasInnermostCallSite;
inline const CJasCallSite* JasCallSite() { return g_jasInnermostCallSite; }

// Makes `site` the innermost run of the thread for its own lifetime (every run pays this, so it is inline).
class CJasCallSiteScope {
 public:
  explicit CJasCallSiteScope(CJasCallSite& site) : site_(site) {
    site_.outer = g_jasInnermostCallSite;
    g_jasInnermostCallSite = &site_;
  }
  ~CJasCallSiteScope() { g_jasInnermostCallSite = site_.outer; }
  CJasCallSiteScope(const CJasCallSiteScope&) = delete;
  CJasCallSiteScope& operator=(const CJasCallSiteScope&) = delete;

 private:
  CJasCallSite& site_;
};

// The call being made, as a person finds it: the script's name, then the line of its file the call stands
// in ("Data/scripts/meadow.gus #sequence \"morning\", line 12"); empty outside a call or when no run that
// holds it has a name. A text without a name of its own that a named script's call ran is named after that
// call. A built-in that keeps a text to run later (a timer's code, an inline control script) names that
// text by it.
std::string JasCallPlaceName();

// The line the terminal gets for a report made during the call: the script's name, the message (its line
// breaks as blanks), what it was about when `subject` is given, and the line and column the call starts
// at with the start of that line, as in
//   Data/scripts/meadow.gus #sequence "dawn": JAS time_set: Arg 1 Must Be A Number. at line 4, column 3: time_set("noon");
// Bytes that are not text are written as escapes. Empty when there is no such call (see JasCallPlaceName).
std::string JasCallPlaceLine(const std::string& message, std::string_view subject = {});

// Whether the line of a refused call was told already during the outermost run that holds the call being
// made (one run of a sequence's operation, a timer's code, a settings file): true then, else it is noted
// as told. The grammar makes a call that stands as an operand once for each alternative that reaches it,
// and every call in its arguments with it; a person reads the text as run once.
bool JasCallToldInRun(const std::string& line);
