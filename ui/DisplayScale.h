#pragma once

#include <string_view>

namespace kolv2::ui {

// The desktop's scale: how many device pixels show one pixel of the windows' layout. A back end
// sizes and draws its windows by it and maps device pixels back to the models' pixels by it; the
// models never see device pixels.
class DisplayScale {
 public:
  DisplayScale() = default;
  // Factors below 1 count as 1: the pictures are never drawn smaller than they were made.
  explicit DisplayScale(double factor);
  // From a screen's dots per inch, 96 being a factor of 1.
  static DisplayScale FromDpi(int dpi) { return DisplayScale(dpi / 96.0); }

  double Factor() const { return factor_; }
  // A length or position of the layout in device pixels, to the nearest.
  int ToDevice(int modelPixels) const;
  // The layout pixel that holds a device pixel (any int, also far outside the window).
  int ToModel(int devicePixels) const;

 private:
  double factor_ = 1.0;
};

// The scale a Linux desktop asks for: GDK_SCALE where it is set to a whole number from 1 up
// (the toolkits' own setting), otherwise the X resource Xft.dpi divided by 96, otherwise 1.
// Empty text stands for a setting that is not there; text that is not a number is ignored.
DisplayScale DesktopScaleFrom(std::string_view gdkScale, std::string_view xftDpi);

}  // namespace kolv2::ui
