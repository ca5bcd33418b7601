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
// The keyboard focus: a light frame that stands out on both windows' dark pictures.
constexpr COLORREF kFocusColour = RGB(255, 236, 128);
constexpr int kFocusGap = 2;  // layout pixels between the control and its frame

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

RECT DeviceRect(const TwipRect& rect, const DisplayScale& scale) {
  const RECT pixels = PixelRect(rect);
  return RECT{scale.ToDevice(pixels.left), scale.ToDevice(pixels.top), scale.ToDevice(pixels.right),
              scale.ToDevice(pixels.bottom)};
}

Painter::Painter(HINSTANCE instance) {
  for (size_t i = 0; i < kPictureResources.size(); ++i) {
    pictures_[i].name = kPictureResources[i].name;
    pictures_[i].picture = Picture(instance, kPictureResources[i].id);
  }
}

Painter::~Painter() {
  for (Fonts& fonts : fonts_) FreeFonts(fonts);
}

void Painter::FreeFonts(Fonts& fonts) {
  if (fonts.status != nullptr) DeleteObject(fonts.status);
  if (fonts.version != nullptr) DeleteObject(fonts.version);
  fonts = Fonts{};
}

const Painter::Fonts& Painter::FontsFor(const DisplayScale& scale) {
  const int statusHeight = scale.ToDevice(kStatusFontHeight);
  for (const Fonts& fonts : fonts_) {
    if (fonts.statusHeight == statusHeight) return fonts;
  }
  // The newest set stays in the first slot; the older one makes room.
  std::swap(fonts_[0], fonts_[1]);
  Fonts& made = fonts_[0];
  FreeFonts(made);
  made.statusHeight = statusHeight;
  made.status = MakeFont(statusHeight, false, "Comic Sans MS");
  made.version = MakeFont(scale.ToDevice(kVersionFontHeight), true, "Monotype Corsiva");
  return made;
}

const Picture* Painter::Find(std::string_view name) const {
  for (const NamedPicture& entry : pictures_) {
    if (entry.name == name && !entry.picture.Empty()) return &entry.picture;
  }
  return nullptr;
}

void Painter::Paint(HWND hwnd, const WindowModel* window, const DisplayScale& scale, bool focusShown) {
  PAINTSTRUCT paint;
  const HDC screen = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  // Drawn off screen first, so hiding a highlight never flashes the background.
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP buffer = CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ previous = SelectObject(memory, buffer);
  FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (window != nullptr) PaintWindow(memory, *window, scale, focusShown);
  const RECT& dirty = paint.rcPaint;
  BitBlt(screen, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory, dirty.left,
         dirty.top, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(buffer);
  DeleteDC(memory);
  EndPaint(hwnd, &paint);
}

void Painter::PaintWindow(HDC dc, const WindowModel& window, const DisplayScale& scale, bool focusShown) {
  if (const Picture* background = Find(window.Background())) {
    background->Draw(dc, 0, 0, scale.ToDevice(background->Width()), scale.ToDevice(background->Height()));
  }
  // The main window's status lines and the information window's version line differ in look.
  const bool main = window.Id() == WindowId::Main;
  const Fonts& fonts = FontsFor(scale);
  for (const Control* control : window.DrawingOrder()) {
    if (!control->visible) continue;
    if (control->kind == ControlKind::Image) {
      if (const Picture* picture = Find(control->picture)) {
        const RECT rect = DeviceRect(control->rect, scale);
        picture->Draw(dc, rect.left, rect.top, scale.ToDevice(picture->Width()), scale.ToDevice(picture->Height()));
      }
    } else if (control->kind == ControlKind::TextLabel) {
      DrawLabel(dc, *control, scale, main ? fonts.status : fonts.version, main ? kStatusColour : kVersionColour);
    }
  }
  const Control* focus = window.FocusedControl();
  if (!focusShown || focus == nullptr || !focus->visible) return;
  const RECT inner = DeviceRect(focus->rect, scale);
  const int gap = scale.ToDevice(kFocusGap);
  const HBRUSH brush = CreateSolidBrush(kFocusColour);
  RECT ring{inner.left - gap, inner.top - gap, inner.right + gap, inner.bottom + gap};
  for (int width = scale.ToDevice(1); width > 0; --width) {
    FrameRect(dc, &ring, brush);
    InflateRect(&ring, -1, -1);
  }
  DeleteObject(brush);
}

void Painter::DrawLabel(HDC dc, const Control& control, const DisplayScale& scale, HFONT font, COLORREF colour) {
  RECT rect = DeviceRect(control.rect, scale);
  const HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, control.text.c_str(), static_cast<int>(control.text.size()), &rect,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
}

RECT Painter::DrawnRect(const Control& control, const DisplayScale& scale) const {
  RECT rect = DeviceRect(control.rect, scale);
  if (control.kind == ControlKind::Image) {
    // An image is drawn at its picture's own size, which may differ from its rectangle.
    if (const Picture* picture = Find(control.picture)) {
      rect.right = std::max(rect.right, rect.left + scale.ToDevice(picture->Width()));
      rect.bottom = std::max(rect.bottom, rect.top + scale.ToDevice(picture->Height()));
    }
  }
  // The focus frame, and a smoothly scaled picture's blurred edge.
  const int margin = scale.ToDevice(kFocusGap + 1);
  InflateRect(&rect, margin, margin);
  return rect;
}

}  // namespace kolv2::ui::win32
