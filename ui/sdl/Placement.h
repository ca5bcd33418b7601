#pragma once

#include <SDL.h>

namespace kolv2::ui::sdl {

// Leaves a new window's position to the window manager, as for any new window of the desktop.
// Call it before the window is first shown. Does nothing where the window system offers no
// such choice.
void LetWindowManagerPlace(SDL_Window* window);

// Marks a new window, before it is first shown, as a modal dialog (a message box), so that a
// window manager decorates and stacks it as one over the window it is transient for. Does
// nothing where the window system has no such marks.
void MarkAsModalDialog(SDL_Window* window);

}  // namespace kolv2::ui::sdl
