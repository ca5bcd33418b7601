// Kept apart from the toolkit: Xlib's headers define macros (None, Bool, Status) that clash
// with the launcher's own names.
#include "ui/sdl/X11Desktop.h"

#include <SDL_syswm.h>

#include <string_view>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#endif

namespace kolv2::ui::sdl {

std::string XftDpiResource() {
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

// SDL 2 marks every new X11 window's position as chosen by the user, so a window manager puts
// it exactly there: both windows would open in the middle of the screen, one over the other.
// Without the mark the window manager places them as it places any new window; it reads the
// hints when the window is first mapped.
void LetWindowManagerPlace(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied) != 0) {
    hints->flags &= ~(USPosition | PPosition);
    XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
    XFlush(info.info.x11.display);
  }
  XFree(hints);
#else
  (void)window;
#endif
}

void MarkAsModalDialog(SDL_Window* window, SDL_Window* owner) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  SDL_SysWMinfo ownerInfo;
  SDL_VERSION(&ownerInfo.version);
  // SDL 2's own modal mark leaves the transient hint pointing at the root window.
  if (owner != nullptr && SDL_GetWindowWMInfo(owner, &ownerInfo) == SDL_TRUE && ownerInfo.subsystem == SDL_SYSWM_X11) {
    XSetTransientForHint(display, xwindow, ownerInfo.info.x11.window);
  }
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  // Read by the window manager when the window is mapped; later changes would be requests.
  Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<unsigned char*>(&modal), 1);
  XFlush(display);
#else
  (void)window;
  (void)owner;
#endif
}

}  // namespace kolv2::ui::sdl
