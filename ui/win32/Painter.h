#pragma once

#include <windows.h>

#include <array>
#include <string_view>

#include "Pictures.h"
#include "ui/DisplayScale.h"
#include "ui/WindowModel.h"

namespace kolv2::ui::win32 {

// Draws a window as its model says, at its monitor's scale: the background picture, then every
// shown highlight image and text label from bottom to top (the check box is a real window and
// draws itself), and the frame round the focused control. Pictures are scaled smoothly, the
// labels' text drawn in fonts of the scaled size. Holds the decoded pictures and the label
// fonts. Needs a started GdiPlusSession for its whole life.
class Painter {
 public:
  explicit Painter(HINSTANCE instance);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Answers WM_PAINT for `hwnd`; with no model (the models are gone) the window shows black.
  // `focusShown`: the window has the keyboard, so its focused control is framed.
  void Paint(HWND hwnd, const WindowModel* window, const DisplayScale& scale, bool focusShown);
  // The client pixels that a control covers when drawn: an image may be larger than its
  // rectangle, the focus frame lies round it.
  RECT DrawnRect(const Control& control, const DisplayScale& scale) const;

 private:
  struct NamedPicture {
    std::string_view name;
    Picture picture;
  };
  void PaintWindow(HDC dc, const WindowModel& window, const DisplayScale& scale, bool focusShown);
  void DrawLabel(HDC dc, const Control& control, const DisplayScale& scale, HFONT font, COLORREF colour);
  const Picture* Find(std::string_view name) const;
  // The label fonts at a scale, made on first use.
  struct Fonts {
    int statusHeight = 0;
    HFONT status = nullptr;
    HFONT version = nullptr;
  };
  const Fonts& FontsFor(const DisplayScale& scale);
  void FreeFonts(Fonts& fonts);

  std::array<Fonts, 2> fonts_;  // the two windows may sit on monitors of different scales
  std::array<NamedPicture, 7> pictures_;
};

// A rectangle in twips as client pixels, each edge at its nearest pixel.
RECT PixelRect(const TwipRect& rect);
// That rectangle in device pixels at a scale.
RECT DeviceRect(const TwipRect& rect, const DisplayScale& scale);

}  // namespace kolv2::ui::win32
