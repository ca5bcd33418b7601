#pragma once

#include <windows.h>

#include <array>
#include <string_view>

#include "Pictures.h"
#include "ui/WindowModel.h"

namespace kolv2::ui::win32 {

// Draws a window as its model says: the background picture, then every shown highlight image
// and text label from bottom to top (the check box is a real window and draws itself). Holds
// the decoded pictures and the label fonts. Needs a started GdiPlusSession for its whole life.
class Painter {
 public:
  explicit Painter(HINSTANCE instance);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Answers WM_PAINT for `hwnd`; with no model (the models are gone) the window shows black.
  void Paint(HWND hwnd, const WindowModel* window);
  // The client pixels that a control covers when drawn: an image may be larger than its
  // rectangle.
  RECT DrawnRect(const Control& control) const;

 private:
  struct NamedPicture {
    std::string_view name;
    Picture picture;
  };
  void PaintWindow(HDC dc, const WindowModel& window);
  void DrawLabel(HDC dc, const Control& control, HFONT font, COLORREF colour);
  const Picture* Find(std::string_view name) const;

  HFONT statusFont_ = nullptr;
  HFONT versionFont_ = nullptr;
  std::array<NamedPicture, 7> pictures_;
};

// A rectangle in twips as client pixels, each edge at its nearest pixel.
RECT PixelRect(const TwipRect& rect);

}  // namespace kolv2::ui::win32
