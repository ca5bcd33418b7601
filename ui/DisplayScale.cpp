#include "DisplayScale.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace kolv2::ui {
namespace {

// No desktop asks for more: a larger number is a typing error, not a screen.
constexpr double kLargestFactor = 8.0;

// A number that fills the whole text (blanks around it allowed), or nothing.
bool ParseNumber(std::string_view text, bool wholeOnly, double& value) {
  const std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  if (wholeOnly) {
    const long whole = std::strtol(begin, &end, 10);
    value = static_cast<double>(whole);
  } else {
    value = std::strtod(begin, &end);
  }
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' && std::isfinite(value);
}

}  // namespace

DisplayScale::DisplayScale(double factor) {
  if (!(factor >= 1.0)) factor = 1.0;  // NaN included
  factor_ = factor > kLargestFactor ? kLargestFactor : factor;
}

int DisplayScale::ToDevice(int modelPixels) const { return static_cast<int>(std::lround(modelPixels * factor_)); }

int DisplayScale::ToModel(int devicePixels) const {
  return static_cast<int>(std::floor(static_cast<double>(devicePixels) / factor_));
}

DisplayScale DesktopScaleFrom(std::string_view gdkScale, std::string_view xftDpi) {
  double value = 0;
  if (ParseNumber(gdkScale, /*wholeOnly=*/true, value) && value >= 1) return DisplayScale(value);
  if (ParseNumber(xftDpi, /*wholeOnly=*/false, value) && value > 0) return DisplayScale(value / 96.0);
  return DisplayScale();
}

}  // namespace kolv2::ui
