#pragma once

#include <windows.h>

#include "ui/DisplayScale.h"
#include "ui/Toolkit.h"

namespace kolv2::ui::win32 {

class Win32Toolkit;

// One real top-level window and the input state that belongs to it.
struct Surface {
  Win32Toolkit* toolkit = nullptr;
  WindowId id = WindowId::Main;
  HWND hwnd = nullptr;
  bool buttonDown = false;  // a left button press began in this window
  DisplayScale scale;       // its monitor's: device pixels per pixel of the layout
};

}  // namespace kolv2::ui::win32
