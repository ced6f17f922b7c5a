#pragma once
// The settings file is edited by hand. Each of its numbers that sizes memory or work, or that the drawing
// takes, is brought to the nearest value the game can serve, and said once in a box that names the file,
// the setting and the value, before anything is made or drawn with it.
#include <string>
#include <vector>

class CJasGlobals;

// Serves the settings of `store` that the file `file` (the settings script just run into it) gave.
void ServeSettings(CJasGlobals& store, const std::string& file);

// The names of the settings ServeSettings serves, in the order it serves them.
std::vector<std::string> ServedSettingNames();
