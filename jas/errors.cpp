#include "jas/errors.h"

#include <algorithm>
#include <iostream>
#include <ostream>

#include "jas/call_site.h"
#include "jas/framework.h"
#include "platform/message_box.h"
#include "platform/readable_text.h"

void WriteJasConsoleError(std::ostream& out, const std::string& message) {
  out << '\n' << std::flush;
  out << "JAS Parsing Error: " << message << '\n' << std::flush;
}

CJasShownPlace JasShowPlace(std::string_view text, std::size_t offset, CJasTextPlace place) {
  // Only what the file gives is shown and counted.
  const std::size_t added = std::min(static_cast<std::size_t>(std::max(place.added, 0)), text.size());
  if (added > 0 && offset <= added) {
    const std::size_t first = text.find_first_not_of(" \t\r\n", added);
    offset = first == std::string_view::npos ? added : first;
  }
  text.remove_prefix(added);
  offset = std::min(offset - added, text.size());
  const std::size_t lineStart = text.rfind('\n', offset == 0 ? std::string_view::npos : offset - 1);
  const std::size_t from = lineStart == std::string_view::npos || offset == 0 ? 0 : lineStart + 1;
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + from, '\n'));
  std::size_t to = text.find('\n', from);
  if (to == std::string_view::npos) to = text.size();
  // The start of the line is enough to find it, cut where a character begins; a tab shows as a blank, and
  // bytes that are not text as escapes, never as control codes for the terminal.
  constexpr std::size_t kShown = 80;
  std::size_t end = to;
  if (to - from > kShown) {
    end = from + kShown;
    for (int back = 0; back < 3 && end > from && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
  }
  std::string kept;
  for (std::size_t i = from; i < end; ++i) {
    if (text[i] == '\r') continue;
    kept += text[i] == '\t' ? ' ' : text[i];
  }
  CJasShownPlace shown;
  shown.shown = ReadableText(kept);
  if (end < to) shown.shown += "...";
  shown.column = offset - from + 1;
  shown.line = line;
  if (place.line > 0) {
    shown.line = static_cast<std::size_t>(place.line) + line - 1;
    // The text's first line starts where the text stands in its line of the file.
    if (line == 1) shown.column += static_cast<std::size_t>(std::max(place.column, 1)) - 1;
  }
  return shown;
}

void WriteJasStopPlace(std::ostream& out, const std::string& name, std::string_view text, std::size_t offset,
                       CJasTextPlace place) {
  const CJasShownPlace at = JasShowPlace(text, offset, place);
  out << ReadableText(name) << ": reading stopped at line " << at.line << ", column " << at.column << ": "
      << at.shown << '\n' << std::flush;
}

void ReportJasError(std::string message, std::string_view subject) {
  // Made during a call of a script that can be named: the terminal is told where the call stands, once
  // for each place and message, later runs counted. A call that stands as an operand is made again by
  // each alternative of the grammar that reaches it: one run of the text tells it once.
  const std::string line = JasCallPlaceLine(message, subject);
  if (!line.empty() && JasCallToldInRun(line)) return;
  if constexpr (jasprofile::kConsole) {
    if (!line.empty()) LogLineOnce(line);
    WriteJasConsoleError(std::cout, message);
  } else if (line.empty()) {
    ShowMessageBox("JAS Parsing Error", message, MsgButtons::Ok, MsgIcon::Warning);
  } else {
    // The box comes once for the place too: a call in a sequence that never waits, or in a script run every
    // frame, would otherwise hold the game on its box.
    ShowBoxOnce("jas call\n" + line, "JAS Parsing Error", message, line);
  }
}

void ReportJasRunLimit(std::string message) {
  if constexpr (jasprofile::kConsole)
    WriteJasConsoleError(std::cout, message);
  else
    ShowMessageBox("JAS Parsing Error", message, MsgButtons::Ok, MsgIcon::Warning);
}

void ReportJasErrorOnce(const std::string& cause, std::string message) {
  const std::string line = JasCallPlaceLine(message);
  if (!line.empty() && JasCallToldInRun(line)) return;
  if constexpr (jasprofile::kConsole) {
    if (!line.empty()) LogLineOnce(line);
    WriteJasConsoleError(std::cout, message);
  } else {
    ShowBoxOnce("jas once\n" + cause, "JAS Parsing Error", message, line);
  }
}

namespace {

thread_local std::uint64_t t_namedRunFailures = 0;

}  // namespace

std::uint64_t JasNamedRunFailures() { return t_namedRunFailures; }

void ReportJasRunFailure(const std::string& name, std::string_view text, std::size_t offset, CJasTextPlace place,
                         bool readable) {
  const std::string message = "Error In " + name;
  if (!name.empty()) ++t_namedRunFailures;
  if constexpr (jasprofile::kConsole) {
    WriteJasConsoleError(std::cout, message);
    if (readable && !name.empty()) WriteJasStopPlace(std::cerr, name, text, offset, place);
  } else if (name.empty()) {
    // A script without a name cannot be told from another: its box comes every time.
    ReportJasError(message);
  } else {
    const std::string key =
        "jas run\n" + name + '\0' + std::to_string(offset) + '\0' + std::string(readable ? text : std::string_view());
    if (ShowBoxOnce(key, "JAS Parsing Error", message) && readable)
      WriteJasStopPlace(std::cerr, name, text, offset, place);
  }
}

#if MORVANE_JAS_GAME_EXTRAS
// Order in which admitted types are named in a complaint.
static const std::uint32_t kNamedTypes[] = {kJasNumber, kJasString,  kJasContainer, kJasPointer,
                                            kJasVector, kJasFunction, kJasVoidType};

int CheckJasArgs(const CJasCall& call, const std::string& name, int minArgs, int maxArgs,
                 const std::int32_t* masks) {
  const long long n = static_cast<long long>(call.args.size());
  if (n < minArgs || n > maxArgs) {
    std::string message = "JAS " + name + ": Requires ";
    if (minArgs == maxArgs)
      message += "Exactly " + std::to_string(minArgs) + (minArgs == 1 ? " Arg." : " Args.");
    else
      message += std::to_string(minArgs) + " To " + std::to_string(maxArgs) + (maxArgs == 1 ? " Arg." : " Args.");
    ReportJasError(message);
    return -1;
  }
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const std::uint32_t mask = static_cast<std::uint32_t>(masks[i]);
    if (call.args[i].GetType() & mask) continue;
    std::string message = "JAS " + name + ": Arg " + std::to_string(i + 1) + " Must Be A ";
    bool first = true;
    for (std::uint32_t code : kNamedTypes) {
      if (!(mask & code)) continue;
      if (!first) message += " Or A ";
      message += JasTypeName(code);
      first = false;
    }
    message += ".";
    ReportJasError(message);
    return -1;
  }
  return 1;
}
#endif
