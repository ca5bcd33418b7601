#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "Pictures.h"
#include "ui/Toolkit.h"
#include "ui/Windows.h"

namespace kolv2::ui::win32 {

// The window models on native Win32: two top-level windows that draw what the models show,
// one real check box, a tracking tooltip, the hand cursor, message boxes, MCI and the shell.
// Every input is handed to the models, which decide; this class only mirrors their state.
class Win32Toolkit final : public Toolkit {
 public:
  explicit Win32Toolkit(HINSTANCE instance);
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  // The models this back end draws and feeds. Set once, before the program's Main runs.
  void Attach(Windows& windows) { windows_ = &windows; }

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
  int SendMusicCommand(std::string_view command) override;
  void OpenUrl(std::string_view address) override;
  Version LauncherVersion() override;

 private:
  // One real top-level window and the input state that belongs to it.
  struct Surface {
    Win32Toolkit* toolkit = nullptr;
    WindowId id = WindowId::Modl;
    HWND hwnd = nullptr;
    bool buttonDown = false;  // a left button press began in this window
  };

  // Marks a call into the models. When the outermost one returns, the real mouse capture is
  // brought in line with the model's: a release and a retake within one call (the capture
  // windows' leave-and-reenter dance) must not reach the window system, whose release would
  // report a fresh pointer move and start the dance again.
  class ModelCall {
   public:
    explicit ModelCall(Win32Toolkit& toolkit) : toolkit_(toolkit) { ++toolkit_.modelDepth_; }
    ~ModelCall() {
      if (--toolkit_.modelDepth_ == 0) toolkit_.SyncCapture();
    }
    ModelCall(const ModelCall&) = delete;
    ModelCall& operator=(const ModelCall&) = delete;

   private:
    Win32Toolkit& toolkit_;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CheckBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam);

  Surface& SurfaceOf(WindowId window) { return window == WindowId::Modl ? modl_ : info_; }
  bool Alive(const Surface& surface, HWND hwnd) const { return surface.hwnd == hwnd && hwnd; }
  bool InputBlocked() const { return boxDepth_ > 0 || windows_ == nullptr; }

  void CreateCheckBox();
  void CreateTooltip();

  // Input, in client pixels of the surface's window.
  void PointerMoved(Surface& surface, POINT client);
  void ButtonDown(Surface& surface);
  void ButtonUp(Surface& surface);
  void WatchPointer();
  void SyncCapture();
  void SetCursorAt(WindowId window, POINT client);

  // The tooltip follows the model: its text is the model's tooltip at the pointer, shown after
  // the pointer has rested there.
  void TooltipPointer(POINT client);
  void ShowTip();
  void HideTip();

  void Paint(Surface& surface);
  void PaintModl(HDC dc);
  void PaintInfo(HDC dc);
  void DrawLabel(HDC dc, const Control& control, HFONT font, COLORREF colour);
  const Picture* ImageOf(const Control& control) const;
  RECT DrawnRect(const Control& control) const;

  HINSTANCE instance_;
  Windows* windows_ = nullptr;
  GdiPlusSession gdiPlus_;
  Surface modl_;
  Surface info_;
  HWND checkBox_ = nullptr;
  WNDPROC checkBoxDefault_ = nullptr;
  HWND tooltip_ = nullptr;
  std::string tipText_;
  bool tipShown_ = false;

  int modelDepth_ = 0;
  int boxDepth_ = 0;
  bool showing_ = false;       // inside WindowShown: its activation is the model's own
  bool wantCapture_ = false;   // the model's capture, mirrored by SyncCapture
  bool watching_ = false;      // the pointer is polled while the capture is held
  POINT lastPointer_{-1, -1};  // the main window's last pointer position given to the model

  HCURSOR handCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HFONT statusFont_ = nullptr;
  HFONT versionFont_ = nullptr;
  Picture modlBackground_;
  Picture infoBackground_;
  struct NamedPicture {
    std::string_view name;
    Picture picture;
  };
  std::array<NamedPicture, 5> highlights_;
  // For tests: when the environment variable KOLV2_MCI_LOG names a file, every music command
  // and its mciSendStringW result are appended to it, one "command<TAB>result" line each.
  std::string musicLog_;
};

}  // namespace kolv2::ui::win32
