#pragma once
// The compiler's console: every report and every line of its dialogue is printed on standard output, and a
// line break is a newline followed by a flush.
#include <string>

// The text as it stands, flushed after every newline in it and at its end.
void ConsolePrint(const std::string& text);
// The text, then a line break.
void ConsoleLine(const std::string& text = "");

// A line break, "Model Loading Error: " + message, a line break.
void ReportModelError(const std::string& message);
