#pragma once
// Names handed to the file calls that create, clear, delete or write come from settings, saves, levels,
// scripts and peers. Whatever they say, those calls may only reach inside the game's root folder: the folder
// the game runs in (declared once at start-up), or the working folder when none is declared (tools, tests
// and fuzz targets work inside it). Every such call takes its name through ResolveConfinedPath.
#include <string>

// Declares the root folder ("\" or "/" separators, a trailing separator or not). An empty text withdraws
// the declaration, so the working folder at the time of each call is the root again.
void SetFileRoot(const std::string& folder);

// The root as declared; empty when none is.
std::string DeclaredFileRoot();

// The rule. A name passes when, after "\" is converted and letter case is resolved:
//  - it holds no NUL or other control byte (a NUL would cut the name short at the system call);
//  - it has no ".." component;
//  - relative names lie below the working folder, absolute ones begin with the root, and either way the
//    place it reaches lies strictly inside the root: every symbolic link on the way is followed and must
//    land inside too (a dangling link is refused, since creating through it would make its target);
//  - it is not the root itself ("", ".", the root's own path), which must never be cleared or replaced.
// On success `resolved` is the path to hand to the system: links resolved, as checked, with a trailing "/"
// kept. On refusal `resolved` is cleared, and the caller reports its own failure and touches nothing.
bool ResolveConfinedPath(const std::string& name, std::string& resolved);

// The same rule as a plain check.
bool IsConfinedPath(const std::string& name);
