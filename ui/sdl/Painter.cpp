#include "ui/sdl/Painter.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "assets/Assets.h"

namespace kolv2::ui::sdl {
namespace {

constexpr std::string_view kFontFile = "DejaVuSans.ttf";
constexpr int kFontPixels = 11;
constexpr SDL_Color kLabelText{192, 192, 192, 255};
// The information window's version line: white chancery italic, thickened as the face has no
// bold cut. Drawn from the model's text, so it always shows the launcher's own version.
constexpr std::string_view kVersionLine = "KOLVver";
constexpr std::string_view kVersionFontFile = "Z003-MediumItalic.otf";
constexpr int kVersionFontPixels = 13;
constexpr SDL_Color kVersionText{255, 255, 255, 255};

TTF_Font* OpenEmbeddedFont(std::string_view file, int pixels) {
  const std::string_view font = assets::Find(file);
  if (font.empty()) return nullptr;
  return TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1, pixels);
}

int Pixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// A line two pixels thick, for the tick mark.
void ThickLine(SDL_Surface* target, int x0, int y0, int x1, int y1, Uint32 colour) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    FillRect(target, x0, y0, 2, 2, colour);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

}  // namespace

SurfacePtr LoadEmbeddedPicture(std::string_view name) {
  const std::string_view bytes = assets::Find(name);
  if (bytes.empty()) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SurfacePtr decoded(IMG_Load_RW(stream, 1));
  if (!decoded) return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

SDL_Rect PixelRect(const TwipRect& rect) {
  return {Pixels(rect.left), Pixels(rect.top), Pixels(rect.width), Pixels(rect.height)};
}

void FillRect(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour) {
  const SDL_Rect rect{x, y, w, h};
  SDL_FillRect(target, &rect, colour);
}

void Frame1px(SDL_Surface* target, const SDL_Rect& r, Uint32 colour) {
  FillRect(target, r.x, r.y, r.w, 1, colour);
  FillRect(target, r.x, r.y + r.h - 1, r.w, 1, colour);
  FillRect(target, r.x, r.y, 1, r.h, colour);
  FillRect(target, r.x + r.w - 1, r.y, 1, r.h, colour);
}

Painter::Painter() {
  if (TTF_Init() == 0) {
    font_ = OpenEmbeddedFont(kFontFile, kFontPixels);
    versionFont_ = OpenEmbeddedFont(kVersionFontFile, kVersionFontPixels);
    if (versionFont_ != nullptr) TTF_SetFontStyle(versionFont_, TTF_STYLE_BOLD);
  }
}

Painter::~Painter() {
  if (font_ != nullptr) TTF_CloseFont(font_);
  if (versionFont_ != nullptr) TTF_CloseFont(versionFont_);
  if (TTF_WasInit() != 0) TTF_Quit();
}

SDL_Surface* Painter::Picture(std::string_view name) {
  auto found = pictures_.find(name);
  if (found == pictures_.end()) {
    found = pictures_.emplace(std::string(name), LoadEmbeddedPicture(name)).first;
  }
  return found->second.get();
}

void Painter::PaintWindow(const WindowModel& window, SDL_Surface* target, bool focused) {
  SDL_FillRect(target, nullptr, Colour(target, 0, 0, 0));
  if (SDL_Surface* background = Picture(window.Background())) {
    SDL_Rect at{0, 0, background->w, background->h};
    SDL_BlitSurface(background, nullptr, target, &at);
  }
  for (const Control* control : window.DrawingOrder()) PaintControl(target, *control, focused);
}

void Painter::PaintControl(SDL_Surface* target, const Control& control, bool focused) {
  if (!control.visible) return;
  SDL_Rect at = PixelRect(control.rect);
  switch (control.kind) {
    case ControlKind::Image:
      if (SDL_Surface* picture = Picture(control.picture)) SDL_BlitSurface(picture, nullptr, target, &at);
      break;
    case ControlKind::TextLabel: {
      SDL_Surface* picture = control.picture.empty() ? nullptr : Picture(control.picture);
      if (picture != nullptr) {
        SDL_BlitSurface(picture, nullptr, target, &at);
      } else if (control.name == kVersionLine && versionFont_ != nullptr) {
        PaintText(target, control.text, kVersionText, at.x, at.y, versionFont_);
      } else {
        PaintText(target, control.text, kLabelText, at.x, at.y);
      }
      break;
    }
    case ControlKind::CheckBox: PaintCheckBox(target, control, focused); break;
    case ControlKind::Hotspot:
    case ControlKind::CaptureBox: break;  // nothing to see
  }
}

void Painter::PaintCheckBox(SDL_Surface* target, const Control& box, bool focused) {
  const SDL_Rect r = PixelRect(box.rect);
  SDL_FillRect(target, &r, Colour(target, 0, 0, 0));
  Frame1px(target, r, Colour(target, 192, 192, 192));
  if (focused) {
    // Dotted focus frame just inside the box's own frame.
    const Uint32 dots = Colour(target, 128, 128, 128);
    for (int x = r.x + 2; x < r.x + r.w - 2; x += 2) {
      FillRect(target, x, r.y + 2, 1, 1, dots);
      FillRect(target, x, r.y + r.h - 3, 1, 1, dots);
    }
    for (int y = r.y + 2; y < r.y + r.h - 2; y += 2) {
      FillRect(target, r.x + 2, y, 1, 1, dots);
      FillRect(target, r.x + r.w - 3, y, 1, 1, dots);
    }
  }
  if (box.value == 1) {
    const Uint32 tick = Colour(target, 255, 255, 255);
    const int left = r.x + 3;
    const int middleX = r.x + r.w / 2 - 2;
    const int bottom = r.y + r.h - 5;
    ThickLine(target, left, r.y + r.h / 2 - 1, middleX, bottom, tick);
    ThickLine(target, middleX, bottom, r.x + r.w - 5, r.y + 3, tick);
  }
}

void Painter::PaintText(SDL_Surface* target, std::string_view text, SDL_Color colour, int x, int y, TTF_Font* font) {
  if (font == nullptr) font = font_;
  if (font == nullptr || text.empty()) return;
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font, std::string(text).c_str(), colour));
  if (!rendered) return;
  SDL_Rect at{x, y, rendered->w, rendered->h};
  SDL_BlitSurface(rendered.get(), nullptr, target, &at);
}

}  // namespace kolv2::ui::sdl
