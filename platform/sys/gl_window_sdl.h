#pragma once
// For the rest of the platform layer only (event pump, cursor, key maps): the SDL window behind glwin.
#include <SDL.h>

namespace glwin {
// The live window, or null.
SDL_Window* SdlWindow();
}  // namespace glwin
