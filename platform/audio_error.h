#pragma once
// Every problem of the sound classes is shown the same way: a box captioned "Audio Error" with the error
// icon.
#include <string>

void ShowAudioError(const std::string& text);
