#pragma once

#include "ui/Toolkit.h"

namespace kolv2::ui::win32 {

// The version in the running program's own version resource: major, minor and revision (the
// fourth field). 0.0.0 when the resource is missing, rather than a made-up number.
Toolkit::Version ReadVersionResource();

}  // namespace kolv2::ui::win32
