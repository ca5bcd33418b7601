#include "Input.h"

#include <windowsx.h>

#include "Resource.h"
#include "ui/Windows.h"

namespace kolv2::ui::win32 {
namespace {

constexpr UINT kCaptureWatchPeriod = 50;  // milliseconds

}  // namespace

Input::Input(HINSTANCE instance, Surface& mainSurface, Tooltip& tooltip) : main_(mainSurface), tooltip_(tooltip) {
  handCursor_ = static_cast<HCURSOR>(LoadImageA(instance, MAKEINTRESOURCEA(IDC_HAND_POINTER), IMAGE_CURSOR, 0, 0, 0));
  arrowCursor_ = LoadCursor(nullptr, IDC_ARROW);
  if (handCursor_ == nullptr) handCursor_ = LoadCursor(nullptr, IDC_HAND);
}

WindowModel& Input::Window(WindowId id) { return windows_->Window(id); }

void Input::CaptureChanged(bool held) {
  wantCapture_ = held;
  SyncCaptureAfterModels();
}

void Input::SyncCapture() {
  const HWND main = main_.hwnd;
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

void Input::PointerMoved(Surface& surface, POINT client) {
  if (Blocked() || surface.hwnd == nullptr) return;
  const HWND hwnd = surface.hwnd;
  WindowModel& window = Window(surface.id);
  // Only the main window holds the capture and shows tooltips.
  if (&surface != &main_) {
    ModelCall call(*this);
    window.PointerMove(surface.scale.ToModel(client.x), surface.scale.ToModel(client.y));
    return;
  }
  lastPointer_ = client;
  const int x = surface.scale.ToModel(client.x);
  const int y = surface.scale.ToModel(client.y);
  {
    ModelCall call(*this);
    window.PointerMove(x, y);
  }
  if (surface.hwnd != hwnd) return;  // the move destroyed the window
  RECT area;
  GetClientRect(hwnd, &area);
  tooltip_.PointerAt(PtInRect(&area, client) ? window.TooltipAt(x, y) : std::string_view());
  // A window holding the capture is not asked for its cursor, and one that has just let it
  // go is not asked either until the next move: the cursor follows the move itself.
  if (PtInRect(&area, client)) SetCursorAt(surface, client);
}

void Input::ButtonDown(Surface& surface) {
  if (Blocked()) return;
  surface.buttonDown = true;
  if (&surface == &main_) tooltip_.Hide();
}

void Input::ButtonUp(Surface& surface) {
  if (Blocked() || !surface.buttonDown) return;
  surface.buttonDown = false;
  ModelCall call(*this);
  Window(surface.id).Click();
}

bool Input::Handle(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: return windows_ != nullptr && Key(surface, message, wParam, lParam);
    case WM_MOUSEMOVE: PointerMoved(surface, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return true;
    case WM_LBUTTONDOWN: ButtonDown(surface); return true;
    case WM_LBUTTONUP: ButtonUp(surface); return true;
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT || windows_ == nullptr) return false;
      POINT point;
      GetCursorPos(&point);
      ScreenToClient(surface.hwnd, &point);
      SetCursorAt(surface, point);
      result = TRUE;
      return true;
    }
    case WM_TIMER:
      if (wParam != kCaptureWatchTimer) return false;
      WatchPointer();
      return true;
    default: return false;
  }
}

void Input::WatchPointer() {
  if (Blocked() || main_.hwnd == nullptr) return;
  POINT screen;
  if (!GetCursorPos(&screen)) return;
  const HWND under = WindowFromPoint(screen);
  if (under == main_.hwnd || (under != nullptr && under == checkBox_)) return;  // moves come
  POINT client = screen;
  ScreenToClient(main_.hwnd, &client);
  if (client.x == lastPointer_.x && client.y == lastPointer_.y) return;
  PointerMoved(main_, client);
}

void Input::SetCursorAt(Surface& surface, POINT client) {
  const Cursor cursor = Window(surface.id).CursorAt(surface.scale.ToModel(client.x), surface.scale.ToModel(client.y));
  SetCursor(cursor == Cursor::Hand ? handCursor_ : arrowCursor_);
}

bool Input::Key(Surface& surface, UINT message, WPARAM key, LPARAM flags) {
  if (key != VK_TAB && key != VK_RETURN && key != VK_SPACE) return false;
  if (message == WM_CHAR || message == WM_SYSCHAR) return true;  // handled as key presses
  if (Blocked() || surface.hwnd == nullptr) return true;
  const bool repeat = (flags & 0x40000000) != 0;  // the key was down already
  if (message == WM_KEYDOWN && &surface == &main_) tooltip_.Hide();
  WindowModel& window = Window(surface.id);
  ModelCall call(*this);
  if (key == VK_SPACE) {
    // Like a button, the focused control acts when the bar is released.
    if (message == WM_KEYDOWN && !repeat) spaceDown_ = true;
    if (message == WM_KEYUP && spaceDown_) {
      spaceDown_ = false;
      window.SpaceBar();
    }
  } else if (message == WM_KEYDOWN && key == VK_TAB) {
    window.TabKey(GetKeyState(VK_SHIFT) < 0);
  } else if (message == WM_KEYDOWN && !repeat) {
    // Enter may run a whole switching sequence, show boxes and destroy both windows.
    window.EnterKey();
  }
  return true;
}

}  // namespace kolv2::ui::win32
