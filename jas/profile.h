#pragma once
// The script language is built in two profiles from the same sources:
//  - the game (default): math and logic sets, colorRGB, the shared argument checker, block comments,
//    script errors shown in a message box;
//  - the console profile of the model compiler (define MORVANE_JAS_CONSOLE_PROFILE): none of those
//    extras, and script errors are printed on standard output.
// This header is the only place that reads the switch; code tests the names below.

#ifdef MORVANE_JAS_CONSOLE_PROFILE
#define MORVANE_JAS_GAME_EXTRAS 0
#else
#define MORVANE_JAS_GAME_EXTRAS 1
#endif

namespace jasprofile {
// True in the model compiler's console build.
inline constexpr bool kConsole = !MORVANE_JAS_GAME_EXTRAS;
// Whether "/*" starts a comment (the console build knows only "//" comments).
inline constexpr bool kBlockComments = MORVANE_JAS_GAME_EXTRAS;
}  // namespace jasprofile
