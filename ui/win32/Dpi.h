#pragma once

#include <windows.h>

#include "ui/DisplayScale.h"

namespace kolv2::ui::win32 {

// The DPI the program draws a window at: its monitor's own, the program being per-monitor DPI
// aware (its manifest says so); the system's where Windows cannot tell per window (before
// Windows 10, 1607).
UINT WindowDpi(HWND hwnd);
// The system's DPI: that of the main monitor when the program started.
UINT SystemDpi();
inline DisplayScale ScaleOf(HWND hwnd) { return DisplayScale::FromDpi(static_cast<int>(WindowDpi(hwnd))); }

// The outer rectangle of a window whose client area is `client`, with the frame metrics of a
// monitor of that DPI.
RECT FrameForClient(const RECT& client, DWORD style, UINT dpi);

}  // namespace kolv2::ui::win32
