#pragma once

#include <windows.h>

#include <string_view>

#include "engine/WindowSide.h"

namespace kolv2::ui::win32 {

// Shows a modal message box captioned "Kolv2" over `owner` (null: none) and waits for it.
// Escape and the close box answer Cancel on a Yes/No/Cancel box, whose default is Yes.
BoxAnswer AskWithBox(HWND owner, std::string_view text, BoxButtons buttons, BoxIcon icon);

}  // namespace kolv2::ui::win32
