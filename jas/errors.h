#pragma once
// The one reporter of script errors and the shared checker of a built-in's arguments.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "jas/profile.h"

struct CJasCall;

// Shows the message in a box captioned "JAS Parsing Error" (OK, warning icon); the console build
// prints it on standard output instead.
void ReportJasError(std::string message);

// The console form of a report: a line break, then "JAS Parsing Error: " + message and a line break,
// flushed after each line break.
void WriteJasConsoleError(std::ostream& out, const std::string& message);

// Where a script's text stands in the file it was read from (a term of a character file, an operation of
// a sequence): the line and column, both from 1, of its first character. A text with no such place (line
// 0) is its own file: its lines are counted from its start. `added` counts the characters its reader put
// before the text itself ("*s=" before a name), which are not in the file.
struct CJasTextPlace {
  int line = 0;
  int column = 0;
  int added = 0;
};

// The place of a text that its reader begins with `added` characters of its own.
inline CJasTextPlace JasPlaceAfter(CJasTextPlace place, std::size_t added) {
  place.added = static_cast<int>(added);
  return place;
}

// Where the reading of a script stopped, for the person who has to mend it: one line with the script's
// name, the line and column (both from 1) of `offset` in the text, counted in its file when `place` gives
// where the text stands there, and the start of that line, e.g.
//   settings.jas: reading stopped at line 12, column 14: *cam_fov = 4O;
// A stop inside what the reader added is said at the first thing the file gives.
void WriteJasStopPlace(std::ostream& out, const std::string& name, std::string_view text, std::size_t offset,
                       CJasTextPlace place = {});

// Reports a script run whose program did not match: "Error In " + the environment's name. A named
// script's box comes once for one cause (the same script stopping at the same place), later ones only
// counted, and the terminal is told once where its reading stopped (when `readable`): a script that
// runs every frame or every second would otherwise hold the game on its box.
void ReportJasRunFailure(const std::string& name, std::string_view text, std::size_t offset, CJasTextPlace place,
                         bool readable);

// How many failed runs of named scripts ReportJasRunFailure has reported on this thread: a reader that
// is about to report a term can tell whether a script of the term has named the mistake already.
std::uint64_t JasNamedRunFailures();

#if MORVANE_JAS_GAME_EXTRAS
// Checks the argument count (min..max) and each present argument's type against masks[i] (the OR of
// the admitted type codes; masks must have maxArgs entries). Reports the first problem and returns -1,
// else returns 1.
int CheckJasArgs(const CJasCall& call, const std::string& name, int minArgs, int maxArgs,
                 const std::int32_t* masks);
#endif
