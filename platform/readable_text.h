#pragma once
// Text that came from a file (a name in a level, a save or a script), for a person to read in a box or on
// the terminal: a damaged file's bytes would otherwise be dropped or garbled there, or reach the terminal
// as raw control bytes. What is stored and looked up keeps the bytes as they are.
#include <string>
#include <string_view>

// The text with every byte that is not printable text written as \xNN (two hex digits, upper case):
// control bytes, DEL, and bytes that are not part of well-formed UTF-8 for a printable character: the
// C1 controls, format characters (U+202E, which would turn the rest of a terminal's line around), private
// use, the line and paragraph separators and unassigned code points are written so byte for byte, as a
// lone byte is. Printable ASCII and well-formed UTF-8 of other characters stay as they are. The control
// bytes listed in `kept` stay too (a box's line breaks).
std::string ReadableText(std::string_view text, std::string_view kept = {});

// A name (a file's, say) as the game's own font shows it in a list, told apart from every other name: the
// font draws printable ASCII alone, so every other byte is written as \xNN, a letter of another alphabet
// too ("caf\xC3\xA9" for a well-formed "café", "caf\xE9" for a lone byte), and so are a backslash, which
// would make an escape of its own, and a blank at either end, which would not show.
std::string ReadableName(std::string_view name);
