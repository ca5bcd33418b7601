/*
 * Works out the DPI to draw a window at and the outer frame for a given client rectangle. It
 * prefers user32's per-window functions, looked up by name at run time, and falls back to the
 * system DPI and the DPI-unaware frame calculation.
 */
#include "Dpi.h"

namespace kolv2::ui::win32 {
namespace {

// Looked up at run time: the program still starts on Windows versions without them.
template <typename Function>
Function User32Function(const char* name) {
  // Only finds user32 when it is already loaded into the process; nothing is loaded here.
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

}  // namespace

UINT SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // 96 also stands in when the screen reports zero or less.
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT WindowDpi(HWND hwnd) {
  // Looked up once, on the first call, and kept for the process's life.
  static const auto forWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (forWindow != nullptr && hwnd != nullptr) {
    const UINT dpi = forWindow(hwnd);
    if (dpi > 0) return dpi;
  }
  return SystemDpi();
}

RECT FrameForClient(const RECT& client, DWORD style, UINT dpi) {
  static const auto adjust = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame = client;
  if (adjust == nullptr || adjust(&frame, style, FALSE, 0, dpi) == FALSE) {
    // Restored from `client` so the fallback starts from the client rectangle, whether the per-DPI
    // call was missing or failed.
    frame = client;
    AdjustWindowRectEx(&frame, style, FALSE, 0);
  }
  return frame;
}

}  // namespace kolv2::ui::win32
