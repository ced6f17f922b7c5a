/*
 * Writes text to standard output in pieces that end at each newline, flushing after each piece;
 * the line and error printers only add their framing and pass the text on to ConsolePrint.
 */
#include "model_compiler/model_errors.h"

#include <iostream>

void ConsolePrint(const std::string& text) {
  std::size_t from = 0;
  for (std::size_t newline = text.find('\n'); newline != std::string::npos; newline = text.find('\n', from)) {
    std::cout.write(text.data() + from, static_cast<std::streamsize>(newline + 1 - from));
    std::cout.flush();
    from = newline + 1;
  }
  std::cout.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
  std::cout.flush();
}

void ConsoleLine(const std::string& text) { ConsolePrint(text + "\n"); }

void ReportModelError(const std::string& message) { ConsolePrint("\nModel Loading Error: " + message + "\n"); }
