#pragma once

#include <SDL.h>

#include <string>

// The one place of the SDL back end that talks to the X server through Xlib, for what SDL 2
// does not offer: each call does nothing (or answers empty) on another window system.
namespace kolv2::ui::sdl {

// The X resource Xft.dpi of the display SDL uses, as text; empty when there is none or SDL
// does not run on X11. Needs SDL's video subsystem.
std::string XftDpiResource();

// Leaves a new window's position to the window manager, as for any new window of the desktop.
// Call it before the window is first shown. Does nothing where the window system offers no
// such choice.
void LetWindowManagerPlace(SDL_Window* window);

// Marks a new window, before it is first shown, as a modal dialog (a message box) transient
// for `owner` (none: for no window), so that a window manager decorates and stacks it as one
// over its owner. Does nothing where the window system has no such marks.
void MarkAsModalDialog(SDL_Window* window, SDL_Window* owner);

}  // namespace kolv2::ui::sdl
