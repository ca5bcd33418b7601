#pragma once

#include <windows.h>

#include "CheckBox.h"
#include "Input.h"
#include "Music.h"
#include "Painter.h"
#include "Pictures.h"
#include "Surface.h"
#include "Tooltip.h"
#include "ui/Toolkit.h"
#include "ui/Windows.h"

namespace kolv2::ui::win32 {

// The window models on native Win32, wired from small parts: two top-level windows (Surface)
// whose messages this class routes, the Painter, the main window's CheckBox and Tooltip, the
// Input that feeds the models and mirrors the capture, message boxes (MessageBox), MCI music
// (MciMusic) and the shell. Every input is handed to the models, which decide; the back end
// only mirrors their state.
class Win32Toolkit final : public Toolkit {
 public:
  explicit Win32Toolkit(HINSTANCE instance);
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  // The models this back end draws and feeds. Set once, before the program's Main runs.
  void Attach(Windows& windows);

  // Dispatches messages for as long as any launcher window exists.
  void RunMessageLoop();

  // Toolkit
  BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) override;
  void WindowLoaded(WindowId window) override;
  void WindowShown(WindowId window) override;
  void WindowHidden(WindowId window) override;
  void WindowDestroyed(WindowId window) override;
  void ControlChanged(WindowId window, const Control& control) override;
  void RepaintNow(WindowId window, const Control& control) override;
  void CaptureChanged(bool held) override;
  void FocusChanged(WindowId window) override;
  int SendMusicCommand(std::string_view command) override;
  void OpenUrl(std::string_view address) override;
  Version LauncherVersion() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam);
  // A message of the window's own life (paint, focus, activation, close, destruction). True
  // when it is handled, with `result`; false: the default procedure takes it.
  bool WindowMessage(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool Activate(Surface& surface, WPARAM wParam, LPARAM lParam, LRESULT& result);
  Surface& SurfaceOf(WindowId window) { return window == WindowId::Main ? main_ : info_; }
  // Sizes the window so that its client area is the model's at the surface's scale.
  void FitClient(Surface& surface);
  // The window moved to a monitor of another DPI: everything at the new scale.
  void DpiChanged(Surface& surface, UINT dpi, const RECT& suggested);

  HINSTANCE instance_;
  Windows* windows_ = nullptr;
  GdiPlusSession gdiPlus_;
  Surface main_;
  Surface info_;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  Painter painter_;
  Tooltip tooltip_;
  Input input_;
  CheckBox checkBox_;
  MciMusic music_;
  bool showing_ = false;  // inside WindowShown: its activation is the model's own
};

}  // namespace kolv2::ui::win32
