#pragma once

#include <string_view>

#include "engine/WindowSide.h"

namespace kolv2::ui::sdl {

// Shows a modal SDL message box captioned "Kolv2", centred on the display, and waits for it.
// Escape and the close box answer Cancel on a Yes/No/Cancel box (Ok on an Ok box); Return
// answers Yes. Where no box can be shown the text goes to standard error and the answer is
// the one Escape gives.
BoxAnswer ShowMessageBox(std::string_view text, BoxButtons buttons, BoxIcon icon);

}  // namespace kolv2::ui::sdl
