#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "ui/WindowModel.h"
#include "ui/sdl/Painter.h"

namespace kolv2::ui::sdl {

// The tooltip of the window that has tooltips, drawn into that window's client area: it
// appears once the pointer has rested over a control with a tip, and goes after a while, on
// a click, a key, a box or when the pointer leaves. It owns what it shows and when.
class Tooltip {
 public:
  // The pointer moved to (x, y) in `window` (layout pixels), where the window's tip is `tip`
  // (empty: none).
  // Keeps a shown tip while the pointer stays over its control; otherwise starts the wait
  // anew. True when a shown tip went and the window needs a repaint.
  bool PointerAt(WindowId window, std::string_view tip, int x, int y);
  // The window the tip belongs to: the one where the pointer last moved with tooltips.
  std::optional<WindowId> Window() const { return window_; }
  // Puts the tip away, shown or pending; true when one was shown (the window needs a repaint).
  bool Hide();
  bool Shown() const { return shown_; }
  bool Active() const { return shown_ || pending_; }

  // Milliseconds until Tick has something to do; -1: nothing waits.
  int MillisecondsToNextTimer() const;
  // Shows a tip whose wait has passed, asking `window` what is under the pointer now (it may
  // have changed while it rested), or hides one shown long enough. True when the window needs
  // a repaint. `windowShown`: the window is on the screen at all.
  bool Tick(const WindowModel& window, bool windowShown);

  // Draws the shown tip below the pointer, inside the window's client area (`target`), at the
  // painter's scale and in its font.
  void Paint(SDL_Surface* target, Painter& painter) const;

 private:
  std::optional<WindowId> window_;
  bool pending_ = false;  // the pointer rests; show when the delay has passed
  bool shown_ = false;
  Uint32 since_ = 0;  // when the rest began, or when the tip was shown
  int x_ = 0;
  int y_ = 0;
  std::string text_;
};

}  // namespace kolv2::ui::sdl
