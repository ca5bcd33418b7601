#include "Win32Toolkit.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Resource.h"
#include "engine/win32/WinText.h"

namespace kolv2::ui::win32 {
namespace {

constexpr const char* kModlClass = "Kolv2Modl";
constexpr const char* kInfoClass = "Kolv2Info";
constexpr const wchar_t* kBoxCaption = L"Kolv2";
constexpr int kCheckBoxId = 1;
constexpr UINT_PTR kTipShowTimer = 1;
constexpr UINT_PTR kTipHideTimer = 2;
constexpr UINT_PTR kCaptureWatchTimer = 3;
constexpr UINT kCaptureWatchPeriod = 50;  // milliseconds

constexpr DWORD kModlStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kInfoStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// Label fonts in pixels at the 15 twips per pixel the layout is drawn for: 8.25 pt and 9 pt.
constexpr int kStatusFontHeight = 11;
constexpr int kVersionFontHeight = 12;
constexpr COLORREF kStatusColour = RGB(192, 192, 192);
constexpr COLORREF kVersionColour = RGB(255, 255, 255);

struct HighlightResource {
  std::string_view name;
  int id;
};
constexpr std::array<HighlightResource, 5> kHighlightResources = {{
    {"EX", IDR_EX_PNG},
    {"INf", IDR_INF_PNG},
    {"MP", IDR_MP_PNG},
    {"SP", IDR_SP_PNG},
    {"AcT", IDR_ACT_PNG},
}};

// Nearest pixel of a twip position or length.
int ToPixels(int twips) { return (2 * twips + kTwipsPerPixel) / (2 * kTwipsPerPixel); }

RECT PixelRect(const TwipRect& rect) {
  const int left = ToPixels(rect.left);
  const int top = ToPixels(rect.top);
  return RECT{left, top, left + ToPixels(rect.width), top + ToPixels(rect.height)};
}

HFONT MakeFont(int pixelHeight, bool italic, const char* face) {
  LOGFONTA font{};
  font.lfHeight = -pixelHeight;
  font.lfWeight = FW_BOLD;
  font.lfItalic = italic ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectA(&font);
}

std::string EnvironmentValue(const char* name) {
  char buffer[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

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

Win32Toolkit::Win32Toolkit(HINSTANCE instance) : instance_(instance) {
  modl_.toolkit = this;
  modl_.id = WindowId::Modl;
  info_.toolkit = this;
  info_.id = WindowId::Info;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  handCursor_ = static_cast<HCURSOR>(LoadImageA(instance, MAKEINTRESOURCEA(IDC_HAND_POINTER), IMAGE_CURSOR, 0, 0, 0));
  arrowCursor_ = LoadCursor(nullptr, IDC_ARROW);
  if (handCursor_ == nullptr) handCursor_ = LoadCursor(nullptr, IDC_HAND);
  bigIcon_ = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_KOLV2), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_KOLV2), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  statusFont_ = MakeFont(kStatusFontHeight, false, "Comic Sans MS");
  versionFont_ = MakeFont(kVersionFontHeight, true, "Monotype Corsiva");

  modlBackground_ = Picture(instance, IDR_MODL_JPG);
  infoBackground_ = Picture(instance, IDR_INFO_JPG);
  for (size_t i = 0; i < kHighlightResources.size(); ++i) {
    highlights_[i].name = kHighlightResources[i].name;
    highlights_[i].picture = Picture(instance, kHighlightResources[i].id);
  }

  RegisterWindowClass(instance, kModlClass, &WindowProc, bigIcon_, smallIcon_);
  RegisterWindowClass(instance, kInfoClass, &WindowProc, bigIcon_, smallIcon_);
  musicLog_ = EnvironmentValue("KOLV2_MCI_LOG");
}

Win32Toolkit::~Win32Toolkit() {
  // The models may be gone already: windows destroyed from here feed them nothing.
  windows_ = nullptr;
  for (Surface* surface : {&modl_, &info_}) {
    if (surface->hwnd != nullptr) DestroyWindow(surface->hwnd);
  }
  // The classes hold this toolkit's icons: a later toolkit registers its own.
  UnregisterClassA(kModlClass, instance_);
  UnregisterClassA(kInfoClass, instance_);
  if (statusFont_ != nullptr) DeleteObject(statusFont_);
  if (versionFont_ != nullptr) DeleteObject(versionFont_);
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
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
  UINT type = buttons == BoxButtons::YesNoCancel ? MB_YESNOCANCEL | MB_DEFBUTTON1 : MB_OK;
  if (icon == BoxIcon::Critical) type |= MB_ICONSTOP;
  if (icon == BoxIcon::Information) type |= MB_ICONINFORMATION;

  HWND owner = GetActiveWindow();
  if (owner == nullptr || (owner != modl_.hwnd && owner != info_.hwnd)) owner = nullptr;

  // While the box is up the windows take no input and must not hold the mouse.
  ++boxDepth_;
  HideTip();
  SyncCapture();
  // Wide, so that a folder named in the text shows whatever letters it holds.
  const int pressed = MessageBoxW(owner, WideText(text).c_str(), kBoxCaption, type);
  --boxDepth_;
  modl_.buttonDown = info_.buttonDown = false;
  if (modelDepth_ == 0) SyncCapture();

  switch (pressed) {
    case IDYES: return BoxAnswer::Yes;
    case IDNO: return BoxAnswer::No;
    case IDCANCEL: return buttons == BoxButtons::YesNoCancel ? BoxAnswer::Cancel : BoxAnswer::Ok;
    default: return BoxAnswer::Ok;
  }
}

void Win32Toolkit::WindowLoaded(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd != nullptr) return;
  const bool modl = window == WindowId::Modl;
  const DWORD style = modl ? kModlStyle : kInfoStyle;
  const int width = modl ? kModlClientWidth : kInfoClientWidth;
  const int height = modl ? kModlClientHeight : kInfoClientHeight;
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, style, FALSE, 0);

  const std::string caption(modl ? kModlCaption : kInfoCaption);
  CreateWindowExA(0, modl ? kModlClass : kInfoClass, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance_, &surface);
  if (surface.hwnd == nullptr) return;

  // The frame metrics can differ from what AdjustWindowRectEx assumed: size the client exactly.
  RECT client;
  GetClientRect(surface.hwnd, &client);
  if (client.right != width || client.bottom != height) {
    RECT outer;
    GetWindowRect(surface.hwnd, &outer);
    SetWindowPos(surface.hwnd, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (modl) {
    CreateCheckBox();
    CreateTooltip();
  }
}

void Win32Toolkit::CreateCheckBox() {
  const Control& check = windows_->MainWindow().Get(ModlControl::Check1);
  const RECT rect = PixelRect(check.rect);
  checkBox_ = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_TABSTOP | BS_CHECKBOX | (check.visible ? WS_VISIBLE : 0),
                              rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, modl_.hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCheckBoxId)), instance_, nullptr);
  if (checkBox_ == nullptr) return;
  SendMessageA(checkBox_, BM_SETCHECK, windows_->MainWindow().CheckValue() != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  SetWindowLongPtrA(checkBox_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  checkBoxDefault_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(checkBox_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CheckBoxProc)));
}

void Win32Toolkit::CreateTooltip() {
  tooltip_ =
      CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, modl_.hwnd, nullptr, instance_, nullptr);
  if (tooltip_ == nullptr) return;
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = modl_.hwnd;
  tool.uId = 1;
  tool.lpszText = const_cast<char*>("");
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32Toolkit::WindowShown(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) WindowLoaded(window);
  if (surface.hwnd == nullptr) return;
  showing_ = true;
  ShowWindow(surface.hwnd, SW_SHOW);
  SetForegroundWindow(surface.hwnd);
  if (window == WindowId::Modl && checkBox_ != nullptr) SetFocus(checkBox_);
  UpdateWindow(surface.hwnd);
  showing_ = false;
}

void Win32Toolkit::WindowHidden(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) return;
  if (window == WindowId::Modl) HideTip();
  ShowWindow(surface.hwnd, SW_HIDE);
  if (modelDepth_ == 0) SyncCapture();
}

void Win32Toolkit::WindowDestroyed(WindowId window) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) return;
  if (window == WindowId::Modl) {
    HideTip();
    if (GetCapture() == modl_.hwnd) ReleaseCapture();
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
    if (checkBox_ == nullptr) return;
    SendMessageA(checkBox_, BM_SETCHECK, windows_->MainWindow().CheckValue() != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    ShowWindow(checkBox_, control.visible ? SW_SHOWNA : SW_HIDE);
    return;
  }
  const RECT rect = DrawnRect(control);
  InvalidateRect(surface.hwnd, &rect, FALSE);
}

void Win32Toolkit::RepaintNow(WindowId window, const Control& control) {
  Surface& surface = SurfaceOf(window);
  if (surface.hwnd == nullptr) return;
  const RECT rect = DrawnRect(control);
  RedrawWindow(surface.hwnd, &rect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Win32Toolkit::CaptureChanged(bool held) {
  wantCapture_ = held;
  if (modelDepth_ == 0) SyncCapture();
}

void Win32Toolkit::SyncCapture() {
  const HWND main = modl_.hwnd;
  const bool want = wantCapture_ && main != nullptr && IsWindowVisible(main) && boxDepth_ == 0;
  if (want && GetCapture() != main) {
    SetCapture(main);
  } else if (!want && main != nullptr && GetCapture() == main) {
    ReleaseCapture();
  }
  // Window systems differ in whether a captured window hears of a pointer that jumps straight
  // out of it (Wine's virtual desktop does not), so while a hotspot is lit the pointer is also
  // watched from here.
  if (want != watching_ && main != nullptr) {
    if (want) {
      SetTimer(main, kCaptureWatchTimer, kCaptureWatchPeriod, nullptr);
    } else {
      KillTimer(main, kCaptureWatchTimer);
    }
    watching_ = want;
  }
}

int Win32Toolkit::SendMusicCommand(std::string_view command) {
  const std::string text(command);
  // The wide interface: the ANSI one would read a UTF-8 path in the system's code page, and a
  // folder name outside that code page could not be named at all.
  const MCIERROR result = mciSendStringW(WideText(command).c_str(), nullptr, 0, nullptr);
  if (!musicLog_.empty()) {
    if (FILE* log = std::fopen(musicLog_.c_str(), "ab")) {
      std::fprintf(log, "%s\t%lu\n", text.c_str(), static_cast<unsigned long>(result));
      std::fclose(log);
    }
  }
  return static_cast<int>(result);
}

void Win32Toolkit::OpenUrl(std::string_view address) {
  // The shell's open operation, owned by the desktop so that no launcher window waits on it.
  ShellExecuteW(GetDesktopWindow(), L"open", WideText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

Toolkit::Version Win32Toolkit::LauncherVersion() {
  // Read from the program's own resource rather than through its file name, which may be
  // longer than MAX_PATH or hold any letters. A missing version resource shows as 0.0.0
  // rather than as a made-up number.
  Version version{0, 0, 0};
  const HMODULE self = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  if (found == nullptr) return version;
  const HGLOBAL loaded = LoadResource(self, found);
  const DWORD size = SizeofResource(self, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr || size == 0) return version;
  // VerQueryValueW may write into the block: query a copy.
  std::vector<unsigned char> data(static_cast<const unsigned char*>(bytes),
                                  static_cast<const unsigned char*>(bytes) + size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || fixed == nullptr ||
      fixedSize < sizeof(VS_FIXEDFILEINFO)) {
    return version;
  }
  // The four fields are major.minor.build.revision; the revision is the fourth.
  version.major = HIWORD(fixed->dwFileVersionMS);
  version.minor = LOWORD(fixed->dwFileVersionMS);
  version.revision = LOWORD(fixed->dwFileVersionLS);
  return version;
}

// ---- Window procedures -----------------------------------------------------------------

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
  const HWND hwnd = surface.hwnd;
  const bool modl = surface.id == WindowId::Modl;
  switch (message) {
    case WM_PAINT: Paint(surface); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_MOUSEMOVE: PointerMoved(surface, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONDOWN: ButtonDown(surface); return 0;
    case WM_LBUTTONUP: ButtonUp(surface); return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && windows_ != nullptr) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(hwnd, &point);
        SetCursorAt(surface.id, point);
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (wParam == kCaptureWatchTimer) {
        WatchPointer();
      } else if (wParam == kTipShowTimer) {
        KillTimer(hwnd, kTipShowTimer);
        ShowTip();
      } else if (wParam == kTipHideTimer) {
        KillTimer(hwnd, kTipHideTimer);
        if (tooltip_ != nullptr) {
          TTTOOLINFOA tool{};
          tool.cbSize = TTTOOLINFOA_V2_SIZE;
          tool.hwnd = modl_.hwnd;
          tool.uId = 1;
          SendMessageA(tooltip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        }
        tipShown_ = false;  // stays hidden until the pointer reaches another tooltip
      }
      return 0;
    case WM_COMMAND:
      // The check box reports its keyboard click (space bar); its mouse clicks never reach it.
      if (modl && LOWORD(wParam) == kCheckBoxId && HIWORD(wParam) == BN_CLICKED && !InputBlocked()) {
        ModelCall call(*this);
        windows_->MainWindow().SpaceBar();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (reinterpret_cast<HWND>(lParam) == checkBox_) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
      }
      break;
    case WM_SETFOCUS:
      if (modl && checkBox_ != nullptr && IsWindowVisible(checkBox_)) {
        SetFocus(checkBox_);
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // Losing the place of active window is what makes a later return an activation again.
      if (!modl && LOWORD(wParam) == WA_INACTIVE && windows_ != nullptr) {
        windows_->InfoWindow().Deactivated();
        break;
      }
      // Coming to the information window from the main window counts as its activation;
      // coming from another program does not, and a show activates it through the model.
      if (!modl && LOWORD(wParam) != WA_INACTIVE && !showing_ && !InputBlocked() && modl_.hwnd != nullptr &&
          reinterpret_cast<HWND>(lParam) == modl_.hwnd) {
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        ModelCall call(*this);
        windows_->InfoWindow().Activated();
        return result;
      }
      break;
    case WM_CLOSE:
      if (windows_ != nullptr && boxDepth_ == 0) {
        ModelCall call(*this);
        if (modl) {
          windows_->MainWindow().CloseBox();
        } else {
          windows_->InfoWindow().CloseBox();
        }
      }
      return 0;
    case WM_ENDSESSION:
      if (modl && wParam != 0 && windows_ != nullptr && windows_->MainWindow().Exists()) {
        ModelCall call(*this);
        windows_->MainWindow().CloseBox();
      }
      return 0;
    case WM_NCDESTROY:
      surface.hwnd = nullptr;
      surface.buttonDown = false;
      if (modl) {
        checkBox_ = nullptr;
        tooltip_ = nullptr;
        tipShown_ = false;
        tipText_.clear();
        watching_ = false;
      }
      break;
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32Toolkit::CheckBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Toolkit& toolkit = *reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  const WNDPROC original = toolkit.checkBoxDefault_;
  Surface& surface = toolkit.modl_;
  // Pointer input over the box goes to the main window's model, which decides whether the box
  // toggles; the box only keeps its keyboard click.
  switch (message) {
    case WM_MOUSEMOVE: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      MapWindowPoints(hwnd, surface.hwnd, &point, 1);
      toolkit.PointerMoved(surface, point);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      toolkit.ButtonDown(surface);
      return 0;
    case WM_LBUTTONUP: toolkit.ButtonUp(surface); return 0;
    default: break;
  }
  return CallWindowProcA(original, hwnd, message, wParam, lParam);
}

// ---- Input ------------------------------------------------------------------------------

void Win32Toolkit::PointerMoved(Surface& surface, POINT client) {
  if (InputBlocked() || surface.hwnd == nullptr) return;
  const HWND hwnd = surface.hwnd;
  if (surface.id == WindowId::Modl) {
    lastPointer_ = client;
    {
      ModelCall call(*this);
      windows_->MainWindow().PointerMove(client.x, client.y);
    }
    if (!Alive(surface, hwnd)) return;
    TooltipPointer(client);
    // A window holding the capture is not asked for its cursor, and one that has just let it
    // go is not asked either until the next move: the cursor follows the move itself.
    RECT area;
    GetClientRect(hwnd, &area);
    if (PtInRect(&area, client)) SetCursorAt(WindowId::Modl, client);
  } else {
    ModelCall call(*this);
    windows_->InfoWindow().PointerMove(client.x, client.y);
  }
}

void Win32Toolkit::ButtonDown(Surface& surface) {
  if (InputBlocked()) return;
  surface.buttonDown = true;
  if (surface.id == WindowId::Modl) HideTip();
}

void Win32Toolkit::ButtonUp(Surface& surface) {
  if (InputBlocked() || !surface.buttonDown) return;
  surface.buttonDown = false;
  ModelCall call(*this);
  if (surface.id == WindowId::Modl) {
    windows_->MainWindow().Click();
  } else {
    windows_->InfoWindow().Click();
  }
}

void Win32Toolkit::WatchPointer() {
  if (InputBlocked() || modl_.hwnd == nullptr) return;
  POINT screen;
  if (!GetCursorPos(&screen)) return;
  const HWND under = WindowFromPoint(screen);
  if (under == modl_.hwnd || (under != nullptr && under == checkBox_)) return;  // moves come
  POINT client = screen;
  ScreenToClient(modl_.hwnd, &client);
  if (client.x == lastPointer_.x && client.y == lastPointer_.y) return;
  PointerMoved(modl_, client);
}

void Win32Toolkit::SetCursorAt(WindowId window, POINT client) {
  const Cursor cursor = window == WindowId::Modl ? windows_->MainWindow().CursorAt(client.x, client.y)
                                                 : windows_->InfoWindow().CursorAt(client.x, client.y);
  SetCursor(cursor == Cursor::Hand ? handCursor_ : arrowCursor_);
}

// ---- Tooltip ----------------------------------------------------------------------------

void Win32Toolkit::TooltipPointer(POINT client) {
  if (tooltip_ == nullptr) return;
  RECT area;
  GetClientRect(modl_.hwnd, &area);
  const std::string tip(PtInRect(&area, client) ? windows_->MainWindow().TooltipAt(client.x, client.y)
                                                : std::string_view());
  if (tip != tipText_) {
    HideTip();
    tipText_ = tip;
  } else if (tipShown_ || tip.empty()) {
    return;  // already up, or nothing to show
  }
  // The tip appears once the pointer has rested: every move restarts the wait.
  if (!tipText_.empty()) {
    const auto delay = static_cast<UINT>(SendMessageA(tooltip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
    SetTimer(modl_.hwnd, kTipShowTimer, delay > 0 ? delay : 500, nullptr);
  }
}

void Win32Toolkit::ShowTip() {
  if (tooltip_ == nullptr || tipText_.empty() || InputBlocked() || !IsWindowVisible(modl_.hwnd)) {
    return;
  }
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = modl_.hwnd;
  tool.uId = 1;
  tool.lpszText = tipText_.data();
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  POINT cursor;
  GetCursorPos(&cursor);
  // Below the pointer, clear of the hand cursor's picture.
  const int below = GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
  SendMessageA(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x, cursor.y + below));
  SendMessageA(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  tipShown_ = true;
  const auto shownFor = static_cast<UINT>(SendMessageA(tooltip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
  SetTimer(modl_.hwnd, kTipHideTimer, shownFor > 0 ? shownFor : 5000, nullptr);
}

void Win32Toolkit::HideTip() {
  if (modl_.hwnd != nullptr) {
    KillTimer(modl_.hwnd, kTipShowTimer);
    KillTimer(modl_.hwnd, kTipHideTimer);
  }
  if (tooltip_ != nullptr && tipShown_) {
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = modl_.hwnd;
    tool.uId = 1;
    SendMessageA(tooltip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  }
  tipShown_ = false;
}

// ---- Painting ---------------------------------------------------------------------------

void Win32Toolkit::Paint(Surface& surface) {
  PAINTSTRUCT paint;
  const HDC screen = BeginPaint(surface.hwnd, &paint);
  RECT client;
  GetClientRect(surface.hwnd, &client);
  // Drawn off screen first, so hiding a highlight never flashes the background.
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP buffer = CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ previous = SelectObject(memory, buffer);
  FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (windows_ != nullptr) {
    if (surface.id == WindowId::Modl) {
      PaintModl(memory);
    } else {
      PaintInfo(memory);
    }
  }
  const RECT& dirty = paint.rcPaint;
  BitBlt(screen, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory, dirty.left,
         dirty.top, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(buffer);
  DeleteDC(memory);
  EndPaint(surface.hwnd, &paint);
}

void Win32Toolkit::PaintModl(HDC dc) {
  modlBackground_.Draw(dc, 0, 0);
  const Modl& window = windows_->MainWindow();
  for (ModlControl id : Modl::StackingOrder()) {
    const Control& control = window.Get(id);
    if (!control.visible) continue;
    if (control.kind == ControlKind::Image) {
      if (const Picture* picture = ImageOf(control)) {
        const RECT rect = PixelRect(control.rect);
        picture->Draw(dc, rect.left, rect.top);
      }
    } else if (control.kind == ControlKind::TextLabel) {
      DrawLabel(dc, control, statusFont_, kStatusColour);
    }
  }
}

void Win32Toolkit::PaintInfo(HDC dc) {
  infoBackground_.Draw(dc, 0, 0);
  const Info& window = windows_->InfoWindow();
  for (int i = 0; i < kInfoControlCount; ++i) {
    const Control& control = window.Get(static_cast<InfoControl>(i));
    if (control.visible && control.kind == ControlKind::TextLabel) {
      DrawLabel(dc, control, versionFont_, kVersionColour);
    }
  }
}

void Win32Toolkit::DrawLabel(HDC dc, const Control& control, HFONT font, COLORREF colour) {
  RECT rect = PixelRect(control.rect);
  const HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, control.text.c_str(), static_cast<int>(control.text.size()), &rect,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
}

const Picture* Win32Toolkit::ImageOf(const Control& control) const {
  for (const NamedPicture& entry : highlights_) {
    if (entry.name == control.name && !entry.picture.Empty()) return &entry.picture;
  }
  return nullptr;
}

RECT Win32Toolkit::DrawnRect(const Control& control) const {
  RECT rect = PixelRect(control.rect);
  if (control.kind == ControlKind::Image) {
    // An image is drawn at its picture's own size, which may differ from its rectangle.
    if (const Picture* picture = ImageOf(control)) {
      rect.right = std::max(rect.right, rect.left + picture->Width());
      rect.bottom = std::max(rect.bottom, rect.top + picture->Height());
    }
  }
  return rect;
}

}  // namespace kolv2::ui::win32
