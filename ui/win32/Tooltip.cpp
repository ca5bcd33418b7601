/*
 * Drives one tracking tooltip from its owner window's timers. PointerAt records the tip under the
 * pointer and starts the show timer. When that timer fires, Timer calls Show, which places the tip
 * below the cursor and starts the hide timer; the hide timer then leads to Expired. Hide takes the
 * tip down at once and stops both timers. Create must run first, and every later tooltip message
 * reuses the tool record it builds.
 */
#include "Tooltip.h"

#include "Dpi.h"
#include "ui/Toolkit.h"

namespace kolv2::ui::win32 {

Tooltip::~Tooltip() {
  if (font_ != nullptr) DeleteObject(font_);
}

void Tooltip::SetDpi(UINT dpi) {
  if (window_ == nullptr) return;
  // The system's tooltip font is made for the system's DPI: scaled to the owner's monitor.
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) return;
  LOGFONTA font = metrics.lfStatusFont;
  // MulDiv scales the height with rounding: -12 at a system DPI of 96 becomes -18 on a 144 DPI
  // monitor.
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  const HFONT made = CreateFontIndirectA(&font);
  if (made == nullptr) return;
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
  // The new font is handed over before the old one is deleted, so the window never refers to a
  // deleted font.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = made;
}

void Tooltip::Create(HWND owner, HINSTANCE instance, UINT dpi) {
  owner_ = owner;
  window_ =
      CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
  if (window_ == nullptr) return;
  tool_ = TTTOOLINFOA{};
  tool_.cbSize = TTTOOLINFOA_V2_SIZE;
  tool_.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool_.hwnd = owner;
  tool_.uId = 1;
  // Empty for now; Show points the record at text_ before each activation.
  tool_.lpszText = const_cast<char*>("");
  SendMessageA(window_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool_));
  SetDpi(dpi);
}

void Tooltip::Forget() {
  owner_ = nullptr;
  window_ = nullptr;
  shown_ = false;
  text_.clear();
}

void Tooltip::PointerAt(std::string_view tip) {
  if (window_ == nullptr) return;
  if (tip != text_) {
    Hide();
    text_ = std::string(tip);
  } else if (shown_ || tip.empty()) {
    return;  // already up, or nothing to show
  }
  // The tip appears once the pointer has rested: every move restarts the wait.
  if (!text_.empty()) {
    const auto delay = static_cast<UINT>(SendMessageA(window_, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
    // SetTimer on an id that is already running replaces that timer, which is how each call
    // restarts the wait; the system's initial delay is used unless it reports zero.
    SetTimer(owner_, kShowTimer, delay > 0 ? delay : static_cast<UINT>(kTooltipDelayMs), nullptr);
  }
}

void Tooltip::Show() {
  if (window_ == nullptr || text_.empty() || !IsWindowVisible(owner_)) return;
  // The record points into text_, which must stay unchanged while the tip is up; PointerAt hides
  // the tip before it replaces the text.
  tool_.lpszText = text_.data();
  SendMessageA(window_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool_));
  POINT cursor;
  GetCursorPos(&cursor);
  // Below the pointer, clear of the hand cursor's picture.
  const int below = GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
  SendMessageA(window_, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x, cursor.y + below));
  SendMessageA(window_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool_));
  shown_ = true;
  const auto shownFor = static_cast<UINT>(SendMessageA(window_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
  SetTimer(owner_, kHideTimer, shownFor > 0 ? shownFor : static_cast<UINT>(kTooltipVisibleMs), nullptr);
}

void Tooltip::Hide() {
  if (owner_ != nullptr) {
    KillTimer(owner_, kShowTimer);
    KillTimer(owner_, kHideTimer);
  }
  if (window_ != nullptr && shown_) SendMessageA(window_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool_));
  shown_ = false;
}

void Tooltip::Expired() {
  if (owner_ != nullptr) KillTimer(owner_, kHideTimer);
  if (window_ != nullptr) SendMessageA(window_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool_));
  shown_ = false;
}

bool Tooltip::Timer(UINT_PTR id, bool mayShow) {
  if (id == kShowTimer) {
    // Windows timers repeat, so killing this one makes the show happen once per wait.
    KillTimer(owner_, kShowTimer);
    if (mayShow) Show();
    return true;
  }
  if (id == kHideTimer) {
    Expired();  // stays hidden until the pointer moves on
    return true;
  }
  return false;
}

}  // namespace kolv2::ui::win32
