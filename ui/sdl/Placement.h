#pragma once

#include <SDL.h>

namespace kolv2::ui::sdl {

// Leaves a new window's position to the window manager, as for any new window of the desktop.
// Call it before the window is first shown. Does nothing where the window system offers no
// such choice.
void LetWindowManagerPlace(SDL_Window* window);

}  // namespace kolv2::ui::sdl
