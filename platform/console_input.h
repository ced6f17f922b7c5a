#pragma once
// Console input of the model compiler: whole lines, and single keys. On a terminal a key is taken as it is
// pressed, without echo and without waiting for Enter; from a pipe or a file both are plain reads of the
// next bytes. Both read standard input directly, unbuffered, so lines and keys keep their order however
// they are mixed.
#include <functional>
#include <string>

// The next line without its line end ("\n" or "\r\n"). False when the input had already ended (the line is
// then empty); a last line without a line end is still a line.
bool ConsoleReadLine(std::string& line);

// The next key's byte (0-255), or -1 when the input has ended. A question asked by `ask` is written once a
// terminal is already taking single keys, so that a key pressed as soon as the question shows is neither
// echoed nor held back for Enter.
int ConsoleReadKey(const std::function<void()>& ask = {});
