/*
 * Draws the launcher's windows onto SDL surfaces from the window models. Layout rectangles given
 * in twips become pixels, and then device pixels through the display scale. Embedded pictures are
 * decoded once, converted to ARGB8888 and cached by name, with a second cache of smoothly scaled
 * copies. PaintWindow fills black, blits the background, paints the controls in drawing order, and
 * adds the focus frame when the window has the keyboard. Fonts open from embedded assets at scaled
 * sizes; a missing font or picture leaves that part undrawn.
 */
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
// The keyboard focus: a light frame that stands out on both windows' dark pictures.
constexpr SDL_Color kFocusFrame{255, 236, 128, 255};
constexpr int kFocusGap = 2;  // layout pixels between the control and its frame
// The information window's version line: white chancery italic, thickened as the face has no
// bold cut. Drawn from the model's text, so it always shows the launcher's own version.
constexpr std::string_view kVersionLine = "VersionLine";
constexpr std::string_view kVersionFontFile = "Z003-MediumItalic.otf";
constexpr int kVersionFontPixels = 13;
constexpr SDL_Color kVersionText{255, 255, 255, 255};

// The stream is closed with the font (freesrc 1). A missing asset gives null.
TTF_Font* OpenEmbeddedFont(std::string_view file, int pixels) {
  const std::string_view font = assets::Find(file);
  if (font.empty()) return nullptr;
  return TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1, pixels);
}

// Adds half a pixel's twips before the integer division, so non-negative twips round to the
// nearest pixel.
int Pixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// A line `thickness` pixels thick, for the tick mark.
void ThickLine(SDL_Surface* target, int x0, int y0, int x1, int y1, int thickness, Uint32 colour) {
  // Bresenham's line: the error term steps x, y or both toward the end point. At each point a
  // thickness-sized square is stamped with its corner there, so the line thickens down and to the
  // right.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    FillRect(target, x0, y0, thickness, thickness, colour);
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
  // Converted to ARGB8888 so that scaling and blits see one format.
  return SurfacePtr(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

SDL_Rect PixelRect(const TwipRect& rect) {
  return {Pixels(rect.left), Pixels(rect.top), Pixels(rect.width), Pixels(rect.height)};
}

SDL_Rect DeviceRect(const TwipRect& rect, const DisplayScale& scale) {
  const SDL_Rect pixels = PixelRect(rect);
  const int left = scale.ToDevice(pixels.x);
  const int top = scale.ToDevice(pixels.y);
  // Edges rounded, not lengths, so that neighbouring controls still meet.
  return {left, top, scale.ToDevice(pixels.x + pixels.w) - left, scale.ToDevice(pixels.y + pixels.h) - top};
}

SurfacePtr SmoothlyScaled(SDL_Surface* source, int width, int height) {
  if (source == nullptr || width <= 0 || height <= 0) return nullptr;
  // The copy takes the source's format, since SDL_SoftStretchLinear stretches between surfaces of
  // one format. Blending is set so the picture's alpha is kept when it is blitted.
  SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, source->format->format));
  if (!scaled) return nullptr;
  if (SDL_SoftStretchLinear(source, nullptr, scaled.get(), nullptr) != 0) return nullptr;
  SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_BLEND);
  return scaled;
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

Painter::Painter(DisplayScale scale) : scale_(scale) {
  // Fonts are opened only after TTF_Init succeeds. The version face is made bold because it has no
  // bold cut of its own.
  if (TTF_Init() == 0) {
    font_ = OpenEmbeddedFont(kFontFile, scale_.ToDevice(kFontPixels));
    versionFont_ = OpenEmbeddedFont(kVersionFontFile, scale_.ToDevice(kVersionFontPixels));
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
    // A picture that fails to load is cached as null, so its name is not looked up again.
    found = pictures_.emplace(std::string(name), LoadEmbeddedPicture(name)).first;
  }
  return found->second.get();
}

SDL_Surface* Painter::ScaledPicture(std::string_view name) {
  SDL_Surface* original = Picture(name);
  // At factor 1 the original is used as it is.
  if (original == nullptr || scale_.Factor() == 1.0) return original;
  auto found = scaledPictures_.find(name);
  if (found == scaledPictures_.end()) {
    SurfacePtr scaled = SmoothlyScaled(original, scale_.ToDevice(original->w), scale_.ToDevice(original->h));
    found = scaledPictures_.emplace(std::string(name), std::move(scaled)).first;
  }
  // If scaling failed the original is drawn at its unscaled size.
  return found->second ? found->second.get() : original;
}

void Painter::PaintWindow(const WindowModel& window, SDL_Surface* target, bool focused) {
  // Black first, so anything the background picture does not cover is black.
  SDL_FillRect(target, nullptr, Colour(target, 0, 0, 0));
  if (SDL_Surface* background = ScaledPicture(window.Background())) {
    SDL_Rect at{0, 0, background->w, background->h};
    SDL_BlitSurface(background, nullptr, target, &at);
  }
  for (const Control* control : window.DrawingOrder()) PaintControl(target, *control);
  const Control* focus = window.FocusedControl();
  // The frame is drawn only when the window has the keyboard and its focused control is visible.
  if (focused && focus != nullptr && focus->visible) PaintFocus(target, *focus);
}

void Painter::PaintFocus(SDL_Surface* target, const Control& control) {
  const SDL_Rect inner = DeviceRect(control.rect, scale_);
  const int gap = scale_.ToDevice(kFocusGap);
  const int thickness = scale_.ToDevice(1);
  const Uint32 colour = Colour(target, kFocusFrame.r, kFocusFrame.g, kFocusFrame.b);
  // The frame lies kFocusGap layout pixels outside the control. Its rings go inward from the outer
  // edge, one layout pixel thick in total; at scale 2 the gap is 4 and there are two rings.
  const SDL_Rect outer{inner.x - gap, inner.y - gap, inner.w + 2 * gap, inner.h + 2 * gap};
  for (int ring = 0; ring < thickness; ++ring) {
    Frame1px(target, {outer.x + ring, outer.y + ring, outer.w - 2 * ring, outer.h - 2 * ring}, colour);
  }
}

void Painter::PaintControl(SDL_Surface* target, const Control& control) {
  if (!control.visible) return;
  SDL_Rect at = DeviceRect(control.rect, scale_);
  switch (control.kind) {
    case ControlKind::Image:
      if (SDL_Surface* picture = ScaledPicture(control.picture)) SDL_BlitSurface(picture, nullptr, target, &at);
      break;
    case ControlKind::TextLabel: {
      // A label with a picture shows the picture. The version line uses its own font when that
      // font opened; every other label uses the grey default font.
      SDL_Surface* picture = control.picture.empty() ? nullptr : ScaledPicture(control.picture);
      if (picture != nullptr) {
        SDL_BlitSurface(picture, nullptr, target, &at);
      } else if (control.name == kVersionLine && versionFont_ != nullptr) {
        PaintText(target, control.text, kVersionText, at.x, at.y, versionFont_);
      } else {
        PaintText(target, control.text, kLabelText, at.x, at.y);
      }
      break;
    }
    case ControlKind::CheckBox: PaintCheckBox(target, control); break;
    case ControlKind::Hotspot:
    case ControlKind::CaptureBox: break;  // nothing to see
  }
}

void Painter::PaintCheckBox(SDL_Surface* target, const Control& box) {
  const SDL_Rect r = DeviceRect(box.rect, scale_);
  const int unit = scale_.ToDevice(1);  // one layout pixel
  SDL_FillRect(target, &r, Colour(target, 0, 0, 0));
  const Uint32 frame = Colour(target, 192, 192, 192);
  for (int ring = 0; ring < unit; ++ring) {
    Frame1px(target, {r.x + ring, r.y + ring, r.w - 2 * ring, r.h - 2 * ring}, frame);
  }
  if (box.value == 1) {
    const Uint32 tick = Colour(target, 255, 255, 255);
    // The tick's two strokes, both two units thick. For a 13 x 13 box at unit 1 they run from
    // (x+3, y+5) to (x+4, y+8) and on to (x+8, y+3). Only a value of exactly 1 shows the tick.
    const int left = r.x + 3 * unit;
    const int middleX = r.x + r.w / 2 - 2 * unit;
    const int bottom = r.y + r.h - 5 * unit;
    ThickLine(target, left, r.y + r.h / 2 - unit, middleX, bottom, 2 * unit, tick);
    ThickLine(target, middleX, bottom, r.x + r.w - 5 * unit, r.y + 3 * unit, 2 * unit, tick);
  }
}

void Painter::PaintText(SDL_Surface* target, std::string_view text, SDL_Color colour, int x, int y, TTF_Font* font) {
  // A null font means the default label font; nothing is drawn without a font or without text.
  if (font == nullptr) font = font_;
  if (font == nullptr || text.empty()) return;
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font, std::string(text).c_str(), colour));
  if (!rendered) return;
  SDL_Rect at{x, y, rendered->w, rendered->h};
  SDL_BlitSurface(rendered.get(), nullptr, target, &at);
}

}  // namespace kolv2::ui::sdl
