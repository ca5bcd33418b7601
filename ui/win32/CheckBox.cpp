/*
 * Wraps a native BUTTON check box, a child of a Surface, kept in step with a Control of the model.
 * Create makes it and replaces its window procedure; Place and Update follow the model's
 * rectangle, value and visibility. The parent's procedure hands WM_COMMAND and colour messages to
 * ParentMessage, which turns a click notification into the model's SpaceBar call. Procedure sends
 * pointer input to Input, so the model decides whether the box toggles. Place and Update do
 * nothing when creation failed.
 */
#include "CheckBox.h"

#include <windowsx.h>

#include "Painter.h"

namespace kolv2::ui::win32 {

void CheckBox::Create(Surface& parent, HINSTANCE instance, const Control& control, Input& input) {
  parent_ = &parent;
  input_ = &input;
  const RECT rect = DeviceRect(control.rect, parent.scale);
  hwnd_ = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_TABSTOP | BS_CHECKBOX | (control.visible ? WS_VISIBLE : 0),
                          rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent.hwnd,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), instance, nullptr);
  if (hwnd_ == nullptr) return;
  // A plain BS_CHECKBOX never toggles itself, so its check state always comes from the model, here
  // and in Update.
  SendMessageA(hwnd_, BM_SETCHECK, control.value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  // Set before the procedure is swapped, so Procedure finds its box on the first message it
  // receives.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  default_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
}

void CheckBox::Place(const Control& control) {
  if (hwnd_ == nullptr) return;
  const RECT rect = DeviceRect(control.rect, parent_->scale);
  SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CheckBox::Update(const Control& control) {
  if (hwnd_ == nullptr) return;
  SendMessageA(hwnd_, BM_SETCHECK, control.value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  // SW_SHOWNA shows the box without activating it.
  ShowWindow(hwnd_, control.visible ? SW_SHOWNA : SW_HIDE);
}

bool CheckBox::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // Only keyboard clicks get here, because Procedure keeps button presses away from the
      // default procedure. While Input is blocked, the click is left alone.
      if (LOWORD(wParam) != kId || HIWORD(wParam) != BN_CLICKED || input_ == nullptr || input_->Blocked()) return false;
      {
        Input::ModelCall call(*input_);
        input_->Window(parent_->id).SpaceBar();
      }
      result = 0;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Recolours only this box, so other children of the parent keep their own colours.
      if (hwnd_ == nullptr || reinterpret_cast<HWND>(lParam) != hwnd_) return false;
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, RGB(0, 0, 0));
      SetTextColor(dc, RGB(255, 255, 255));
      // A stock brush, so nothing has to free it.
      result = reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
      return true;
    }
    default: return false;
  }
}

LRESULT CALLBACK CheckBox::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CheckBox& box = *reinterpret_cast<CheckBox*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  Surface& surface = *box.parent_;
  // Pointer input over the box goes to the main window's model, which decides whether the box
  // toggles; the box only keeps its keyboard click.
  switch (message) {
    case WM_MOUSEMOVE: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Input expects coordinates in the surface's client area, not in the box's.
      MapWindowPoints(hwnd, surface.hwnd, &point, 1);
      box.input_->PointerMoved(surface, point);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The default procedure, which would take the focus on a press, never sees the press.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      box.input_->ButtonDown(surface);
      return 0;
    case WM_LBUTTONUP: box.input_->ButtonUp(surface); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // Keys that Input does not take fall through, so the space bar still clicks the button
      // natively.
      if (box.input_->Key(surface, message, wParam, lParam)) return 0;
      break;
    default: break;
  }
  return CallWindowProcA(box.default_, hwnd, message, wParam, lParam);
}

}  // namespace kolv2::ui::win32
