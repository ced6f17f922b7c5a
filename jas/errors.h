#pragma once
// The one reporter of script errors and the shared checker of a built-in's arguments.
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

// Where the reading of a script stopped, for the person who has to mend it: one line with the script's
// name, the line and column (both from 1) of `offset` in the text and the start of that line, e.g.
//   settings.jas: reading stopped at line 12, column 14: *cam_fov = 4O;
void WriteJasStopPlace(std::ostream& out, const std::string& name, std::string_view text, std::size_t offset);

#if MORVANE_JAS_GAME_EXTRAS
// Checks the argument count (min..max) and each present argument's type against masks[i] (the OR of
// the admitted type codes; masks must have maxArgs entries). Reports the first problem and returns -1,
// else returns 1.
int CheckJasArgs(const CJasCall& call, const std::string& name, int minArgs, int maxArgs,
                 const std::int32_t* masks);
#endif
