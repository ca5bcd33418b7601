#pragma once

#include <SDL.h>

namespace kolv2::ui::sdl {

// Leaves a new window's position to the window manager, as for any new window of the desktop.
// Call it before the window is first shown. Does nothing where the window system offers no
// such choice.
void LetWindowManagerPlace(SDL_Window* window);

// Marks a new window, before it is first shown, as a modal dialog (a message box) transient
// for `owner` (none: for no window), so that a window manager decorates and stacks it as one
// over its owner. Does nothing where the window system has no such marks.
void MarkAsModalDialog(SDL_Window* window, SDL_Window* owner);

}  // namespace kolv2::ui::sdl
