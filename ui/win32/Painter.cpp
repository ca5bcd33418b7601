#include "Painter.h"

#include <algorithm>

#include "Resource.h"

namespace kolv2::ui::win32 {
namespace {

// Label fonts in pixels at the 15 twips per pixel the layout is drawn for: 8.25 pt and 9 pt.
constexpr int kStatusFontHeight = 11;
constexpr int kVersionFontHeight = 12;
constexpr COLORREF kStatusColour = RGB(192, 192, 192);
constexpr COLORREF kVersionColour = RGB(255, 255, 255);

// The pictures by the names the models give them, and their resources.
struct PictureResource {
  std::string_view name;
  int id;
};
constexpr std::array<PictureResource, 7> kPictureResources = {{
    {"modl.jpg", IDR_MODL_JPG},
    {"info.jpg", IDR_INFO_JPG},
    {"EX.png", IDR_EX_PNG},
    {"INf.png", IDR_INF_PNG},
    {"MP.png", IDR_MP_PNG},
    {"SP.png", IDR_SP_PNG},
    {"AcT.png", IDR_ACT_PNG},
}};

// Nearest pixel of a twip position or length.
int ToPixels(int twips) { return (2 * twips + kTwipsPerPixel) / (2 * kTwipsPerPixel); }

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

}  // namespace

RECT PixelRect(const TwipRect& rect) {
  const int left = ToPixels(rect.left);
  const int top = ToPixels(rect.top);
  return RECT{left, top, left + ToPixels(rect.width), top + ToPixels(rect.height)};
}

Painter::Painter(HINSTANCE instance) {
  statusFont_ = MakeFont(kStatusFontHeight, false, "Comic Sans MS");
  versionFont_ = MakeFont(kVersionFontHeight, true, "Monotype Corsiva");
  for (size_t i = 0; i < kPictureResources.size(); ++i) {
    pictures_[i].name = kPictureResources[i].name;
    pictures_[i].picture = Picture(instance, kPictureResources[i].id);
  }
}

Painter::~Painter() {
  if (statusFont_ != nullptr) DeleteObject(statusFont_);
  if (versionFont_ != nullptr) DeleteObject(versionFont_);
}

const Picture* Painter::Find(std::string_view name) const {
  for (const NamedPicture& entry : pictures_) {
    if (entry.name == name && !entry.picture.Empty()) return &entry.picture;
  }
  return nullptr;
}

void Painter::Paint(HWND hwnd, const WindowModel* window) {
  PAINTSTRUCT paint;
  const HDC screen = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  // Drawn off screen first, so hiding a highlight never flashes the background.
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP buffer = CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ previous = SelectObject(memory, buffer);
  FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (window != nullptr) PaintWindow(memory, *window);
  const RECT& dirty = paint.rcPaint;
  BitBlt(screen, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory, dirty.left,
         dirty.top, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(buffer);
  DeleteDC(memory);
  EndPaint(hwnd, &paint);
}

void Painter::PaintWindow(HDC dc, const WindowModel& window) {
  if (const Picture* background = Find(window.Background())) background->Draw(dc, 0, 0);
  // The main window's status lines and the information window's version line differ in look.
  const bool main = window.Id() == WindowId::Modl;
  for (const Control* control : window.DrawingOrder()) {
    if (!control->visible) continue;
    if (control->kind == ControlKind::Image) {
      if (const Picture* picture = Find(control->picture)) {
        const RECT rect = PixelRect(control->rect);
        picture->Draw(dc, rect.left, rect.top);
      }
    } else if (control->kind == ControlKind::TextLabel) {
      DrawLabel(dc, *control, main ? statusFont_ : versionFont_, main ? kStatusColour : kVersionColour);
    }
  }
}

void Painter::DrawLabel(HDC dc, const Control& control, HFONT font, COLORREF colour) {
  RECT rect = PixelRect(control.rect);
  const HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, control.text.c_str(), static_cast<int>(control.text.size()), &rect,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
}

RECT Painter::DrawnRect(const Control& control) const {
  RECT rect = PixelRect(control.rect);
  if (control.kind == ControlKind::Image) {
    // An image is drawn at its picture's own size, which may differ from its rectangle.
    if (const Picture* picture = Find(control.picture)) {
      rect.right = std::max(rect.right, rect.left + picture->Width());
      rect.bottom = std::max(rect.bottom, rect.top + picture->Height());
    }
  }
  return rect;
}

}  // namespace kolv2::ui::win32
