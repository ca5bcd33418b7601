#pragma once

#include <string>

namespace kolv2::ui::sdl {

// Hands `address` to the desktop's opener (xdg-open) as one argument, without a shell, and
// returns at once without waiting for it. A missing opener or browser is not reported.
void OpenInBrowser(const std::string& address);

}  // namespace kolv2::ui::sdl
