#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "app/Version.h"
#include "engine/WindowSide.h"

namespace kolv2::ui {

enum class WindowId { Main, Info };
// Both windows, the main window first: the order in which a back end walks them, and looks for
// the one that owns a message box.
inline constexpr WindowId kWindowIds[] = {WindowId::Main, WindowId::Info};

inline constexpr int kTwipsPerPixel = 15;

// Tooltip timing on every back end, as the Windows defaults have it: a tip shows once the pointer
// has rested this long on its control, and goes again after the second span.
inline constexpr int kTooltipDelayMs = 500;
inline constexpr int kTooltipVisibleMs = 5000;

// A pointer position in client pixels as twips. Back ends report any int (beyond the screen
// while the capture is held); a position past the bound lies outside every window either way,
// and holding it there keeps the twips and every difference taken of them inside an int.
inline int TwipsFromPixels(int pixels) {
  constexpr int kFarPixels = 1 << 20;
  return std::clamp(pixels, -kFarPixels, kFarPixels) * kTwipsPerPixel;
}

// A control's rectangle in twips, relative to its window's client area.
struct TwipRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  // Hit test of a window: the point lies on the control's own area.
  // Wide arithmetic, so that no point and no rectangle can overflow it.
  bool Covers(int x, int y) const {
    const long long dx = static_cast<long long>(x) - left;
    const long long dy = static_cast<long long>(y) - top;
    return dx >= 0 && dx < width && dy >= 0 && dy < height;
  }
};

enum class ControlKind {
  Hotspot,     // transparent caption-less label that owns its rectangle for the pointer
  Image,       // highlight image, drawn from its picture at its exact size
  TextLabel,   // label that draws its text
  CheckBox,    // a real check box window
  CaptureBox,  // hidden text box that only serves as a mouse-capture window
};

enum class Cursor { Arrow, Hand };

// One control of a window, as the back end draws it and as the model routes events.
struct Control {
  std::string_view name;
  ControlKind kind;
  TwipRect rect;
  bool visible = false;
  Cursor cursor = Cursor::Arrow;
  std::string_view tooltip;
  std::string text;  // a text label's text
  int value = 0;     // the check box's value: 0 unticked, 1 ticked
  // The embedded picture that shows an image, or a text label with its text already drawn
  // ("EX.png"); empty where the back end draws the text itself.
  std::string_view picture = {};
};

// What a back end provides to the window models. The models hold all state and decide
// everything; a back end turns these calls into real windows, pictures, sound and boxes.
class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Modal message box captioned "Kolv2": while it is open the windows take no input, and
  // input that arrived meanwhile is dropped. Escape or the close box answer Cancel on a
  // Yes/No/Cancel box; Yes is its default button.
  virtual BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) = 0;

  // Window life. Loaded: the window exists but is hidden. Shown: visible and brought to
  // the front as the active window. Hidden: invisible, state kept. Destroyed: gone.
  virtual void WindowLoaded(WindowId window) = 0;
  virtual void WindowShown(WindowId window) = 0;
  virtual void WindowHidden(WindowId window) = 0;
  virtual void WindowDestroyed(WindowId window) = 0;

  // A control's visibility, text or value changed; the back end redraws when it can.
  virtual void ControlChanged(WindowId window, const Control& control) = 0;

  // The keyboard focus moved to another control of the window; the back end moves its mark.
  virtual void FocusChanged(WindowId /*window*/) {}

  // Repaints one control at once, while the caller keeps the thread.
  virtual void RepaintNow(WindowId window, const Control& control) = 0;

  // The main window's mouse capture was taken (true) or ended (false). A back end keeps
  // receiving pointer moves outside the window while it is held.
  virtual void CaptureChanged(bool held) = 0;

  // A multimedia command string: "open \"path\" type MPEGVideo alias TheSong wait",
  // "play TheSong", "stop TheSong", "close TheSong wait". Returns 0 on success, an error
  // code otherwise; the caller never looks at it.
  virtual int SendMusicCommand(std::string_view command) = 0;

  // Opens a web address in the user's browser and returns without waiting for it. A missing
  // browser is not reported: the launcher goes on either way.
  virtual void OpenUrl(std::string_view address) = 0;

  // The launcher's version: major, minor, revision. A back end with version information in
  // its executable reads it from there.
  struct Version {
    int major;
    int minor;
    int revision;
  };
  virtual Version LauncherVersion() { return {kVersionMajor, kVersionMinor, kVersionRevision}; }
};

}  // namespace kolv2::ui
