#pragma once

#include <windows.h>
// Needs the types of windows.h.
#include <commctrl.h>

#include <string>
#include <string_view>

namespace kolv2::ui::win32 {

// The main window's tracking tooltip: a common-controls tooltip window with one tool, whose
// record it builds once and keeps. Its text is the model's tooltip at the pointer, shown after
// the pointer has rested there and hidden after the system's time or on a click, a key or a box.
class Tooltip {
 public:
  static constexpr UINT_PTR kShowTimer = 1;
  static constexpr UINT_PTR kHideTimer = 2;

  // Creates the tooltip window for `owner`, whose timers it uses, its text in the system's
  // tooltip font at the owner's DPI.
  void Create(HWND owner, HINSTANCE instance, UINT dpi);
  // The owner moved to a monitor of that DPI.
  void SetDpi(UINT dpi);
  ~Tooltip();
  // The owner is being destroyed, and the tooltip window with it.
  void Forget();

  // The pointer moved to where the model's tip is `tip` (empty: none): a new tip replaces the
  // old one and waits for the pointer to rest; the same tip, shown, stays.
  void PointerAt(std::string_view tip);
  // The wait is over: shows the tip below the pointer, unless the owner is hidden.
  void Show();
  // Hides the tip and stops both timers.
  void Hide();
  // The tip was shown long enough.
  void Expired();
  // A timer of the owner went off: the tooltip's own ones show the tip (when `mayShow`) or let
  // it expire. False for any other timer.
  bool Timer(UINT_PTR id, bool mayShow);

 private:
  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  TTTOOLINFOA tool_{};  // the one tool: tracked, absolutely placed, on the owner
  std::string text_;
  bool shown_ = false;
  HFONT font_ = nullptr;
};

}  // namespace kolv2::ui::win32
