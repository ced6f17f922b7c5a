#pragma once
// Text that came from a file (a name in a level, a save or a script), for a person to read in a box or on
// the terminal: a damaged file's bytes would otherwise be dropped or garbled there, or reach the terminal
// as raw control bytes. What is stored and looked up keeps the bytes as they are.
#include <string>
#include <string_view>

// The text with every byte that is not printable text written as \xNN (two hex digits, upper case):
// control bytes, DEL, and bytes that are not part of well-formed UTF-8 for a printable character (C1
// controls included). Printable ASCII and well-formed UTF-8 of other characters stay as they are. The
// control bytes listed in `kept` stay too (a box's line breaks).
std::string ReadableText(std::string_view text, std::string_view kept = {});
