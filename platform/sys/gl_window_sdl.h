#pragma once
// For the rest of the platform layer only (event pump, cursor, key maps): the SDL window behind glwin.
#include <SDL.h>

namespace glwin {
// The live window, or null.
SDL_Window* SdlWindow();
// Gives the window a black background, so that the X server clears to black whatever another window (a
// message box) uncovers while the game does not draw; nothing on a display that is not X11.
void ClearExposedToBlack(SDL_Window* window);
}  // namespace glwin
