#pragma once

#include <string>

namespace kolv2::ui::sdl {

// The game folder may have come from Windows, where names differ from what the launcher asks
// for only in letter case. Returns `path` itself when it exists; otherwise the existing path
// whose components match `path`'s without regard to ASCII case (an exact component wins over
// a case variant). Returns `path` unchanged when no such path exists.
std::string ResolveLetterCase(const std::string& path);

}  // namespace kolv2::ui::sdl
