// Kept apart from the toolkit: Xlib's headers define macros (None, Bool, Status) that clash
// with the launcher's own names.
#include "ui/sdl/DesktopScale.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#endif

namespace kolv2::ui::sdl {
namespace {

// The Xft.dpi resource of the X display, as text; empty when there is none.
std::string XftDpi() {
  std::string value;
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return value;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return value;
  // The desktop's resources as xrdb put them on the root window when the display was opened.
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue found{};
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &found) && found.addr != nullptr) {
        value.assign(found.addr, found.size > 0 ? found.size - 1 : 0);
        value = value.c_str();  // the value's size counts its terminating zero
      }
      XrmDestroyDatabase(database);
    }
  }
  XCloseDisplay(display);
#endif
  return value;
}

}  // namespace

DisplayScale ReadDesktopScale() {
  const char* gdkScale = std::getenv("GDK_SCALE");
  return DesktopScaleFrom(gdkScale != nullptr ? gdkScale : "", XftDpi());
}

}  // namespace kolv2::ui::sdl
