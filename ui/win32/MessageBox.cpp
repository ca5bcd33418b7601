#include "MessageBox.h"

#include "engine/win32/WinText.h"

namespace kolv2::ui::win32 {

BoxAnswer AskWithBox(HWND owner, std::string_view text, BoxButtons buttons, BoxIcon icon) {
  UINT type = buttons == BoxButtons::YesNoCancel ? MB_YESNOCANCEL | MB_DEFBUTTON1 : MB_OK;
  if (icon == BoxIcon::Critical) type |= MB_ICONSTOP;
  if (icon == BoxIcon::Information) type |= MB_ICONINFORMATION;
  // Wide, so that a folder named in the text shows whatever letters it holds.
  const int pressed = MessageBoxW(owner, WideText(text).c_str(), L"Kolv2", type);
  switch (pressed) {
    case IDYES: return BoxAnswer::Yes;
    case IDNO: return BoxAnswer::No;
    case IDCANCEL: return buttons == BoxButtons::YesNoCancel ? BoxAnswer::Cancel : BoxAnswer::Ok;
    default: return BoxAnswer::Ok;
  }
}

}  // namespace kolv2::ui::win32
