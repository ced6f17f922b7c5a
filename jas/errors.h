#pragma once
// The one reporter of script errors and the shared checker of a built-in's arguments.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "jas/profile.h"

struct CJasCall;

// Shows the message in a box captioned "JAS Parsing Error" (OK, warning icon); the console build
// prints it on standard output instead.
void ReportJasError(std::string message);

// The console form of a report: a line break, then "JAS Parsing Error: " + message and a line break,
// flushed after each line break.
void WriteJasConsoleError(std::ostream& out, const std::string& message);

#if MORVANE_JAS_GAME_EXTRAS
// Checks the argument count (min..max) and each present argument's type against masks[i] (the OR of
// the admitted type codes; masks must have maxArgs entries). Reports the first problem and returns -1,
// else returns 1.
int CheckJasArgs(const CJasCall& call, const std::string& name, int minArgs, int maxArgs,
                 const std::int32_t* masks);
#endif
