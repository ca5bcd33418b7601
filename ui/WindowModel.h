#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Toolkit.h"

namespace kolv2::ui {

// A window's controls in table order, as a range.
struct ControlTable {
  const Control* first = nullptr;
  size_t count = 0;
  const Control* begin() const { return first; }
  const Control* end() const { return first + count; }
};

// What a back end needs of either window: its look, its controls, and where its input goes.
// The main window and the information window both implement it, so that a back end handles
// "a window" once. Pointer positions are client pixels; the window turns them into twips.
class WindowModel {
 public:
  virtual ~WindowModel() = default;

  virtual WindowId Id() const = 0;
  // The window has been created and is not being destroyed.
  virtual bool Exists() const = 0;

  // Its look: the caption, the client area's size in pixels and the picture that fills it.
  virtual std::string_view Caption() const = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual std::string_view Background() const = 0;

  // Every control in table order.
  virtual ControlTable Controls() const = 0;
  // The controls a back end draws or places, from bottom to top; hidden ones included.
  virtual std::vector<const Control*> DrawingOrder() const = 0;
  // The topmost shown control at a point, or null.
  virtual const Control* ControlAt(int xPixel, int yPixel) const = 0;
  // The pointer's shape at a point.
  virtual Cursor CursorAt(int xPixel, int yPixel) const = 0;
  // Whether the window shows tooltips, and the one for the control at a point (empty: none).
  virtual bool HasTooltips() const { return false; }
  virtual std::string_view TooltipAt(int /*xPixel*/, int /*yPixel*/) const { return {}; }

  // Input: a pointer move (outside the window too, while it holds the capture), a click of
  // the left button, the close box. A window that ignores one does nothing.
  virtual void PointerMove(int xPixel, int yPixel) = 0;
  virtual void Click() = 0;
  virtual void CloseBox() = 0;

  // The keyboard. Tab (Shift+Tab: `backwards`) moves the focus to the next control of the
  // window's focus order, wrapping; Enter and the space bar act on the focused control as its
  // click does. A back end marks the focused control while the window has the keyboard.
  virtual void TabKey(bool /*backwards*/) {}
  virtual void EnterKey() {}
  virtual void SpaceBar() {}
  // The control with the keyboard focus; null when the window has none.
  virtual const Control* FocusedControl() const { return nullptr; }
  // The window became the active one coming from the main window, or lost that place.
  virtual void Activated() {}
  virtual void Deactivated() {}
};

}  // namespace kolv2::ui
