#pragma once

#include "ui/DisplayScale.h"

namespace kolv2::ui::sdl {

// The scale the desktop asks for, read now: GDK_SCALE, else the X resource Xft.dpi of the
// display SDL uses (on X11 only), else 1. Needs SDL's video subsystem.
DisplayScale ReadDesktopScale();

}  // namespace kolv2::ui::sdl
