/*
 * Reads the desktop's two scale hints, GDK_SCALE and the X resource Xft.dpi, and lets
 * DesktopScaleFrom choose the scale.
 */
#include "ui/sdl/DesktopScale.h"

#include <cstdlib>

#include "ui/sdl/X11Desktop.h"

namespace kolv2::ui::sdl {

DisplayScale ReadDesktopScale() {
  const char* gdkScale = std::getenv("GDK_SCALE");
  // An unset GDK_SCALE is passed on as empty text rather than null.
  return DesktopScaleFrom(gdkScale != nullptr ? gdkScale : "", XftDpiResource());
}

}  // namespace kolv2::ui::sdl
