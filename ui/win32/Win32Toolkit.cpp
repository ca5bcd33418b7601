#include "Win32Toolkit.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <string>

#include "Dpi.h"
#include "MessageBox.h"
#include "Resource.h"
#include "VersionResource.h"
#include "engine/win32/WinText.h"

namespace kolv2::ui::win32 {
namespace {

// How each window is made: its class and its frame.
struct WindowClass {
  const char* name;
  DWORD style;
};
constexpr WindowClass kMainClass{"Kolv2Modl", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX};
constexpr WindowClass kInfoClass{"Kolv2Info", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU};

const WindowClass& ClassOf(WindowId window) { return window == WindowId::Main ? kMainClass : kInfoClass; }

void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HICON big, HICON small) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = big;
  windowClass.hIconSm = small;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  RegisterClassExA(&windowClass);
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance)
    : instance_(instance), painter_(instance), input_(instance, main_, tooltip_) {
  main_.toolkit = this;
  main_.id = WindowId::Main;
  info_.toolkit = this;
  info_.id = WindowId::Info;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  bigIcon_ = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_KOLV2), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_KOLV2), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  RegisterWindowClass(instance, kMainClass.name, &WindowProc, bigIcon_, smallIcon_);
  RegisterWindowClass(instance, kInfoClass.name, &WindowProc, bigIcon_, smallIcon_);
}

Win32Toolkit::~Win32Toolkit() {
  // The models may be gone already: windows destroyed from here feed them nothing.
  windows_ = nullptr;
  input_.Attach(nullptr);
  for (Surface* surface : {&main_, &info_}) {
    if (surface->hwnd != nullptr) DestroyWindow(surface->hwnd);
  }
  // The classes hold this toolkit's icons: a later toolkit registers its own.
  UnregisterClassA(kMainClass.name, instance_);
  UnregisterClassA(kInfoClass.name, instance_);
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

void Win32Toolkit::Attach(Windows& windows) {
  windows_ = &windows;
  input_.Attach(&windows);
}

void Win32Toolkit::RunMessageLoop() {
  MSG message;
  while (windows_ != nullptr && windows_->AnyWindowExists()) {
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// ---- Toolkit ---------------------------------------------------------------------------

BoxAnswer Win32Toolkit::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  HWND owner = GetActiveWindow();
  if (owner == nullptr || (owner != main_.hwnd && owner != info_.hwnd)) owner = nullptr;

  // While the box is up the windows take no input and must not hold the mouse.
  input_.BoxOpened();
  tooltip_.Hide();
  input_.SyncCapture();
  const BoxAnswer answer = AskWithBox(owner, text, buttons, icon);
  input_.BoxClosed();
  main_.buttonDown = info_.buttonDown = false;
  input_.SyncCaptureAfterModels();
  return answer;
}

void Win32Toolkit::FitClient(Surface& surface) {
  // The frame metrics can differ from what was assumed: size the client exactly.
  const WindowModel& model = windows_->Window(surface.id);
  const int width = surface.scale.ToDevice(model.ClientWidth());
  const int height = surface.scale.ToDevice(model.ClientHeight());
  RECT client;
  GetClientRect(surface.hwnd, &client);
  if (client.right != width || client.bottom != height) {
    RECT outer;
    GetWindowRect(surface.hwnd, &outer);
    SetWindowPos(surface.hwnd, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32Toolkit::WindowLoaded(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd != nullptr) return;
  const WindowModel& model = windows_->Window(window);
  const WindowClass& windowClass = ClassOf(window);
  // Sized for the main monitor first; once the window exists, for the monitor it is on.
  const UINT systemDpi = SystemDpi();
  surface.scale = DisplayScale::FromDpi(static_cast<int>(systemDpi));
  const RECT frame = FrameForClient(
      RECT{0, 0, surface.scale.ToDevice(model.ClientWidth()), surface.scale.ToDevice(model.ClientHeight())},
      windowClass.style, systemDpi);

  const std::string caption(model.Caption());
  CreateWindowExA(0, windowClass.name, caption.c_str(), windowClass.style, CW_USEDEFAULT, CW_USEDEFAULT,
                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance_, &surface);
  if (surface.hwnd == nullptr) return;
  surface.scale = ScaleOf(surface.hwnd);
  FitClient(surface);
  // A window's check box is a real child window; the tooltip belongs to the window with tips.
  for (const Control& control : model.Controls()) {
    if (control.kind != ControlKind::CheckBox) continue;
    checkBox_.Create(surface, instance_, control, input_);
    input_.SetCheckBox(checkBox_.Handle());
  }
  if (model.HasTooltips()) tooltip_.Create(surface.hwnd, instance_, WindowDpi(surface.hwnd));
}

void Win32Toolkit::DpiChanged(Surface& surface, UINT dpi, const RECT& suggested) {
  surface.scale = DisplayScale::FromDpi(static_cast<int>(dpi));
  SetWindowPos(surface.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  FitClient(surface);
  const WindowModel& model = windows_->Window(surface.id);
  for (const Control& control : model.Controls()) {
    if (control.kind == ControlKind::CheckBox && &surface == &main_) checkBox_.Place(control);
  }
  if (&surface == &main_) tooltip_.SetDpi(dpi);
  InvalidateRect(surface.hwnd, nullptr, FALSE);
}

void Win32Toolkit::WindowShown(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) WindowLoaded(window);
  if (surface.hwnd == nullptr) return;
  showing_ = true;
  ShowWindow(surface.hwnd, SW_SHOW);
  SetForegroundWindow(surface.hwnd);
  if (&surface == &main_ && checkBox_.Handle() != nullptr) SetFocus(checkBox_.Handle());
  UpdateWindow(surface.hwnd);
  showing_ = false;
}

void Win32Toolkit::WindowHidden(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) return;
  if (&surface == &main_) tooltip_.Hide();
  ShowWindow(surface.hwnd, SW_HIDE);
  input_.SyncCaptureAfterModels();
}

void Win32Toolkit::WindowDestroyed(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) return;
  if (&surface == &main_) {
    tooltip_.Hide();
    if (GetCapture() == main_.hwnd) ReleaseCapture();
  }
  // This may run inside the window's own procedure; WM_NCDESTROY clears the handle, and every
  // caller checks it before touching the window again.
  DestroyWindow(surface.hwnd);
  // Wakes the message loop so that it sees when no window is left.
  PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void Win32Toolkit::ControlChanged(WindowId window, const Control& control) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) return;
  if (control.kind == ControlKind::CheckBox) {
    checkBox_.Update(control);
    return;
  }
  const RECT rect = painter_.DrawnRect(control, surface.scale);
  InvalidateRect(surface.hwnd, &rect, FALSE);
}

void Win32Toolkit::FocusChanged(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd != nullptr) InvalidateRect(surface.hwnd, nullptr, FALSE);
}

void Win32Toolkit::RepaintNow(WindowId window, const Control& control) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) return;
  const RECT rect = painter_.DrawnRect(control, surface.scale);
  RedrawWindow(surface.hwnd, &rect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Win32Toolkit::CaptureChanged(bool held) { input_.CaptureChanged(held); }

int Win32Toolkit::SendMusicCommand(std::string_view command) { return music_.Send(command); }

void Win32Toolkit::OpenUrl(std::string_view address) {
  // The shell's open operation, owned by the desktop so that no launcher window waits on it.
  ShellExecuteW(GetDesktopWindow(), L"open", WideText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

Toolkit::Version Win32Toolkit::LauncherVersion() { return ReadVersionResource(); }

// ---- Window procedure: each message to the part that handles it -------------------------

LRESULT CALLBACK Win32Toolkit::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* surface = static_cast<Surface*>(create->lpCreateParams);
    surface->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(surface));
  }
  auto* surface = reinterpret_cast<Surface*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (surface == nullptr || surface->hwnd != hwnd) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  return surface->toolkit->Handle(*surface, message, wParam, lParam);
}

LRESULT Win32Toolkit::Handle(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam) {
  // The parts that own a message take it first: pointer and keys, the tooltip's timers, what
  // the check box tells its parent; the rest is the window's life.
  // The window's handle as the message came: a handler may destroy the window and clear it.
  const HWND hwnd = surface.hwnd;
  LRESULT result = 0;
  if (input_.Handle(surface, message, wParam, lParam, result)) return result;
  if (message == WM_TIMER) {
    tooltip_.Timer(wParam, !input_.Blocked());
    return 0;
  }
  if (checkBox_.ParentMessage(message, wParam, lParam, result)) return result;
  if (WindowMessage(surface, message, wParam, lParam, result)) return result;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool Win32Toolkit::WindowMessage(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const HWND hwnd = surface.hwnd;
  const bool isMain = &surface == &main_;
  switch (message) {
    case WM_PAINT: {
      // The focused control is framed while the window (or its check box) has the keyboard.
      const HWND focus = GetFocus();
      const bool focusShown = focus != nullptr && (focus == hwnd || IsChild(hwnd, focus));
      painter_.Paint(hwnd, windows_ != nullptr ? &windows_->Window(surface.id) : nullptr, surface.scale, focusShown);
      result = 0;
      return true;
    }
    case WM_DPICHANGED:
      DpiChanged(surface, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      result = 0;
      return true;
    case WM_ERASEBKGND: result = 1; return true;  // the paint covers everything
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      if (isMain && checkBox_.Handle() != nullptr && IsWindowVisible(checkBox_.Handle())) {
        SetFocus(checkBox_.Handle());
        result = 0;
        return true;
      }
      return false;
    case WM_ACTIVATE: return Activate(surface, wParam, lParam, result);
    case WM_CLOSE:
      if (!input_.Blocked()) {
        Input::ModelCall call(input_);
        windows_->Window(surface.id).CloseBox();
      }
      result = 0;
      return true;
    case WM_ENDSESSION:
      if (isMain && wParam != 0 && windows_ != nullptr && windows_->Window(surface.id).Exists()) {
        Input::ModelCall call(input_);
        windows_->EndSession();
      }
      result = 0;
      return true;
    case WM_NCDESTROY:
      surface.hwnd = nullptr;
      surface.buttonDown = false;
      if (isMain) {
        checkBox_.Forget();
        input_.SetCheckBox(nullptr);
        tooltip_.Forget();
        input_.MainWindowGone();
      }
      return false;
    default: return false;
  }
}

bool Win32Toolkit::Activate(Surface& surface, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  InvalidateRect(surface.hwnd, nullptr, FALSE);  // the focus frame comes or goes
  // Losing the place of active window is what makes a later return an activation again.
  if (LOWORD(wParam) == WA_INACTIVE) {
    if (windows_ != nullptr) windows_->Window(surface.id).Deactivated();
    return false;
  }
  // Coming to a window from the main window counts as its activation; coming from another
  // program does not, and a show activates it through the model.
  if (&surface != &main_ && !showing_ && !input_.Blocked() && main_.hwnd != nullptr &&
      reinterpret_cast<HWND>(lParam) == main_.hwnd) {
    result = DefWindowProcA(surface.hwnd, WM_ACTIVATE, wParam, lParam);
    Input::ModelCall call(input_);
    windows_->Window(surface.id).Activated();
    return true;
  }
  return false;
}

}  // namespace kolv2::ui::win32
