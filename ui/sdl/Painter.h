#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ui/DisplayScale.h"
#include "ui/WindowModel.h"

typedef struct _TTF_Font TTF_Font;

namespace kolv2::ui::sdl {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Decodes an embedded picture ("MP.png") into a 32-bit ARGB surface; null when it is missing
// or cannot be decoded.
SurfacePtr LoadEmbeddedPicture(std::string_view name);

// The nearest pixel rectangle of a rectangle in twips.
SDL_Rect PixelRect(const TwipRect& rect);
// That rectangle in device pixels.
SDL_Rect DeviceRect(const TwipRect& rect, const DisplayScale& scale);

// A copy of an ARGB surface at another size, filtered smoothly; null when it cannot be made.
SurfacePtr SmoothlyScaled(SDL_Surface* source, int width, int height);

// Draws a window as its model says, at the desktop's scale: the background, then every shown
// image, text label and check box from bottom to top, and the mark of the focused control.
// Pictures are scaled smoothly, text is drawn at the scaled size. Holds the decoded pictures
// (and their scaled copies) and the font.
class Painter {
 public:
  // Needs SDL's video subsystem; opens SDL_ttf and the embedded font at the scaled size.
  explicit Painter(DisplayScale scale = DisplayScale());
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // The window's client area into `target`; `focused`: the window has the keyboard, which the
  // check box shows with its focus frame.
  void PaintWindow(const WindowModel& window, SDL_Surface* target, bool focused);
  // One line of text with its top left corner at (x, y), in `font` or else the label font;
  // nothing without a font.
  void PaintText(SDL_Surface* target, std::string_view text, SDL_Color colour, int x, int y, TTF_Font* font = nullptr);
  // An embedded picture, decoded once; null when it is missing.
  SDL_Surface* Picture(std::string_view name);
  // The same picture at the desktop's scale, made once.
  SDL_Surface* ScaledPicture(std::string_view name);
  const DisplayScale& Scale() const { return scale_; }
  // The tooltip and label font; null when it could not be opened.
  TTF_Font* Font() const { return font_; }

 private:
  void PaintControl(SDL_Surface* target, const Control& control);
  void PaintCheckBox(SDL_Surface* target, const Control& box);
  void PaintFocus(SDL_Surface* target, const Control& control);

  DisplayScale scale_;
  std::map<std::string, SurfacePtr, std::less<>> pictures_;
  std::map<std::string, SurfacePtr, std::less<>> scaledPictures_;
  TTF_Font* font_ = nullptr;
  TTF_Font* versionFont_ = nullptr;
};

// Filled rectangles, for the painter and the tooltip.
void FillRect(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour);
void Frame1px(SDL_Surface* target, const SDL_Rect& r, Uint32 colour);
inline Uint32 Colour(const SDL_Surface* target, Uint8 r, Uint8 g, Uint8 b) {
  return SDL_MapRGB(target->format, r, g, b);
}

}  // namespace kolv2::ui::sdl
