#pragma once
// The read-or-set step that avar (on the action variables) and lvar (on a script's local variables)
// share, after each has checked its own arguments: name (String) and an optional Number or String.
// A value of the other kind replaces the variable; a missing variable is created (a string "" or the
// number 0) with its save flag set; the result is the variable's value afterwards.
#include <cstddef>
#include <limits>

#include "jas/framework.h"
#include "jas/globals.h"

// False, nothing changed and no result, when the variable is missing and the table holds `most` variables
// or more already.
bool ReadOrSetScriptVariable(CJasGlobals& table, CJasCall& call,
                             std::size_t most = std::numeric_limits<std::size_t>::max());
