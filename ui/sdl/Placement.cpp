// Kept apart from the toolkit: Xlib's headers define macros (None, Bool, Status) that clash
// with the launcher's own names.
#include "ui/sdl/Placement.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace kolv2::ui::sdl {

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

}  // namespace kolv2::ui::sdl
